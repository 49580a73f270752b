/*
 * Tests the descriptor-based folder calls: looking a name up without following a link, opening
 * folders to list or only to look at, making files and folders only where a name is free, writing
 * every byte, removing a folder's contents to a depth bound, and walking a tree. SetUp makes a
 * fresh folder under /tmp for each test and keeps a descriptor to it in m_folder, and most calls
 * take that descriptor and a name relative to it. CFd owns one descriptor, closes it on Reset or
 * when it goes out of scope, and hands it over on a move. TearDown removes the whole folder, so a
 * test need not clean up after itself.
 */
#include "platform/FolderHandle.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FolderHandleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place and makes a folder with a new name, so tests
        // running at the same time never share a folder; a null result fails SetUp, and then the
        // test body does not run.
        char pattern[] = "/tmp/qolm-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // This descriptor is the base that the *At calls in each test use, through m_folder.Get().
        m_folder = OpenFolderToLookAt(m_dir.string());
        ASSERT_TRUE(m_folder);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Writes content to a path relative to m_dir and returns the full path; the folders above it
    // must already exist, so tests make them first.
    fs::path Write(const fs::path& relative, const std::string& content) {
        const fs::path path = m_dir / relative;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path m_dir;
    CFd m_folder;
};

// StatusAt reports a link as kLink, not as the folder it names, and gives three answers: found,
// missing, or failed when the name cannot be looked at.
TEST_F(FolderHandleTest, StatusAtTellsWhatANameIsWithoutFollowingALink) {
    Write("mail.html", "12345");
    fs::create_directory(m_dir / "sub");
    fs::create_symlink(m_dir / "sub", m_dir / "link");
    const struct {
        const char* name;
        LookUp answer;
        FileStatus::Kind kind;
    } cases[] = {
        {"mail.html", LookUp::kFound, FileStatus::kRegular},
        {"sub", LookUp::kFound, FileStatus::kFolder},
        {"link", LookUp::kFound, FileStatus::kLink},
        {"gone", LookUp::kMissing, FileStatus::kOther},
        // A name below a file cannot be looked at: neither there nor missing.
        {"mail.html/inner", LookUp::kFailed, FileStatus::kOther},
    };
    for (const auto& c : cases) {
        FileStatus status;
        EXPECT_EQ(StatusAt(m_folder.Get(), c.name, status), c.answer) << c.name;
        // The status is compared only for a found name, because nothing is expected of it
        // otherwise.
        if (c.answer == LookUp::kFound) {
            EXPECT_EQ(status.kind, c.kind) << c.name;
        }
    }
    FileStatus file;
    ASSERT_EQ(StatusAt(m_folder.Get(), "mail.html", file), LookUp::kFound);
    // The file was written as the five bytes "12345", and this process made it, so its owner is
    // the effective user.
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(file.owner, EffectiveUserId());
    FileStatus viaDescriptor;
    CFd sub = OpenFolderAt(m_folder.Get(), "sub");
    ASSERT_TRUE(sub);
    // The same folder, reached through an open descriptor and then by its name, must give the same
    // device and inode pair.
    ASSERT_TRUE(StatusOf(sub.Get(), viaDescriptor));
    FileStatus viaName;
    ASSERT_EQ(StatusAt(m_folder.Get(), "sub", viaName), LookUp::kFound);
    EXPECT_EQ(viaDescriptor.device, viaName.device);
    EXPECT_EQ(viaDescriptor.inode, viaName.inode);
}

// OpenFolderAt and OpenFolderToList refuse a link even when it names a folder, and they refuse a
// file.
TEST_F(FolderHandleTest, FolderOpenedToBeListedIsNeverALink) {
    fs::create_directory(m_dir / "sub");
    fs::create_symlink(m_dir / "sub", m_dir / "link");
    Write("file", "x");
    EXPECT_TRUE(OpenFolderAt(m_folder.Get(), "sub"));
    EXPECT_FALSE(OpenFolderAt(m_folder.Get(), "link"));
    EXPECT_FALSE(OpenFolderAt(m_folder.Get(), "file"));
    EXPECT_TRUE(OpenFolderToList((m_dir / "sub").string()));
    EXPECT_FALSE(OpenFolderToList((m_dir / "link").string()));
    // Only to be looked at, a link to a folder is followed.
    EXPECT_TRUE(OpenFolderToLookAt((m_dir / "link").string()));
}

