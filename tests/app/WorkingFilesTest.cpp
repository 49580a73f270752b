// The files a preview makes for the viewer (the blank page, the e-mail's message file) go only
// into a folder that is ours alone, are readable by us alone and are never written through a
// link; where no such file can be made, the preview says so.
#include "app/PreviewItemThread.h"
#include "app/WorkingFolder.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/app/ExpectOursAlone.h"
#include "tests/app/PreviewTestSupport.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The smallest archive whose preview writes a message file: one e-mail with one attachment.
const char kMailXml[] =
    "<emails><email>"
    "<OPFMessageCopySubject>Hello from outside</OPFMessageCopySubject>"
    "<OPFMessageCopyBody>Words of the sender</OPFMessageCopyBody>"
    "<OPFMessageCopyAttachmentList><messageAttachment OPFAttachmentName=\"note.txt\" "
    "OPFAttachmentURL=\"Local/Inbox/com.microsoft.__Attachments/note_0000\"/>"
    "</OPFMessageCopyAttachmentList>"
    "</email></emails>";
constexpr std::uint64_t kMailEntry = 3;

// What is at a path, links not followed: "missing", "link", "folder" or "file".
std::string KindAt(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    return S_ISLNK(st.st_mode) ? "link" : S_ISDIR(st.st_mode) ? "folder" : "file";
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

class WorkingFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_scratch.Path().empty());
        const std::string archive = m_scratch.File("mail.olm");
        ASSERT_TRUE(WriteArchive(
            archive, {{"Local/", ""},
                      {"Local/Inbox/", ""},
                      {"Local/Inbox/com.microsoft.__Attachments/note_0000", "attached words"},
                      {"Local/Inbox/message_00000.xml", kMailXml}}));
        m_archive = Utf8ToUtf16(archive);
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(m_archive), OlmScanOutcome::Completed);
    }

    // Previews the e-mail as a row click does, with the temporary folder chosen in the dialog
    // (empty: the system's); returns what the viewer was asked to do.
    CPreviewEventSink PreviewMail(const std::u16string& chosenTempPath) {
        CPreviewEventSink sink;
        PreviewRequest request;
        request.HasRow = true;
        request.Subject = u"Hello from outside";
        request.Record.EntryIndex = kMailEntry;
        request.Record.Kind = RowKindMail;
        CItemPreview preview(m_reader, m_pCurrentMail, sink, m_archive, chosenTempPath);
        preview.Run(request);
        m_strMessage = Utf16ToUtf8(preview.MessagePath());
        return sink;
    }

    CScratchFolder m_scratch;
    std::u16string m_archive;
    COlmItemReader m_reader;
    OlmMailRecord* m_pCurrentMail = nullptr;
    std::string m_strMessage;
};

// Previews are private mail: the message file and the blank page are the user's alone, also
// where the user's file-creation mask would let others read them.
TEST_F(WorkingFilesTest, MessageFileAndBlankPageAreReadableByTheOwnerOnly) {
    const mode_t mask = umask(022);
    const std::u16string temp = Utf8ToUtf16(m_scratch.Path());
    const CPreviewEventSink sink = PreviewMail(temp);
    const std::string page = Utf16ToUtf8(CreateBlankPreviewPage(temp).Path());
    umask(mask);
    ASSERT_FALSE(m_strMessage.empty()) << ::testing::PrintToString(sink.events);
    ExpectOursAlone(m_strMessage, S_IFREG);
    ExpectOursAlone(page, S_IFREG);
    ExpectOursAlone(FolderOf(m_strMessage), S_IFDIR);
    EXPECT_NE(ReadWholeFile(m_strMessage).find("Words of the sender"), std::string::npos);
}

