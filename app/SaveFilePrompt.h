// The save-file request of the Log command: a plain object with the two buffers the dialog fills,
// the full path and the name without its folder. The dialog has no owner window, so the main
// window stays usable while it is open (the running flag makes the other commands refuse).
#pragma once

#include <cstddef>

class CSaveFilePrompt {
  public:
    static constexpr std::size_t kMaxPath = 2600; // characters in each buffer, with the NUL

    CSaveFilePrompt();

    // Asks for a file to save. filter: pairs of description and pattern, each ended by U+0000,
    // the list ended by one more U+0000. defaultExtension (without the dot) is appended to a
    // chosen name that has no extension, and replacing a file of that name is confirmed first;
    // title may be null. Non-zero when a file was chosen;
    // the buffers then hold it (a path longer than a buffer is refused as a cancel).
    int ChooseSaveFile(const char16_t* filter, const char16_t* defaultExtension,
                       const char16_t* title);

    const char16_t* FileName() const { return m_szFileName; }
    const char16_t* FileTitle() const { return m_szFileTitle; }

  private:
    char16_t m_szFileName[kMaxPath];
    char16_t m_szFileTitle[kMaxPath];
};
