#include "app/WorkingFolder.h"
#include "platform/NativeName.h"
#include "platform/TextConv.h"
#include "tests/app/ExpectOursAlone.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WorkingFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_scratch.emplace("qolm-wf");
        ASSERT_FALSE(m_scratch->Path().empty());
        m_base = m_scratch->Path();
    }
    void TearDown() override { m_scratch.reset(); }
    // Each case of a table starts from a new, empty base folder.
    void FreshBase() {
        TearDown();
        SetUp();
    }
    std::u16string Base() const { return Utf8ToUtf16(m_base.string()); }
    fs::path Working() const { return m_base / "TessarinOLMTOPSTTmpv2"; }
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
    static void MakeFolder(const fs::path& path, mode_t mode) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; // chmod: the umask does not apply
    }

    // The folder `GetTempFolderPath(Base())` answers, without its trailing "/".
    fs::path Answered() const {
        std::string path = Utf16ToUtf8(qolm::GetTempFolderPath(Base()));
        EXPECT_EQ(path.back(), '/');
        path.pop_back();
        return path;
    }

    // What is planted under the working folder's name must be used for nothing: the answer is
    // another folder, private and the same on every request, and cleaning removes that folder
    // while the planted one keeps its contents.
    void ExpectPlantedFolderUnused(const std::string& what) {
        SCOPED_TRACE(what);
        const fs::path answered = Answered();
        EXPECT_NE(answered, Working());
        ExpectOursAlone(answered.string(), S_IFDIR);
        EXPECT_EQ(Answered(), answered); // the same folder on every request
        Touch(answered / "Tmp1.html");
        qolm::CleanTempFolder(Base());
        EXPECT_FALSE(fs::exists(fs::symlink_status(answered)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(Working())));
        if (fs::is_directory(fs::symlink_status(Working()))) {
            EXPECT_TRUE(fs::exists(Working() / "planted"));
        }
        // Cleaned away, the private folder comes back on the next request.
        ExpectOursAlone(Answered().string(), S_IFDIR);
        qolm::CleanTempFolder(Base());
    }

    std::optional<CScratchFolder> m_scratch;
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

// Where the working folder's name is already taken by something another user could have put
// there or could still change, that folder is left alone and a private one is used instead; a
// folder of ours that only we can write to keeps the name.
TEST_F(WorkingFolderTest, FolderOthersCanWriteIsNeverUsed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& base, const fs::path& working)> plant;
        bool keepsName;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}, true},
        {"ours, 0700", [](const fs::path&, const fs::path& w) { MakeFolder(w, 0700); }, true},
        {"ours, 0755", [](const fs::path&, const fs::path& w) { MakeFolder(w, 0755); }, true},
        {"ours, in a shared folder with the sticky bit",
         [](const fs::path& b, const fs::path& w) {
             chmod(b.c_str(), 01777);
             MakeFolder(w, 0700);
         },
         true},
        {"ours, every user can write",
         [](const fs::path&, const fs::path& w) { MakeFolder(w, 0777); }, false},
        {"ours, the group can write",
         [](const fs::path&, const fs::path& w) { MakeFolder(w, 0770); }, false},
        {"ours, in a shared folder without the sticky bit",
         [](const fs::path& b, const fs::path& w) {
             chmod(b.c_str(), 0777);
             MakeFolder(w, 0700);
         },
         false},
        {"a file", [](const fs::path&, const fs::path& w) { Touch(w); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshBase();
        c.plant(m_base, Working());
        if (fs::is_directory(fs::symlink_status(Working())))
            Touch(Working() / "planted");
        if (c.keepsName) {
            EXPECT_EQ(Answered(), Working());
            ExpectOursAlone(Working().string(), S_IFDIR);
            continue;
        }
        ExpectPlantedFolderUnused(c.what);
    }
}

