/*
 * The frame's shared part carries each private message to the interface thread and waits for its
 * answer, and sends a caption, viewer page or log line by storing it in the controller's member
 * before its message. It also turns the log's lines into shared rows and hands the working-folder
 * calls the app's temporary path.
 */
#include "app/MainFrameBase.h"

#include "app/FrameTextLines.h"
#include "app/UiDispatch.h"
#include "app/WorkingFolder.h"
#include "platform/WindowMessages.h"

CMainFrameBase::CMainFrameBase(CAppShared& app) : m_App(app), m_Controller(app, *this) {
    m_Controller.Jobs().freeRowRecords = [this] { FreeRowRecords(m_RowRecords); };
}

std::intptr_t CMainFrameBase::SendMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    // A position the bar already shows changes nothing: answered here, without crossing threads.
    if (message == UM_PROGRESS_POS && !qolm::IsUiThread()) {
        // exchange stores and compares at once: a worker sending position 5 twice crosses threads
        // only the first time.
        if (m_nLastProgressPos.exchange(static_cast<std::int64_t>(wParam)) ==
            static_cast<std::int64_t>(wParam))
            return 1;
    } else if (message == UM_PROGRESS_RANGE) {
        // A new range forgets the last position, so the first one sent after it always reaches the
        // bar.
        m_nLastProgressPos = -1;
    }
    std::intptr_t result = 0;
    qolm::RunOnUiThread([&] { result = m_Controller.OnMessage(message, wParam, lParam); });
    return result;
}

void CMainFrameBase::SendCaption(const std::u16string& text) {
    // Bounded before it crosses: the member never holds more than the caption takes.
    m_Controller.m_strCaptionText = qolm::BoundedLogLine(text);
    SendMessage(UM_SET_CAPTION, 0, 0);
}

void CMainFrameBase::SendViewerPage(const std::u16string& path) {
    m_Controller.m_strViewerPage = path;
    SendMessage(UM_SHOW_VIEWER_PAGE, 0, 0);
}

void CMainFrameBase::SendLogLine(const std::u16string& line) {
    m_Controller.m_strLogLine = qolm::BoundedLogLine(line);
    SendMessage(UM_APPEND_LOG, 0, 0);
}

std::vector<qolm::LogLine> CMainFrameBase::LogRows() const {
    std::vector<qolm::LogLine> rows;
    // LogLines() returns a copy, so each string can be moved out.
    for (std::u16string& line : LogLines())
        rows.push_back(std::make_shared<const std::u16string>(std::move(line)));
    return rows;
}

std::u16string CMainFrameBase::GetTempFolderPath() const {
    return qolm::GetTempFolderPath(m_App.m_strTempPath);
}

void CMainFrameBase::CleanTempFolder() const {
    qolm::CleanTempFolder(m_App.m_strTempPath);
}
