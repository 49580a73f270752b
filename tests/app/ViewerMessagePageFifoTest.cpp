// A message file of the working folder that has been replaced by a FIFO: the viewer refuses it at
// once instead of waiting for a writer that never comes.
#include "app/ViewerMessagePage.h"
#include "tests/platform/FifoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ViewerMessagePageFifoTest, AFifoIsNoMessageFile) {
    char pattern[] = "/tmp/qolm-viewer-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        fifotest::RescuedFifo fifo(folder + "/Tmp1A2B.mht");
        ASSERT_TRUE(fifo.Made());
        CViewerMessagePage page;
        EXPECT_FALSE(LoadViewerMessagePage(fifo.Path(), page));
        EXPECT_FALSE(fifo.Rescued());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