// A name the preview would take is never written through when something bears it already: with
// a link to a file of ours planted for every name a message file or a blank page can have, or a
// file of ours (a regular file, which only the making of a new file refuses to reuse), every
// file keeps its bytes, and the preview tells that its message cannot be shown.
TEST_F(WorkingFilesTest, LinksPlantedForEveryTmpNameAreNeverFollowed) {
    const char kWords[] = "the user's own words";
    const std::u16string temp = Utf8ToUtf16(m_scratch.Path());
    const std::string victim = m_scratch.File("own.txt");
    std::ofstream(victim) << kWords;
    const struct {
        const char* what;
        std::function<bool(const std::string& name)> plant;
    } cases[] = {
        {"links",
         [&victim](const std::string& name) { return symlink(victim.c_str(), name.c_str()) == 0; }},
        {"files of ours",
         [&kWords](const std::string& name) { return bool(std::ofstream(name) << kWords); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Utf16ToUtf8(qolm::GetTempFolderPath(temp));
        std::vector<std::string> planted;
        for (unsigned number = 0; number <= 0xFFFF; ++number) {
            char name[32];
            for (const char* extension : {"mht", "html"}) {
                std::snprintf(name, sizeof name, "Tmp%X.%s", number, extension);
                planted.push_back(folder + name);
                ASSERT_TRUE(c.plant(planted.back())) << name;
            }
        }
        const CPreviewEventSink sink = PreviewMail(temp);
        const std::string page = Utf16ToUtf8(CreateBlankPreviewPage(temp).Path());
        std::size_t changed = 0;
        for (const std::string& name : planted)
            changed += ReadWholeFile(name) != kWords;
        EXPECT_EQ(changed, 0u);
        EXPECT_TRUE(m_strMessage.empty());
        EXPECT_TRUE(page.empty());
        EXPECT_EQ(sink.events.back(), "box Exception Thrown");
        // Nothing but what was planted is left in the folder.
        EXPECT_EQ(FilesIn(folder).size(), planted.size());
        qolm::CleanTempFolder(temp);
        EXPECT_EQ(ReadWholeFile(victim), kWords);
    }
}

// What another user left in the temporary folder, laid out by root before the test runs as an
// unprivileged user (tools/run-unprivileged.sh --setup tests/app/prepare_hostile_temp.sh):
//   victim/own.txt  a folder and a file of the user's own
//   link/           root's, mode 0733 (others may write and search it, not list it), holding a
//                   link TessarinOLMTOPSTTmpv2 -> victim
//   planted/        the same, holding root's folder TessarinOLMTOPSTTmpv2 of mode 0777 with a
//                   link to victim/own.txt for every name a message file or blank page can have
//   empty/          the same, empty
//   roots/          root's, mode 0755: the user cannot write in it
//   share/vtmp      the user's temporary folder: a link to mine/ (the user's, 0700) in a folder
//                   everyone may write to, without the sticky bit; once share/go exists, root
//                   swaps it again and again for a link to evil/, whose TessarinOLMTOPSTTmpv2
//                   leads to planted's links (share/swapping: it has begun), until share/stop
//                   (share/stopped: back on mine/)
class PreparedTempFolderTest : public WorkingFilesTest {
  protected:
    void SetUp() override {
        const char* prepared = std::getenv("QOLM_PREPARED");
        if (prepared == nullptr || *prepared == '\0' || geteuid() == 0)
            GTEST_SKIP() << "runs as an unprivileged user among folders root prepared";
        m_prepared = prepared;
        WorkingFilesTest::SetUp();
    }
    std::string Victim() const { return m_prepared + "/victim/own.txt"; }

    std::string m_prepared;
};

// The base folder is another user's and open to everyone's writing: whatever bears the working
// folder's name there, and whether the base is chosen in the dialog or is the system's temporary
// folder, the previews write only into a folder that is ours alone and follow no planted link.
TEST_F(PreparedTempFolderTest, SharedBaseFolderOfAnotherUserIsNeverWrittenTo) {
    const std::string victimWords = ReadWholeFile(Victim());
    ASSERT_FALSE(victimWords.empty());
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    for (const char* base : {"link", "planted", "empty"}) {
        const std::string folder = m_prepared + "/" + base;
        const std::string named = folder + "/TessarinOLMTOPSTTmpv2";
        const std::string plantedBefore = KindAt(named);
        const std::size_t plantedCount = FilesIn(named).size();
        for (const bool viaTmpdir : {false, true}) {
            SCOPED_TRACE(std::string(base) + (viaTmpdir ? ", as TMPDIR" : ", chosen"));
            setenv("TMPDIR", viaTmpdir ? folder.c_str() : saved.c_str(), 1);
            const std::u16string chosen = viaTmpdir ? u"" : Utf8ToUtf16(folder);

            const CPreviewEventSink sink = PreviewMail(chosen);
            const std::string page = Utf16ToUtf8(CreateBlankPreviewPage(chosen).Path());
            ASSERT_FALSE(m_strMessage.empty()) << ::testing::PrintToString(sink.events);
            EXPECT_EQ(sink.events.back(), "page " + m_strMessage);
            ExpectOursAlone(FolderOf(m_strMessage), S_IFDIR);
            ExpectOursAlone(m_strMessage, S_IFREG);
            ExpectOursAlone(page, S_IFREG);
            EXPECT_EQ(FolderOf(page), FolderOf(m_strMessage));
            EXPECT_NE(FolderOf(m_strMessage), named);

            // What was planted is as it was, and so is the user's own folder.
            EXPECT_EQ(ReadWholeFile(Victim()), victimWords);
            EXPECT_EQ(FilesIn(m_prepared + "/victim"), std::vector<std::string>{"own.txt"});
            EXPECT_EQ(KindAt(named), plantedBefore);
            EXPECT_EQ(FilesIn(named).size(), plantedCount);

            qolm::CleanTempFolder(chosen);
            EXPECT_EQ(KindAt(FolderOf(m_strMessage)), "missing");
            EXPECT_EQ(KindAt(named), plantedBefore);
        }
    }
    setenv("TMPDIR", saved.c_str(), 1);
}

// The temporary folder is reached through a link that another user can replace: checked when
// the preview makes its files, the link is swapped for one to that user's folder of links
// before the files are written, read and removed. Preview after preview, the user's own file
// keeps its bytes, and every message file is a file of ours in a folder of ours alone.
TEST_F(PreparedTempFolderTest, TemporaryFolderLinkSwappedDuringPreviewsIsNeverFollowed) {
    const std::string share = m_prepared + "/share";
    const std::string victimWords = ReadWholeFile(Victim());
    ASSERT_FALSE(victimWords.empty());
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", (share + "/vtmp").c_str(), 1);
    std::ofstream(share + "/go").close();
    for (int wait = 0; wait < 1000 && KindAt(share + "/swapping") == "missing"; ++wait)
        usleep(10000);
    ASSERT_EQ(KindAt(share + "/swapping"), "file") << "nobody swaps the link";
    std::vector<std::string> made;
    for (int preview = 0; preview < 100; ++preview) {
        PreviewMail(u"");
        if (!m_strMessage.empty())
            made.push_back(m_strMessage);
    }
    std::ofstream(share + "/stop").close();
    for (int wait = 0; wait < 1000 && KindAt(share + "/stopped") == "missing"; ++wait)
        usleep(10000);
    ASSERT_EQ(KindAt(share + "/stopped"), "file") << "the link was not put back";

    EXPECT_EQ(ReadWholeFile(Victim()), victimWords);
    EXPECT_FALSE(made.empty());
    for (const std::string& message : made) {
        SCOPED_TRACE(message);
        ExpectOursAlone(message, S_IFREG);
        ExpectOursAlone(FolderOf(message), S_IFDIR);
        EXPECT_NE(ReadWholeFile(message).find("Words of the sender"), std::string::npos);
    }
    // The clean at exit reaches every folder the previews wrote into, wherever the link leads
    // now: here the other user has left it on evil/, as anyone may in share/.
    ASSERT_EQ(symlink((m_prepared + "/evil").c_str(), (share + "/.left").c_str()), 0);
    ASSERT_EQ(rename((share + "/.left").c_str(), (share + "/vtmp").c_str()), 0);
    qolm::CleanTempFolder(u"");
    EXPECT_EQ(ReadWholeFile(Victim()), victimWords);
    for (std::string message : made) {
        // Where the file was made: through the link, that was in mine/.
        const std::string linked = share + "/vtmp/";
        if (message.rfind(linked, 0) == 0)
            message = m_prepared + "/mine/" + message.substr(linked.size());
        EXPECT_EQ(KindAt(message), "missing") << message;
        EXPECT_EQ(KindAt(FolderOf(message)), "missing") << message;
    }
    setenv("TMPDIR", saved.c_str(), 1);
}

// A temporary folder the user cannot write to, whether it never could be written (root's) or
// stopped being writable after the file-setting dialog accepted it: the preview shows the
// header and the attachment names, and says that the message cannot be shown instead of
// leaving its body empty without a word.
TEST_F(PreparedTempFolderTest, UnwritableTemporaryFolderSaysTheMessageCannotBeShown) {
    const std::string own = m_scratch.File("own-temp");
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    const struct {
        const char* what;
        std::string folder;
        bool turnReadOnly;
    } cases[] = {
        {"root's folder", m_prepared + "/roots", false},
        {"our folder, read-only after it was accepted", own, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string chosen = Utf8ToUtf16(c.folder);
        if (c.turnReadOnly) {
            ASSERT_FALSE(PreviewMail(chosen).events.empty());
            ASSERT_FALSE(m_strMessage.empty()); // writable, it worked
            qolm::CleanTempFolder(chosen);
            ASSERT_EQ(chmod(c.folder.c_str(), 0555), 0);
        }
        const CPreviewEventSink sink = PreviewMail(chosen);
        EXPECT_TRUE(m_strMessage.empty());
        EXPECT_EQ(sink.attachments, std::vector<std::string>{"note.txt"});
        ASSERT_GE(sink.events.size(), 3u);
        EXPECT_EQ(sink.events[2], "header ||Hello from outside|");
        EXPECT_EQ(sink.events.back(), "box Exception Thrown");
        EXPECT_EQ(KindAt(c.folder + "/TessarinOLMTOPSTTmpv2"), "missing");
        if (c.turnReadOnly)
            chmod(c.folder.c_str(), 0700);
    }
}

} // namespace
