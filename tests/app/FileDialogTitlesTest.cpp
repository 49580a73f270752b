// The titles the file dialogs show: the caller's, or, for an open or save dialog asked for
// without one, the system dialogs' own "Open" and "Save As" (never an "Untitled" window).
#include "app/FileDialogs.h"
#include "app/SaveFilePrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a handler in place of the real dialogs for its lifetime: it records each title asked for
// and answers a fixed path with true, so no window opens.
class SeenTitles {
  public:
    SeenTitles() {
        m_previous = qolm::SetFileDialogHandler(
            [this](const qolm::FileDialogRequest& request, std::u16string& chosen) {
                titles.push_back(request.title);
                chosen = u"/tmp/chosen.txt";
                return true;
            });
    }
    // Restores the previous handler, so later tests see the dialogs as before.
    ~SeenTitles() { qolm::SetFileDialogHandler(m_previous); }
    std::vector<std::u16string> titles;

  private:
    qolm::FileDialogHandler m_previous;
};

TEST(FileDialogTitlesTest, EveryDialogShowsATitle) {
    using Kind = qolm::FileDialogRequest::Kind;
    struct Case {
        const char* what;
        Kind kind;
        std::u16string title;
        std::u16string shown;
    };
    // Only an empty title is replaced, and which text it gets depends on the kind: Open for
    // OpenFile, Save As for SaveFile; any title a caller gives is shown as it is.
    const Case cases[] = {
        {"Open's \"...\" and snapshot Load", Kind::OpenFile, u"", u"Open"},
        {"Save and Export", Kind::SaveFile, u"", u"Save As"},
        {"a title of the caller", Kind::SaveFile, u"Keep me", u"Keep me"},
        {"the folder browsers", Kind::Folder, u"Select folder to search file(s)",
         u"Select folder to search file(s)"},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so titles holds that case's one request alone.
        SeenTitles seen;
        qolm::FileDialogRequest request;
        request.kind = c.kind;
        request.title = c.title;
        std::u16string chosen;
        ASSERT_TRUE(qolm::AskFilePath(request, chosen)) << c.what;
        ASSERT_EQ(seen.titles.size(), 1u) << c.what;
        EXPECT_EQ(seen.titles[0], c.shown) << c.what;
    }
}

TEST(FileDialogTitlesTest, TheLogsSaveDialogWithoutATitleShowsSaveAs) {
    SeenTitles seen;
    CSaveFilePrompt prompt;
    // A null title here must also end as Save As; 1 is the answer when the handler accepts.
    ASSERT_EQ(prompt.ChooseSaveFile(u"Text Files (*.TXT)\0*.txt\0", u"txt", nullptr), 1);
    ASSERT_EQ(seen.titles.size(), 1u);
    EXPECT_EQ(seen.titles[0], u"Save As");
}

} // namespace
