// A message file of the working folder that has been replaced by a FIFO: the viewer refuses it at
// once instead of waiting for a writer that never comes.
#include "app/ViewerMessagePage.h"
#include "tests/support/FifoTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ViewerMessagePageFifoTest, AFifoIsNoMessageFile) {
    const CScratchFolder folder("qolm-viewer-fifo");
    ASSERT_FALSE(folder.Path().empty());
    fifotest::RescuedFifo fifo(folder.File("Tmp1A2B.mht"));
    ASSERT_TRUE(fifo.Made());
    CViewerMessagePage page;
    EXPECT_FALSE(LoadViewerMessagePage(fifo.Path(), page));
    EXPECT_FALSE(fifo.Rescued());
}

} // namespace