// A link in place of the folder is never followed: where it can be removed, the folder takes its
// place; where it cannot (here: the base folder is read-only to us), another folder is used.
TEST_F(WorkingFolderTest, LinkInPlaceOfTheFolderIsNeverFollowed) {
    fs::create_directories(m_base / "victim");
    fs::create_directory_symlink(m_base / "victim", Working());
    EXPECT_EQ(Answered(), Working());
    ExpectOursAlone(Working().string(), S_IFDIR);
    EXPECT_TRUE(fs::is_empty(m_base / "victim"));

    if (geteuid() == 0)
        return; // root removes the link from a read-only folder too
    qolm::CleanTempFolder(Base());
    fs::create_directory_symlink(m_base / "victim", Working());
    chmod(m_base.c_str(), 0555);
    const fs::path answered = Answered();
    EXPECT_NE(answered, Working());
    ExpectOursAlone(answered.string(), S_IFDIR);
    EXPECT_TRUE(fs::is_empty(m_base / "victim"));
    qolm::CleanTempFolder(Base());
    EXPECT_FALSE(fs::exists(fs::symlink_status(answered)));
    EXPECT_TRUE(fs::is_symlink(Working()));
}

// Another user who may write to a folder above the base can move the base away and put a
// folder of theirs in its place: such a base is treated as shared, and its working folder is
// never used.
TEST_F(WorkingFolderTest, BaseBelowAFolderOthersCanWriteIsNeverUsed) {
    MakeFolder(m_base / "inner", 0700);
    ASSERT_EQ(chmod(m_base.c_str(), 0777), 0);
    const std::u16string inner = Base() + u"/inner";
    const std::string answered = Utf16ToUtf8(qolm::GetTempFolderPath(inner));
    EXPECT_NE(answered, (m_base / "inner" / "TessarinOLMTOPSTTmpv2/").string());
    ExpectOursAlone(fs::path(answered).parent_path().string(), S_IFDIR);
    EXPECT_TRUE(fs::is_empty(m_base / "inner"));
    qolm::CleanTempFolder(inner);
    EXPECT_FALSE(fs::exists(fs::path(answered).parent_path()));
}

// The temporary folder can change during a run: a clean removes the working folders of every
// temporary folder used before as well, not only the current one.
TEST_F(WorkingFolderTest, CleanRemovesEveryWorkingFolderOfTheRun) {
    MakeFolder(m_base / "a", 0700);
    MakeFolder(m_base / "b", 0700);
    const std::u16string a = Base() + u"/a";
    const std::u16string b = Base() + u"/b";
    qolm::GetTempFolderPath(a);
    Touch(m_base / "a" / "TessarinOLMTOPSTTmpv2" / "Tmp1.mht");
    qolm::GetTempFolderPath(b);
    Touch(m_base / "b" / "TessarinOLMTOPSTTmpv2" / "Tmp2.mht");
    qolm::CleanTempFolder(b);
    EXPECT_FALSE(fs::exists(m_base / "a" / "TessarinOLMTOPSTTmpv2"));
    EXPECT_FALSE(fs::exists(m_base / "b" / "TessarinOLMTOPSTTmpv2"));
}

// A clean reaches the working folders of earlier temporary folders by their paths, and what is on
// such a path can change: here the earlier temporary folder is a link, since swapped for one to
// another folder that holds a working folder of ours (another run's, say). That is not the
// folder that was made there: it keeps its files.
TEST_F(WorkingFolderTest, CleanLeavesTheFolderASwappedLinkLeadsTo) {
    MakeFolder(m_base / "mine", 0700);
    MakeFolder(m_base / "other", 0700);
    MakeFolder(m_base / "other" / "TessarinOLMTOPSTTmpv2", 0700);
    Touch(m_base / "other" / "TessarinOLMTOPSTTmpv2" / "Tmp1.mht");
    MakeFolder(m_base / "now", 0700);
    fs::create_directory_symlink(m_base / "mine", m_base / "then");
    qolm::GetTempFolderPath(Utf8ToUtf16((m_base / "then").string()));
    ASSERT_TRUE(fs::is_directory(m_base / "mine" / "TessarinOLMTOPSTTmpv2"));
    fs::remove(m_base / "then");
    fs::create_directory_symlink(m_base / "other", m_base / "then");
    qolm::CleanTempFolder(Utf8ToUtf16((m_base / "now").string()));
    EXPECT_TRUE(fs::exists(m_base / "other" / "TessarinOLMTOPSTTmpv2" / "Tmp1.mht"));
    EXPECT_FALSE(fs::exists(m_base / "now" / "TessarinOLMTOPSTTmpv2"));
    // The folder that was made there is reached where it was made, not through the link.
    EXPECT_FALSE(fs::exists(m_base / "mine" / "TessarinOLMTOPSTTmpv2"));
}

