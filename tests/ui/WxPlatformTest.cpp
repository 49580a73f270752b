/*
 * Checks the wx glue of the platform layer. MessageBoxStyleToWx must turn each MB_ button and icon
 * combination into the matching wx style bits. WxAnswerToId must map both the wx answer flags and
 * the wxID_ dialog ids onto the ID* answers. RunOnUiThread, called from a worker thread, must run
 * its function on the main thread, return only after it has finished, and rethrow the function's
 * exception in the caller.
 */
#include "UiTestSupport.h"

#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/thread.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace uitest;

TEST(WxPlatformTest, MessageBoxFlagsAndAnswers) {
    // Each row pairs an MB_ type with the exact wx style it must become; plain MB_OK must give
    // wxOK with no icon bit.
    const struct {
        unsigned type;
        long style;
    } styles[] = {
        {MB_OK | MB_ICONINFORMATION, wxOK | wxICON_INFORMATION},
        {MB_YESNO | MB_ICONINFORMATION, wxYES_NO | wxICON_INFORMATION},
        {MB_YESNO | MB_ICONQUESTION, wxYES_NO | wxICON_QUESTION},
        {MB_OK | MB_ICONWARNING, wxOK | wxICON_WARNING},
        {MB_OK, wxOK},
    };
    for (const auto& c : styles)
        EXPECT_EQ(qolm::MessageBoxStyleToWx(c.type), c.style) << std::hex << c.type;
    // The answer flags (wxYES and the rest) are different numbers from the wxID_ ids below, so
    // both sets are checked against the same four answers.
    EXPECT_EQ(qolm::WxAnswerToId(wxYES), IDYES);
    EXPECT_EQ(qolm::WxAnswerToId(wxNO), IDNO);
    EXPECT_EQ(qolm::WxAnswerToId(wxOK), IDOK);
    EXPECT_EQ(qolm::WxAnswerToId(wxCANCEL), IDCANCEL);
    // What a message dialog's ShowModal answers.
    EXPECT_EQ(qolm::WxAnswerToId(wxID_YES), IDYES);
    EXPECT_EQ(qolm::WxAnswerToId(wxID_NO), IDNO);
    EXPECT_EQ(qolm::WxAnswerToId(wxID_OK), IDOK);
    EXPECT_EQ(qolm::WxAnswerToId(wxID_CANCEL), IDCANCEL);
}

TEST(WxPlatformTest, WorkerCallRunsOnInterfaceThreadAndWaits) {
    // Only done is atomic, because the main thread polls it while the worker writes it; the other
    // results are read only after join, which orders the worker's writes before the reads.
    std::atomic<bool> done{false};
    bool ranOnMain = false;
    bool finishedBeforeReturn = false;
    std::string error;
    std::thread worker([&] {
        bool finished = false;
        // finished is set on the interface thread and read on the worker right after the call, so
        // it proves the call waited for the function.
        qolm::RunOnUiThread([&] {
            ranOnMain = wxThread::IsMain();
            finished = true;
        });
        finishedBeforeReturn = finished;
        try {
            // The exception is thrown on the interface thread; the test expects it to leave this
            // call in the worker.
            qolm::RunOnUiThread([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        done = true;
    });
    // PumpUntil runs the main thread's events until the worker sets done, giving the worker's
    // calls a thread to run on.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(finishedBeforeReturn);
    EXPECT_EQ(error, "handler failed"); // carried back to the worker that sent it
}
