/*
 * Checks CMappedFile::Map against a bound of 8 bytes: a regular file of 0 to 8 bytes is mapped
 * whole, while a 9-byte file, a folder and a FIFO are refused, leaving null data and a size of 0.
 */
#include "platform/FolderHandle.h"
#include "platform/MappedFile.h"
#include "tests/support/FifoTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Only a regular file no larger than the bound is mapped, and all of it; the bytes stay after its
// descriptor is closed.
TEST(MappedFileTest, MapsAWholeRegularFileUpToTheBound) {
    CScratchFolder folder("qolm-mapped");
    ASSERT_FALSE(folder.Path().empty());
    // "bound.mht" has exactly 8 bytes and is mapped, while "over.mht" has 9 and is refused, so a
    // file at the bound is allowed.
    constexpr std::uint64_t kBound = 8;
    fifotest::RescuedFifo fifo(folder.File("fifo.mht"));
    ASSERT_TRUE(fifo.Made());
    const struct {
        std::string path;
        bool mapped;
        std::string bytes;
    } cases[] = {
        {folder.Write("short.mht", "abc"), true, "abc"},
        {folder.Write("bound.mht", "12345678"), true, "12345678"},
        {folder.Write("empty.mht", ""), true, ""},
        {folder.Write("over.mht", "123456789"), false, ""},
        {folder.Path(), false, ""},
        {fifo.Path(), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CMappedFile file;
        {
            // The descriptor closes at the end of this block, before Data is read, so the checks
            // below show that the mapping outlives it.
            const CFd fd = OpenToRead(c.path);
            ASSERT_TRUE(fd);
            EXPECT_EQ(file.Map(fd.Get(), kBound), c.mapped);
        }
        if (c.mapped) {
            ASSERT_NE(file.Data(), nullptr);
            EXPECT_EQ(std::string(file.Data(), file.Size()), c.bytes);
        } else {
            // After a refusal, Map leaves nothing behind: Data is null and Size is 0.
            EXPECT_EQ(file.Data(), nullptr);
            EXPECT_EQ(file.Size(), 0u);
        }
    }
    EXPECT_FALSE(fifo.Rescued());
}

} // namespace
