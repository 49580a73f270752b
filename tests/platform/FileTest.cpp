#include "platform/File.h"
#include "platform/TextConv.h"
#include "tests/support/FifoTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = m_scratch.Path();
        ASSERT_FALSE(m_dir.empty());
    }
    std::string Write(const std::string& name, const std::string& content) {
        return m_scratch.Write(name, content);
    }
    CScratchFolder m_scratch{"qolm-file"};
    fs::path m_dir;
};

TEST_F(FileTest, ReadsSeeksAndDeliversFewerBytesAtTheEnd) {
    const std::string path = Write("a.bin", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // Seeking past the end is allowed; reading there delivers nothing.
    EXPECT_EQ(file.Seek(100, CFile::begin), 100u);
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Seek(-2, CFile::end), 8u);
    // Reading at an offset leaves the position where it was.
    EXPECT_EQ(file.ReadAt(1, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    EXPECT_EQ(file.ReadAt(8, buffer, 4), 2u);
    EXPECT_EQ(file.ReadAt(20, buffer, 4), 0u);
    EXPECT_EQ(file.GetPosition(), 8u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    file.Close(); // closing twice does nothing
}

TEST_F(FileTest, HandlesOffsetsBeyond4GB) {
    const std::string path = (m_dir / "sparse.bin").string();
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    const std::uint64_t far = 0x100000010ull; // 4 GB + 16, sparse on disk
    file.Seek(static_cast<std::int64_t>(far), CFile::begin);
    file.Write("xyz", 3);
    EXPECT_EQ(file.GetLength(), far + 3);
    EXPECT_EQ(file.Seek(static_cast<std::int64_t>(far + 1), CFile::begin), far + 1);
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "yz");
}

TEST_F(FileTest, OpenFailuresAreReportedNotThrown) {
    CFile file;
    CFileException error(CFileException::none, 0, "", "");
    EXPECT_FALSE(file.Open((m_dir / "missing").string(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(m_dir.string(), CFile::modeRead, &error)); // a folder
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // UTF-16 path with a non-ASCII name reaches the same file as its UTF-8 bytes.
    const std::string path = Write("\xC3\xA9t\xC3\xA9.olm", "x");
    EXPECT_TRUE(file.Open(u"" + (m_dir.u16string()) + u"/\u00E9t\u00E9.olm", CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 1u);
}

TEST_F(FileTest, AFifoIsRefusedAtOnceInEveryMode) {
    // Nobody writes to or reads from the FIFO: an open that waits for the other end never ends.
    fifotest::RescuedFifo fifo((m_dir / "fifo.olm").string());
    ASSERT_TRUE(fifo.Made());
    const struct {
        unsigned flags;
        const char* mode;
    } modes[] = {
        {CFile::modeRead | CFile::shareCompat, "read"},
        {CFile::modeReadWrite | CFile::shareExclusive, "read and write"},
        {CFile::modeWrite, "write"},
        {CFile::modeCreate | CFile::modeReadWrite, "create"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        CFile file;
        CFileException error(CFileException::none, 0, "", "");
        EXPECT_FALSE(file.Open(fifo.Path(), m.flags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(error.m_cause, CFileException::none);
        EXPECT_FALSE(fifo.Rescued());
    }
}

TEST_F(FileTest, LengthAtOpenIsTheLengthTheFileHadWhenOpened) {
    CFile file;
    EXPECT_THROW(file.GetLengthAtOpen(), CFileException);
    const std::string path = Write("e.bin", "abcdef");
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_EQ(file.GetLengthAtOpen(), 6u);
    std::ofstream(path, std::ios::binary | std::ios::app) << "gh";
    EXPECT_EQ(file.GetLengthAtOpen(), 6u);
    EXPECT_EQ(file.GetLength(), 8u);
    // Reads wait as usual after the open: the whole file comes in one call.
    char buffer[8];
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 8u);
    file.Close();
    EXPECT_THROW(file.GetLengthAtOpen(), CFileException);
}

TEST_F(FileTest, OperationsOnAClosedFileThrow) {
    CFile file;
    char buffer[4];
    EXPECT_THROW(file.GetLength(), CFileException);
    EXPECT_THROW(file.Seek(0, CFile::begin), CFileException);
    EXPECT_THROW(file.Read(buffer, 4), CFileException);
    EXPECT_THROW(file.ReadAt(0, buffer, 4), CFileException);
    try {
        file.Read(buffer, 4);
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}

TEST_F(FileTest, NegativeSeekThrows) {
    CFile file;
    ASSERT_TRUE(file.Open(Write("b.bin", "abc"), CFile::modeRead));
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST_F(FileTest, WriteOnReadOnlyFileThrows) {
    CFile file;
    ASSERT_TRUE(file.Open(Write("c.bin", "abc"), CFile::modeRead));
    EXPECT_THROW(file.Write("x", 1), CFileException);
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncate) {
    const std::string path = Write("d.bin", "abcdef");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 6u);
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 0u);
}

// What the Open command takes for an archive that is there: anything found under the name, a link
// followed to what it names.
TEST_F(FileTest, PathExistsFollowsLinksToWhatTheyName) {
    Write("mail.olm", "x");
    fs::create_directory(m_dir / "folder");
    fs::create_symlink(m_dir / "mail.olm", m_dir / "link.olm");
    fs::create_symlink(m_dir / "gone.olm", m_dir / "dangling.olm");
    Write("Post f\xc3\xbcr m\xc3\xa4rz.olm", "x");
    const struct {
        std::u16string name;
        bool exists;
    } cases[] = {
        {u"mail.olm", true},          {u"folder", true},        {u"link.olm", true},
        {u"Post für märz.olm", true}, {u"dangling.olm", false}, {u"gone.olm", false},
        {u"mail.olm/inner", false},
    };
    const std::u16string dir = Utf8ToUtf16(m_dir.string() + "/");
    for (const auto& c : cases)
        EXPECT_EQ(PathExists(dir + c.name), c.exists) << Utf16ToUtf8(c.name);
}

// What the OLM search asks of a typed folder: a folder, or a link to one; nothing else.
TEST_F(FileTest, FolderExistsFollowsLinksToFoldersOnly) {
    Write("mail.olm", "x");
    fs::create_directory(m_dir / "folder");
    fs::create_directory(m_dir / "Ordner f\xc3\xbcr m\xc3\xa4rz");
    fs::create_symlink(m_dir / "folder", m_dir / "folder-link");
    fs::create_symlink(m_dir / "mail.olm", m_dir / "file-link");
    fs::create_symlink(m_dir / "gone", m_dir / "dangling");
    const struct {
        std::u16string name;
        bool folder;
    } cases[] = {
        {u"folder", true},          {u"folder/", true},   {u"folder-link", true},
        {u"Ordner für märz", true}, {u"mail.olm", false}, {u"file-link", false},
        {u"dangling", false},       {u"gone", false},     {u"mail.olm/inner", false},
    };
    const std::u16string dir = Utf8ToUtf16(m_dir.string() + "/");
    for (const auto& c : cases)
        EXPECT_EQ(FolderExists(dir + c.name), c.folder) << Utf16ToUtf8(c.name);
    EXPECT_FALSE(FolderExists(u""));
}

// What a save asks about before it replaces: any name that is there, a link counting as itself,
// also one that names nothing.
TEST_F(FileTest, PathNameTakenCountsALinkAsItselfAndPathExistsWhatItNames) {
    Write("mail.olm", "x");
    fs::create_directory(m_dir / "folder");
    fs::create_symlink(m_dir / "mail.olm", m_dir / "link.olm");
    fs::create_symlink(m_dir / "gone.olm", m_dir / "dangling.olm");
    const struct {
        std::u16string name;
        bool taken;
        bool exists;
    } cases[] = {
        {u"mail.olm", true, true},   {u"folder", true, true},
        {u"link.olm", true, true},   {u"dangling.olm", true, false},
        {u"gone.olm", false, false}, {u"mail.olm/inner", false, false},
    };
    const std::u16string dir = Utf8ToUtf16(m_dir.string() + "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        EXPECT_EQ(PathNameTaken(dir + c.name), c.taken);
        EXPECT_EQ(PathExists(dir + c.name), c.exists);
    }
}

// A file given up after a failed write goes; through a link only the link goes, never the file
// it names; a folder is no file to remove.
TEST_F(FileTest, RemoveFileRemovesTheNameOfAFileOrALinkOnly) {
    Write("mail.olm", "x");
    Write("snapshot.dat", "cut short");
    fs::create_directory(m_dir / "folder");
    fs::create_symlink(m_dir / "mail.olm", m_dir / "link.olm");
    const struct {
        std::u16string name;
        bool removed;
    } cases[] = {
        {u"snapshot.dat", true},
        {u"link.olm", true},
        {u"folder", false},
        {u"gone.dat", false},
    };
    const std::u16string dir = Utf8ToUtf16(m_dir.string() + "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        EXPECT_EQ(RemoveFile(dir + c.name), c.removed);
        EXPECT_EQ(PathNameTaken(dir + c.name), c.name == u"folder");
    }
    EXPECT_TRUE(fs::is_regular_file(m_dir / "mail.olm"));
}

// The program's own folder is where its help file is looked for.
TEST(ProgramFilePathTest, NamesTheRunningProgramsFile) {
    const std::string path = ProgramFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename(), "platform_tests");
    EXPECT_TRUE(fs::is_regular_file(path));
}

} // namespace
