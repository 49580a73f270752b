// Paths that are not regular files, met through the window: Open on a FIFO (the file-setting
// dialog accepts any existing path with ".olm" in it) and a snapshot whose archive path is a FIFO.
// Nobody writes to the FIFO, so a worker that waited for a writer would never end and every later
// command would be refused.
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/SnapshotFile.h"
#include "platform/TextConv.h"
#include "tests/support/FifoTestSupport.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace uitest;

namespace {

class FifoPathTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        InstallSaveCommands(*frame);
    }
    void Command(int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(command);
    }
};

TEST_F(FifoPathTest, OpenOnAFifoIsRefusedAsAFileThatCannotBeOpened) {
    fifotest::RescuedFifo fifo(temp.Path() + "/mail.olm");
    ASSERT_TRUE(fifo.Made());
    OpenThroughDialog(fifo.Path());
    EXPECT_TRUE(WaitIdle(15000));
    EXPECT_FALSE(fifo.Rescued());
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgCantOpenSource);
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
}

TEST_F(FifoPathTest, SnapshotWhoseArchiveIsAFifoEndsLikeAMissingArchive) {
    fifotest::RescuedFifo fifo(temp.Path() + "/mail.olm");
    ASSERT_TRUE(fifo.Made());
    const std::string snapshot = temp.Path() + "/fifo.OLMSNAP";
    {
        std::ofstream out(snapshot, std::ios::binary);
        qolm::WriteSnapshot(Utf8ToUtf16(fifo.Path()), {OlmArchiveEntry{u"Local/", 36, 0, 0}},
                            [&out](const void* data, std::size_t size) {
                                out.write(static_cast<const char*>(data),
                                          static_cast<std::streamsize>(size));
                            });
    }
    {
        FileDialogAnswer answer(Utf8ToUtf16(snapshot));
        Command(ID_SNAPSHOT_LOAD);
        EXPECT_TRUE(WaitIdle(15000));
    }
    EXPECT_FALSE(fifo.Rescued());
    EXPECT_TRUE(platform.boxes.empty());
    const std::vector<std::string> log = LogLines(*frame);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), Utf16ToUtf8(qolm::kLogSnapshotReading));
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
}

} // namespace
