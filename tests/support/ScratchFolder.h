// A folder of the test's own: made fresh and unique under the temporary folder, removed with all
// it holds when the object goes.
#pragma once

#include <string>

class CScratchFolder {
  public:
    // The folder's name starts with `prefix`, so a folder left by a crashed run says whose it was.
    explicit CScratchFolder(const std::string& prefix = "qolm-test");
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // The folder's path, without a trailing "/"; empty when it could not be made.
    const std::string& Path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const;
    // Writes `bytes` as the file `name` inside the folder; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string m_path;
};
