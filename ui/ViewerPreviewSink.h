// The preview's effects on the file viewer, for one preview worker: each is carried to the
// interface thread.
#pragma once

#include "app/PreviewItemThread.h"

class CMainFrame;

// Carries each preview call to the frame's file viewer.
class CViewerPreviewSink : public IPreviewSink {
  public:
    // Only a reference is kept, so the frame must outlive the sink.
    explicit CViewerPreviewSink(CMainFrame& frame) : m_Frame(frame) {}
    void ShowViewerPage(const qolm::CWorkingFile& page) override;
    void SelectOutputTab(int index) override;
    void SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                        const std::u16string& subject, const std::u16string& date) override;
    void BeginItemText(bool withDetails) override;
    void SetItemText(const std::u16string& text) override;
    void AddDetail(const std::u16string& name, const std::u16string& value) override;
    void AddDetails(const std::vector<ContactDetailRow>& rows) override;
    void AddAttachment(const std::u16string& name) override;
    void ShowMessageView() override;
    void ShowMessage(const std::u16string& text) override;

  private:
    // Runs change on the frame's file viewer on the interface thread and returns once it has run.
    // The lambda captures change by reference. Nothing happens when the frame has no file viewer.
    template <typename Change> void OnViewer(Change change);
    CMainFrame& m_Frame;
};
