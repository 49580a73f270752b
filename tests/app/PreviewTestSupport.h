// What the preview tests share: a viewer that records what the preview asks of it, and a look
// at the files a folder holds.
#pragma once

#include "app/PreviewItemThread.h"
#include "platform/TextConv.h"

#include <dirent.h>

#include <string>
#include <vector>

// Each request of the preview as a line ("page PATH", "tab N", "header TO|FROM|SUBJECT|DATE",
// "begin details", "begin text", "message view", "box TEXT"); details, attachments and the text
// view's text are kept apart.
class CPreviewEventSink : public IPreviewSink {
  public:
    void ShowViewerPage(const qolm::CWorkingFile& page) override {
        events.push_back("page " + Utf16ToUtf8(page.Path()));
    }
    void SelectOutputTab(int index) override { events.push_back("tab " + std::to_string(index)); }
    void SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                        const std::u16string& subject, const std::u16string& date) override {
        events.push_back("header " + Utf16ToUtf8(to) + "|" + Utf16ToUtf8(from) + "|" +
                         Utf16ToUtf8(subject) + "|" + Utf16ToUtf8(date));
    }
    void BeginItemText(bool withDetails) override {
        events.push_back(withDetails ? "begin details" : "begin text");
    }
    void SetItemText(const std::u16string& value) override { text = Utf16ToUtf8(value); }
    void AddDetail(const std::u16string& name, const std::u16string& value) override {
        details.push_back(Utf16ToUtf8(name) + "=" + Utf16ToUtf8(value));
    }
    void AddAttachment(const std::u16string& name) override {
        attachments.push_back(Utf16ToUtf8(name));
    }
    void ShowMessageView() override { events.push_back("message view"); }
    void ShowMessage(const std::u16string& message) override {
        events.push_back("box " + Utf16ToUtf8(message));
    }

    std::vector<std::string> events;
    std::vector<std::string> details;
    std::vector<std::string> attachments;
    std::string text;
};

// The names in a folder, "." and ".." left out; none when it cannot be listed.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}
