// Previewing one listed item: finding it again from its row record, reading and parsing its
// member, and filling the viewer for its kind (Name/Value rows and notes text for a contact or a
// group, text and attachment names for a note, attachment names and a ".mht" message file for an
// e-mail). The viewer is reached through IPreviewSink, so the window's preview job and the tests
// run this same code.
#pragma once

#include "app/ContactDetails.h"
#include "app/ListingRowRecord.h"
#include "app/WorkingFolder.h"

#include <string>
#include <vector>

class COlmItemReader;
struct OlmMailRecord;

class IPreviewSink {
  public:
    virtual ~IPreviewSink() = default;
    // The browser opens the page, a file the preview made in the working folder (the frame's
    // viewer-page message). The file is read through the descriptors the page holds, or its
    // PinnedPath, while the call lasts; never under the text of its Path.
    virtual void ShowViewerPage(const qolm::CWorkingFile& page) = 0;
    // The output pane shows tab index (1: "File Viewer").
    virtual void SelectOutputTab(int index) = 0;
    virtual void SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                                const std::u16string& subject, const std::u16string& date) = 0;
    // The text view shown and emptied; the Name/Value list shown and emptied when withDetails,
    // hidden otherwise.
    virtual void BeginItemText(bool withDetails) = 0;
    virtual void SetItemText(const std::u16string& text) = 0;
    virtual void AddDetail(const std::u16string& name, const std::u16string& value) = 0;
    // The rows in order, each as AddDetail adds it; a sink may carry many over at once.
    virtual void AddDetails(const std::vector<ContactDetailRow>& rows) {
        for (const ContactDetailRow& row : rows)
            AddDetail(row.Name, row.Value);
    }
    virtual void AddAttachment(const std::u16string& name) = 0;
    // The browser shown over the detail controls, for a message file.
    virtual void ShowMessageView() = 0;
    // A modal message owned by the main window.
    virtual void ShowMessage(const std::u16string& text) = 0;
};

// What the preview takes from the clicked grid row.
struct PreviewRequest {
    bool HasRow = false; // false: the row id matched no row
    std::u16string To;
    std::u16string From;
    std::u16string Subject;
    std::u16string DateTime;
    OlmRowRecord Record;
};

// Writes an empty UTF-16 page into the working folder of chosenTempPath and returns it, held open
// (also when it could not be written; an empty value when it could not be made).
qolm::CWorkingFile CreateBlankPreviewPage(const std::u16string& chosenTempPath);

class CItemPreview {
  public:
    // currentMail: the frame's pointer to the e-mail last read; a previewed e-mail is kept there.
    CItemPreview(COlmItemReader& reader, OlmMailRecord*& currentMail, IPreviewSink& sink,
                 std::u16string olmPath, std::u16string chosenTempPath);

    // Returns 1 after the normal path (also when the entry was not an item file), 0 after a
    // failure that a message reported: "Exception Thrown", or for an e-mail whose message would
    // be longer than the viewer reads, kMsgMessageTooLong. The running flag is left to the caller.
    int Run(const PreviewRequest& request);

    // The message file of the last e-mail preview (empty when none was written).
    const std::u16string& MessagePath() const { return m_strMessagePath; }
    // The log line of the last preview when it showed a group without some of its members
    // (kMaxGroupMembers); empty otherwise.
    const std::u16string& LeftOutLine() const { return m_strLeftOutLine; }
    // The log line of the last preview when its item could not be shown for a reason the user
    // should hear (its file is too large to be read); empty otherwise.
    const std::u16string& FailureLine() const { return m_strFailureLine; }
    // The log lines of the last e-mail preview for the attachments whose members could not be
    // read (cut short or damaged), which it listed without their content; empty otherwise.
    const std::vector<std::u16string>& UnreadAttachmentLines() const {
        return m_UnreadAttachmentLines;
    }

  private:
    bool ShowElement(std::int32_t ordinal, int kind);
    // Shows the e-mail of the parsed document; what the user is told when its message cannot be
    // shown, empty when it is.
    std::u16string ShowMail(std::uint64_t entryIndex);

    COlmItemReader& m_Reader;
    OlmMailRecord*& m_pCurrentMail;
    IPreviewSink& m_Sink;
    std::u16string m_strOlmPath;
    std::u16string m_strTempPath;
    std::u16string m_strMessagePath;
    std::u16string m_strLeftOutLine;
    std::u16string m_strFailureLine;
    std::vector<std::u16string> m_UnreadAttachmentLines;
};