// The same temporary path can reach different folders during one run: here a link on it that
// another user swaps between our previews. Each folder got files of ours, and each is cleaned,
// wherever the link leads at the time of the clean; a folder put in place of one of them, also
// one of ours, is not the folder that was checked there and keeps its files.
TEST_F(WorkingFolderTest, CleanReachesEveryFolderALinkOnThePathLedTo) {
    const fs::path link = m_base / "tmp";
    const std::u16string path = Utf8ToUtf16(link.string());
    const auto pointTo = [&](const char* folder) {
        fs::remove(link);
        fs::create_directory_symlink(m_base / folder, link);
    };
    const auto preview = [&] {
        const qolm::CWorkingFile file = qolm::CreateWorkingFile(path, u".mht");
        ASSERT_TRUE(file);
        ASSERT_EQ(write(file.Fd(), "x", 1), 1);
    };
    for (const char* folder : {"a", "b", "c", "d"})
        MakeFolder(m_base / folder, 0700);
    for (const char* folder : {"a", "b", "a", "c", "b", "d"}) {
        pointTo(folder);
        preview();
    }
    // d's working folder is replaced by another one of ours.
    const fs::path replaced = m_base / "d" / "TessarinOLMTOPSTTmpv2";
    fs::rename(replaced, m_base / "d" / "checked");
    MakeFolder(replaced, 0700);
    Touch(replaced / "Tmp1.mht");
    pointTo("a");
    qolm::CleanTempFolder(path);
    for (const char* folder : {"a", "b", "c"})
        EXPECT_FALSE(fs::exists(m_base / folder / "TessarinOLMTOPSTTmpv2")) << folder;
    EXPECT_TRUE(fs::exists(replaced / "Tmp1.mht"));
}

// A temporary folder whose name is not UTF-8 (kept in the path as U+DC80 ... U+DCFF) is that
// very folder on disk, not one with a lookalike name.
TEST_F(WorkingFolderTest, BaseWhoseNameIsNotUtf8) {
    const fs::path latin1 = m_base / "caf\xE9";
    MakeFolder(latin1, 0700);
    const std::u16string base = NativeNameToUtf16(latin1.string());
    EXPECT_EQ(Utf16ToNativeName(qolm::GetTempFolderPath(base)),
              (latin1 / "TessarinOLMTOPSTTmpv2/").string());
    EXPECT_TRUE(fs::is_directory(latin1 / "TessarinOLMTOPSTTmpv2"));
    const std::string file = Utf16ToNativeName(qolm::CreateWorkingFile(base, u".mht").Path());
    EXPECT_EQ(fs::path(file).parent_path(), latin1 / "TessarinOLMTOPSTTmpv2");
    EXPECT_TRUE(fs::is_regular_file(file));
    qolm::CleanTempFolder(base);
    EXPECT_FALSE(fs::exists(latin1 / "TessarinOLMTOPSTTmpv2"));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(m_base), {}),
              std::vector<fs::path>{latin1});
}

// A base folder that is gone makes nothing anywhere: the files fail later, as for any folder
// that cannot be created.
TEST_F(WorkingFolderTest, MissingBaseFolderCreatesNothing) {
    const std::u16string gone = Base() + u"/gone";
    EXPECT_EQ(qolm::GetTempFolderPath(gone), gone + u"/TessarinOLMTOPSTTmpv2/");
    EXPECT_TRUE(fs::is_empty(m_base));
    EXPECT_FALSE(fs::exists(m_base / "gone"));
}