TEST_F(FolderHandleTest, ANewFileIsNeverMadeOverATakenNameNorThroughALink) {
    fs::create_directory(m_dir / "elsewhere");
    Write("taken", "kept");
    // The link names a file that does not exist inside "elsewhere", so a create that followed the
    // link would make "planted".
    fs::create_symlink(m_dir / "elsewhere" / "planted", m_dir / "dangling");
    // taken starts as true, so the check below shows that a successful call sets it to false.
    bool taken = true;
    CFd made = CreateNewFileAt(m_folder.Get(), "new", 0600, taken);
    ASSERT_TRUE(made);
    EXPECT_FALSE(taken);
    // The mode 0600 gives owner read and write only.
    EXPECT_EQ(fs::status(m_dir / "new").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    for (const char* name : {"taken", "dangling"}) {
        // taken is reset to false before each name, so a true afterwards can only come from the
        // call.
        taken = false;
        EXPECT_FALSE(CreateNewFileAt(m_folder.Get(), name, 0600, taken)) << name;
        EXPECT_TRUE(taken) << name;
    }
    EXPECT_EQ(ReadWholeFile(m_dir / "taken"), "kept");
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere" / "planted"));
    // A folder that is gone: failed, not taken.
    CFd gone = OpenFolderToLookAt((m_dir / "elsewhere").string());
    // fs::remove succeeds here only because "elsewhere" is empty, which it is because "planted"
    // was never made; the descriptor still points to the removed folder.
    fs::remove(m_dir / "elsewhere");
    EXPECT_FALSE(CreateNewFileAt(gone.Get(), "x", 0600, taken));
    // A folder that no longer exists counts as failed, not as a taken name, so callers can tell
    // the two apart.
    EXPECT_FALSE(taken);
}

// Every byte reaches the file, or the caller hears that they did not.
TEST_F(FolderHandleTest, WriteAllToWritesEveryByteOrSaysItCouldNot) {
    bool taken = true;
    const CFd made = CreateNewFileAt(m_folder.Get(), "page.html", 0600, taken);
    ASSERT_TRUE(made);
    // 3 << 20 is 3,145,728 bytes, and WriteAllTo has to get every one of them into the file.
    const std::string bytes(3u << 20, 'p');
    EXPECT_TRUE(WriteAllTo(made.Get(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadWholeFile(m_dir / "page.html"), bytes);
    const CFd readOnly = OpenToRead((m_dir / "page.html").string());
    ASSERT_TRUE(readOnly);
    // A descriptor opened only to read and the invalid descriptor -1 must both fail, and the file
    // must keep its 3 MiB unchanged.
    for (int fd : {readOnly.Get(), -1})
        EXPECT_FALSE(WriteAllTo(fd, "x", 1)) << fd;
    EXPECT_EQ(ReadWholeFile(m_dir / "page.html"), bytes);
}

TEST_F(FolderHandleTest, MakeFolderAtSaysWhetherTheNameWasTaken) {
    Write("file", "x");
    fs::create_symlink(m_dir / "nowhere", m_dir / "link");
    EXPECT_EQ(MakeFolderAt(m_folder.Get(), "new", 0700), MakeFolder::kMade);
    // The mode 0700 gives the owner read, write and enter rights and nothing else.
    EXPECT_EQ(fs::status(m_dir / "new").permissions(), fs::perms::owner_all);
    // A folder, a file and a dangling link all count as taken names, and the link's target
    // "nowhere" is never made.
    for (const char* name : {"new", "file", "link"})
        EXPECT_EQ(MakeFolderAt(m_folder.Get(), name, 0700), MakeFolder::kNameTaken) << name;
    EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
    // A missing parent folder gives kFailed, not kNameTaken.
    EXPECT_EQ(MakeFolderAt(m_folder.Get(), "gone/new", 0700), MakeFolder::kFailed);
}

// Both links inside "work" are removed as names; the folder and the file they name, outside
// "work", stay.
TEST_F(FolderHandleTest, RemoveFolderContentsRemovesLinksNotWhatTheyName) {
    fs::create_directories(m_dir / "outside" / "keep");
    Write("outside/keep/letter.txt", "private");
    fs::create_directories(m_dir / "work" / "a" / "b");
    Write("work/a/b/Tmp1.html", "x");
    Write("work/Tmp2.mht", "x");
    fs::create_symlink(m_dir / "outside", m_dir / "work" / "folderLink");
    fs::create_symlink(m_dir / "outside" / "keep" / "letter.txt",
                       m_dir / "work" / "a" / "fileLink");
    // Given a bound of 64 levels, which is far deeper than this tree; "work" itself stays but is
    // left empty.
    RemoveFolderContents(OpenFolderToList((m_dir / "work").string()), 64);
    EXPECT_TRUE(fs::is_directory(m_dir / "work"));
    EXPECT_TRUE(fs::is_empty(m_dir / "work"));
    EXPECT_EQ(ReadWholeFile(m_dir / "outside" / "keep" / "letter.txt"), "private");
}

// The bound counts the folder levels that are entered: with 0 only "top" goes, with 1 "d1/f1" goes
// too, with 2 "d1/d2/f2" goes as well, and with 3 everything goes. A folder is removed only once
// all of its contents are gone, so with 2, d3 still holds f3 and keeps d1, d2 and d3.
TEST_F(FolderHandleTest, RemoveFolderContentsLeavesFoldersDeeperThanItsBound) {
    // A file at each level below "work": the bound says how many folder levels are entered.
    const char* const files[] = {"top", "d1/f1", "d1/d2/f2", "d1/d2/d3/f3"};
    const struct {
        int maxDepth;
        std::vector<std::string> left; // sorted
    } cases[] = {
        {0, {"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/f3", "d1/d2/f2", "d1/f1"}},
        {1, {"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/f3", "d1/d2/f2"}},
        {2, {"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/f3"}},
        {3, {}},
    };
    for (const auto& c : cases) {
        // Each case rebuilds the tree, because the case before removed part of it and remove_all
        // at the end removed the rest.
        fs::create_directories(m_dir / "work" / "d1" / "d2" / "d3");
        for (const char* file : files)
            Write(fs::path("work") / file, "x");
        RemoveFolderContents(OpenFolderToList((m_dir / "work").string()), c.maxDepth);
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir / "work"))
            left.push_back(fs::relative(entry.path(), m_dir / "work").string());
        // Sorted because the system gives folder entries in no fixed order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << "bound " << c.maxDepth;
        fs::remove_all(m_dir / "work");
    }
}

// What a walk of m_dir gives: each path below it (without m_dir's own) with a letter for its kind.
std::vector<std::string> Walked(const fs::path& top, const std::string& start,
                                std::size_t stopAfter = SIZE_MAX) {
    std::vector<std::string> seen;
    // The callback gets each full path and its kind, and WalkFolderTree stops when the callback
    // returns false.
    WalkFolderTree(start, [&](const std::string& path, WalkEntry kind) {
        // Only folders and links to folders get their own letter; a regular file, a link to a file
        // and a dangling link all read as F.
        const char letter = kind == WalkEntry::kFolder         ? 'D'
                            : kind == WalkEntry::kLinkToFolder ? 'L'
                                                               : 'F';
        // Removes the top folder's prefix: with top "/tmp/x", the path "/tmp/x/a/b" becomes
        // "/a/b".
        seen.push_back(std::string(1, letter) + " " + path.substr(top.string().size()));
        // Returns true while fewer than stopAfter entries have been seen; with stopAfter 1, the
        // first entry already returns false.
        return seen.size() < stopAfter;
    });
    return seen;
}

TEST_F(FolderHandleTest, WalkFolderTreeGoesIntoFoldersAndNotThroughLinks) {
    fs::create_directories(m_dir / "a" / "b");
    Write("a/b/deep.olm", "x");
    Write("a/mail.OLM", "x");
    Write("top.olm", "x");
    // The link "up" points back to "a". The walk reports it as L and does not enter it, which is
    // why nothing below "/a/b/up" appears in the expected list and the walk does not loop.
    fs::create_symlink(m_dir / "a", m_dir / "a" / "b" / "up");       // back up the tree
    fs::create_symlink(m_dir / "top.olm", m_dir / "a" / "top-link"); // a link to a file
    fs::create_symlink(m_dir / "gone", m_dir / "dangling");
    Write("caf\xe9.olm", "x"); // a Latin-1 byte: the name as the file system holds it

    std::vector<std::string> seen = Walked(m_dir, m_dir.string());
    // A folder comes right before what it holds; the order within a folder is the system's.
    const auto at = [&](const std::string& entry) {
        return std::find(seen.begin(), seen.end(), entry) - seen.begin();
    };
    // The order is checked before sorting: a folder comes before its subfolder, and the subfolder
    // before the file it holds.
    EXPECT_LT(at("D /a"), at("D /a/b"));
    EXPECT_LT(at("D /a/b"), at("F /a/b/deep.olm"));
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {
        "D /a",           "D /a/b",      "F /a/b/deep.olm", "F /a/mail.OLM", "F /a/top-link",
        "F /caf\xe9.olm", "F /dangling", "F /top.olm",      "L /a/b/up",
    };
    EXPECT_EQ(seen, expected);
    // A trailing "/" on the top folder gives the same paths, not "//".
    std::vector<std::string> slashed = Walked(m_dir, m_dir.string() + "/");
    std::sort(slashed.begin(), slashed.end());
    EXPECT_EQ(slashed, expected);
}

TEST_F(FolderHandleTest, WalkFolderTreeStopsWhenAsked) {
    fs::create_directories(m_dir / "a" / "b" / "c");
    Write("a/b/c/x.olm", "x");
    Write("a/y.olm", "x");
    // Stopped at the first name, deep in the tree nothing more is visited.
    EXPECT_EQ(Walked(m_dir, m_dir.string(), 1).size(), 1u);
    EXPECT_EQ(Walked(m_dir, m_dir.string(), 3).size(), 3u);
    EXPECT_EQ(Walked(m_dir, m_dir.string()).size(), 5u);
}

TEST_F(FolderHandleTest, WalkFolderTreeWalksWhatItCannotReadAsEmpty) {
    // A missing start and a start that is a file both give an empty walk, not a failure.
    EXPECT_TRUE(Walked(m_dir, (m_dir / "gone").string()).empty());
    EXPECT_TRUE(Walked(m_dir, Write("file.olm", "x").string()).empty());
    const fs::path tree = m_dir / "tree";
    fs::create_directories(tree / "closed");
    Write("tree/closed/x.olm", "x");
    // With no rights on "closed", the walk still reports the folder itself but cannot list what it
    // holds.
    fs::permissions(tree / "closed", fs::perms::none);
    const bool readable = access((tree / "closed").c_str(), R_OK) == 0; // root reads anyway
    const std::vector<std::string> seen = Walked(tree, tree.string());
    // The rights are given back before the checks, so that remove_all in TearDown can enter the
    // folder.
    fs::permissions(tree / "closed", fs::perms::owner_all);
    if (readable)
        EXPECT_EQ(seen, (std::vector<std::string>{"D /closed", "F /closed/x.olm"}));
    else
        EXPECT_EQ(seen, std::vector<std::string>{"D /closed"});
}

TEST_F(FolderHandleTest, PathThroughFolderReachesTheFileAfterItsFolderIsMoved) {
    fs::create_directory(m_dir / "work");
    Write("work/Tmp1.html", "page");
    CFd work = OpenFolderToLookAt((m_dir / "work").string());
    ASSERT_TRUE(work);
    // The path goes through the open descriptor, so it still reaches the original file after
    // "work" is renamed and a new "work" with a planted file takes its name.
    const std::string pinned = PathThroughFolder(work.Get(), "Tmp1.html");
    fs::rename(m_dir / "work", m_dir / "moved");
    fs::create_directory(m_dir / "work");
    Write("work/Tmp1.html", "planted");
    EXPECT_EQ(ReadWholeFile(pinned), "page");
}

TEST_F(FolderHandleTest, TheRootIsItsOwnParent) {
    CFd root = OpenFolderToLookAt("/");
    ASSERT_TRUE(root);
    // The root has no folder above it, so its parent must have the same inode and device as the
    // root.
    CFd parent = OpenParentFolder(root.Get());
    ASSERT_TRUE(parent);
    FileStatus a, b;
    ASSERT_TRUE(StatusOf(root.Get(), a));
    ASSERT_TRUE(StatusOf(parent.Get(), b));
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(a.device, b.device);
    // Below the root, the parent is the folder above.
    CFd sub = OpenFolderToLookAt(m_dir.string());
    // m_dir was made directly under /tmp, so its parent must be /tmp.
    CFd up = OpenParentFolder(sub.Get());
    CFd tmp = OpenFolderToLookAt("/tmp");
    ASSERT_TRUE(StatusOf(up.Get(), a));
    ASSERT_TRUE(StatusOf(tmp.Get(), b));
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(a.device, b.device);
}

TEST_F(FolderHandleTest, ADescriptorIsClosedWithItsOwnerAndMovesWithIt) {
    CFd first = OpenFolderToLookAt(m_dir.string());
    const int fd = first.Get();
    CFd second = std::move(first);
    // A move leaves the source empty and gives the destination the same descriptor number.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), fd);
    // DuplicateFd gives a new descriptor number for the same open folder, and that copy stays
    // usable after the original is closed.
    CFd copy = DuplicateFd(fd);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), fd);
    second.Reset();
    FileStatus status;
    // Reset closed the descriptor, so the same number no longer gives a status.
    EXPECT_FALSE(StatusOf(fd, status)); // closed
    EXPECT_TRUE(StatusOf(copy.Get(), status));
}

} // namespace
