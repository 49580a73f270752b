#include "platform/TextConv.h"
#include "app/WorkingFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class WorkingFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qolm-wf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_base = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_base, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& entry : fs::recursive_directory_iterator(m_base, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_base, ec);
    }
    std::u16string Base() const { return Utf8ToUtf16(m_base.string()); }
    fs::path Working() const { return m_base / "TessarinOLMTOPSTTmpv2"; }
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

    fs::path m_base;
};

} // namespace

TEST_F(WorkingFolderTest, PathInsideChosenFolderWithOrWithoutSlash) {
    const std::u16string expected = Base() + u"/TessarinOLMTOPSTTmpv2/";
    EXPECT_EQ(qolm::GetTempFolderPath(Base()), expected);
    EXPECT_EQ(qolm::GetTempFolderPath(Base() + u"/"), expected); // second call: same path
    EXPECT_TRUE(fs::is_directory(Working()));
}

TEST_F(WorkingFolderTest, EmptyChoiceUsesTmpdir) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", m_base.c_str(), 1);
    EXPECT_EQ(qolm::SystemTempPath(), Base() + u"/");
    EXPECT_EQ(qolm::GetTempFolderPath(u""), Base() + u"/TessarinOLMTOPSTTmpv2/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(qolm::SystemTempPath(), u"/tmp/");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(WorkingFolderTest, CleanRemovesNestedFoldersAndTheFolder) {
    qolm::GetTempFolderPath(Base());
    fs::create_directories(Working() / "a" / "b" / "c");
    Touch(Working() / "Tmp1.html");
    Touch(Working() / "a" / "b" / "c" / "Tmp2.mht");
    qolm::CleanTempFolder(Base());
    EXPECT_FALSE(fs::exists(Working()));
}

TEST_F(WorkingFolderTest, CleanWithoutFolderLeavesNone) {
    qolm::CleanTempFolder(Base());
    EXPECT_FALSE(fs::exists(Working()));
    EXPECT_TRUE(fs::is_directory(m_base));
}

TEST_F(WorkingFolderTest, DeleteContentsKeepsTheFolder) {
    fs::create_directories(m_base / "x" / "y");
    Touch(m_base / "x" / "y" / "f");
    Touch(m_base / "x" / "g");
    qolm::DeleteFolderContents(Utf8ToUtf16((m_base / "x").string()));
    EXPECT_TRUE(fs::is_directory(m_base / "x"));
    EXPECT_TRUE(fs::is_empty(m_base / "x"));
}

TEST_F(WorkingFolderTest, CleanNeverFollowsLinks) {
    // Files outside the working folder that planted links point to.
    fs::create_directories(m_base / "victim" / "sub");
    Touch(m_base / "victim" / "keep.txt");
    Touch(m_base / "victim" / "sub" / "keep2.txt");
    qolm::GetTempFolderPath(Base());
    fs::create_directory_symlink(m_base / "victim", Working() / "dirlink");
    fs::create_symlink(m_base / "victim" / "keep.txt", Working() / "filelink");
    qolm::CleanTempFolder(Base());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Working())));
    EXPECT_TRUE(fs::exists(m_base / "victim" / "keep.txt"));
    EXPECT_TRUE(fs::exists(m_base / "victim" / "sub" / "keep2.txt"));

    // A link in place of the working folder itself is removed as a link.
    fs::create_directory_symlink(m_base / "victim", Working());
    qolm::CleanTempFolder(Base());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Working())));
    EXPECT_TRUE(fs::exists(m_base / "victim" / "sub" / "keep2.txt"));
}

TEST_F(WorkingFolderTest, UndeletableFileSurvivesWithItsFolders) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root deletes from read-only folders";
    qolm::GetTempFolderPath(Base());
    fs::create_directories(Working() / "locked");
    Touch(Working() / "locked" / "f");
    Touch(Working() / "free");
    fs::permissions(Working() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    qolm::CleanTempFolder(Base());
    EXPECT_TRUE(fs::exists(Working() / "locked" / "f"));
    EXPECT_FALSE(fs::exists(Working() / "free"));
}