// A folder of that name that belongs to another user (made here by root for user "nobody") is
// never used and never cleaned, whatever its mode.
class WorkingFolderOtherUserTest : public WorkingFolderTest {};

TEST_F(WorkingFolderOtherUserTest, OtherUsersFolderIsNeverUsed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder that belongs to another user";
    const uid_t other = 65534;
    for (const mode_t mode : {0700, 0755, 0777, 01777}) {
        const std::string what = "mode " + std::to_string(mode);
        FreshBase();
        chmod(m_base.c_str(), 01777); // as /tmp is
        MakeFolder(Working(), mode);
        Touch(Working() / "planted");
        ASSERT_EQ(chown(Working().c_str(), other, other), 0);
        ASSERT_EQ(chown((Working() / "planted").c_str(), other, other), 0);
        ExpectPlantedFolderUnused(what);
    }
}

// A working file is looked at and removed through the folder it was made in, never through the
// text of its path: here the temporary path is a link that is swapped, once the file was made, for
// one to a folder of ours whose working folder holds a file of the same name with other content.
// The file's content is its own, and removing it removes it, not the file its path now names.
TEST_F(WorkingFolderTest, AWorkingFileIsJudgedAndRemovedByItsOwnFolderNotByItsPath) {
    const fs::path link = m_base / "tmp";
    const std::u16string path = Utf8ToUtf16(link.string());
    MakeFolder(m_base / "made", 0700);
    MakeFolder(m_base / "swapped", 0700);
    MakeFolder(m_base / "swapped" / "TessarinOLMTOPSTTmpv2", 0700);
    const auto pointTo = [&](const char* folder) {
        fs::remove(link);
        fs::create_directory_symlink(m_base / folder, link);
    };
    const struct {
        const char* what;
        bool written;        // the working file gets content
        const char* planted; // what bears its name in the other folder; null: nothing
    } cases[] = {
        {"an empty file, a file with content under its path", false, "other words"},
        {"a file with content, nothing under its path", true, nullptr},
        {"a file with content, an empty file under its path", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pointTo("made");
        const qolm::CWorkingFile file = qolm::CreateWorkingFile(path, u".mht");
        ASSERT_TRUE(file);
        if (c.written) {
            ASSERT_EQ(write(file.Fd(), "x", 1), 1);
        }
        const fs::path name = fs::path(Utf16ToUtf8(file.Path())).filename();
        const fs::path made = m_base / "made" / "TessarinOLMTOPSTTmpv2" / name;
        const fs::path other = m_base / "swapped" / "TessarinOLMTOPSTTmpv2" / name;
        if (c.planted) {
            std::ofstream(other) << c.planted;
        }
        pointTo("swapped");
        EXPECT_EQ(file.HasContent(), c.written);
        file.Remove();
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(fs::exists(other), c.planted != nullptr);
        if (c.planted) {
            std::ifstream in(other);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.planted);
        }
        fs::remove(other);
    }
}

// A folder is known by its number on the disk, and that number can turn up somewhere else: here
// the working folder of one temporary folder is moved to another one, where it is found ours and
// used again (a number freed by a removed folder and given to a new one does the same). The
// clean removes it where it was last found.
TEST_F(WorkingFolderTest, AWorkingFolderFoundElsewhereIsCleanedWhereItWasLastFound) {
    MakeFolder(m_base / "a", 0700);
    MakeFolder(m_base / "b", 0700);
    const std::u16string a = Base() + u"/a";
    const std::u16string b = Base() + u"/b";
    qolm::GetTempFolderPath(a);
    fs::rename(m_base / "a" / "TessarinOLMTOPSTTmpv2", m_base / "b" / "TessarinOLMTOPSTTmpv2");
    qolm::GetTempFolderPath(b);
    Touch(m_base / "b" / "TessarinOLMTOPSTTmpv2" / "Tmp1.mht");
    qolm::CleanTempFolder(b);
    EXPECT_FALSE(fs::exists(m_base / "b" / "TessarinOLMTOPSTTmpv2"));
    EXPECT_FALSE(fs::exists(m_base / "a" / "TessarinOLMTOPSTTmpv2"));
}
