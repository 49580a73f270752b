#include "app/PreviewItemThread.h"

#include "app/FrameTexts.h"
#include "app/ShownText.h"
#include "app/ViewerMessagePage.h"
#include "app/WorkingFolder.h"
#include "mime/MimeBody.h"
#include "mime/OlmMailMimeWriter.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/app/PreviewTestSupport.h"
#include "tests/app/RecordingListingSink.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PreviewItemThreadTest : public ::testing::Test {
  protected:
    void OpenReal() {
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(QOLM_REAL_OLM)),
                  OlmScanOutcome::Completed);
    }
    int Preview(std::uint64_t entry, std::int32_t ordinal, RowKind kind = RowKindMail,
                XmlElementPlace place = XmlElementPlace()) {
        PreviewRequest request;
        request.HasRow = true;
        request.To = u"to";
        request.From = u"from";
        request.Subject = u"subject";
        request.DateTime = u"date";
        request.Record.EntryIndex = entry;
        request.Record.Kind = kind;
        request.Record.Ordinal = ordinal;
        request.Record.Place = place;
        CItemPreview preview(m_reader, m_pCurrentMail, m_sink, Utf8ToUtf16(m_archive), TempPath());
        const int result = preview.Run(request);
        m_strMessage = Utf16ToUtf8(preview.MessagePath());
        m_strLeftOut = Utf16ToUtf8(preview.LeftOutLine());
        m_strFailure = Utf16ToUtf8(preview.FailureLine());
        m_strUnread.clear();
        for (const std::u16string& line : preview.UnreadAttachmentLines())
            m_strUnread.push_back(Utf16ToUtf8(line));
        return result;
    }
    std::u16string TempPath() const { return Utf8ToUtf16(m_temp.Path()); }
    std::string WorkingFolder() const { return Utf16ToUtf8(qolm::GetTempFolderPath(TempPath())); }

    std::string m_archive = QOLM_REAL_OLM;
    CScratchFolder m_temp;
    COlmItemReader m_reader;
    OlmMailRecord* m_pCurrentMail = nullptr;
    CPreviewEventSink m_sink;
    std::string m_strMessage;
    std::string m_strLeftOut;
    std::string m_strFailure;             // the log line of an item that could not be shown
    std::vector<std::string> m_strUnread; // the log lines of attachments that were not read
};

TEST_F(PreviewItemThreadTest, EmailBecomesAMessageFileWithItsAttachmentNames) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    // The first e-mail of Outlook PST/Drafts; its three attachments stand before it.
    EXPECT_EQ(Preview(31, 0), 1);
    EXPECT_EQ(m_sink.attachments.size(), 3u);
    ASSERT_FALSE(m_strMessage.empty());
    EXPECT_TRUE(EndsWith(m_strMessage, ".mht"));
    ASSERT_EQ(m_sink.events.size(), 5u);
    EXPECT_EQ(m_sink.events[1], "tab 1");
    EXPECT_EQ(m_sink.events[2], "header to|from|subject|date");
    EXPECT_EQ(m_sink.events[3], "message view");
    EXPECT_EQ(m_sink.events[4], "page " + m_strMessage);
    // The blank page shown first is gone; the message file alone stays.
    EXPECT_TRUE(EndsWith(m_sink.events[0], ".html"));
    EXPECT_EQ(FilesIn(WorkingFolder()),
              (std::vector<std::string>{m_strMessage.substr(m_strMessage.rfind('/') + 1)}));
    std::ifstream file(m_strMessage, std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(message.find("multipart/mixed"), std::string::npos);
    // The document and the scratch records are left empty for the next job.
    EXPECT_EQ(m_reader.m_Document.RootElement(), nullptr);
    EXPECT_TRUE(m_reader.m_Attachments.empty());
    // The frame's current e-mail is the reader's mail record, now freed.
    EXPECT_EQ(m_pCurrentMail, &m_reader.m_MailRecord);
    EXPECT_EQ(m_pCurrentMail->Subject, nullptr);
}

TEST_F(PreviewItemThreadTest, TenPreviewsInARowLeaveOneMessageFile) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    for (int i = 0; i < 10; ++i) {
        // Each row click cleans the working folder before its preview starts.
        qolm::CleanTempFolder(TempPath());
        m_sink = CPreviewEventSink();
        ASSERT_EQ(Preview(i % 2 ? 49 : 25, 0), 1);
    }
    const auto files = FilesIn(WorkingFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(EndsWith(files[0], ".mht"));
}

TEST_F(PreviewItemThreadTest, ContactShowsItsSixtySixRows) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    EXPECT_EQ(Preview(2, 2, RowKindContact), 1);
    ASSERT_EQ(m_sink.details.size(), 66u);
    EXPECT_EQ(m_sink.details[1], "Company=Burns Nuclear Plant");
    ASSERT_FALSE(m_sink.events.empty());
    EXPECT_EQ(m_sink.events,
              (std::vector<std::string>{m_sink.events[0], "tab 1", "header to|from|subject|date",
                                        "begin details"}));
    EXPECT_TRUE(m_strMessage.empty());
    EXPECT_TRUE(FilesIn(WorkingFolder()).empty());
}

TEST_F(PreviewItemThreadTest, GroupShowsItsMembers) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    EXPECT_EQ(Preview(3, 1, RowKindGroup), 1);
    EXPECT_EQ(m_sink.details, (std::vector<std::string>{"Jane Doe=,jane.doe@acme.com",
                                                        "Bart Simpson=,bart@simpsonggggg.com"}));
    EXPECT_TRUE(m_sink.attachments.empty());
}

// A group can name far more members than a real one holds: the preview shows as many as the
// reader keeps and says how many it left out.
TEST_F(PreviewItemThreadTest, AGroupOfMoreMembersThanShownSaysHowManyWereLeftOut) {
    std::string group = "<groups><group/><group><OPFGroupCopyDisplayName>Everyone"
                        "</OPFGroupCopyDisplayName><OPFGroupCopyMemberList>";
    for (std::size_t i = 0; i < kMaxGroupMembers + 4; ++i)
        group += "<m OPFContactEmailAddressName=\"M" + std::to_string(i) +
                 "\" OPFContactEmailAddressAddress=\"m" + std::to_string(i) +
                 "@example.org\" OPFContactEmailAddressType=\"0\"/>";
    group += "</OPFGroupCopyMemberList></group></groups>";
    CScratchFolder folder;
    m_archive = folder.File("a.olm");
    ASSERT_TRUE(WriteArchive(
        m_archive, {{"Local/Address Book/", ""}, {"Local/Address Book/Groups.xml", group}}));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);

    EXPECT_EQ(Preview(1, 2, RowKindGroup), 1);
    ASSERT_EQ(m_sink.details.size(), kMaxGroupMembers);
    EXPECT_EQ(m_sink.details.front(), "M0=SMTP,m0@example.org");
    const std::string last = std::to_string(kMaxGroupMembers - 1);
    EXPECT_EQ(m_sink.details.back(), "M" + last + "=SMTP,m" + last + "@example.org");
    EXPECT_EQ(m_strLeftOut, "Everyone: 4 members not shown: a group shows at most " +
                                std::to_string(kMaxGroupMembers) + " members.");

    // The next preview, of a group shown whole, says nothing.
    m_sink = CPreviewEventSink();
    EXPECT_EQ(Preview(1, 1, RowKindGroup), 1);
    EXPECT_TRUE(m_sink.details.empty());
    EXPECT_EQ(m_strLeftOut, "");
}

TEST_F(PreviewItemThreadTest, NoteShowsItsText) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    EXPECT_EQ(Preview(13, 1, RowKindNote), 1);
    EXPECT_EQ(m_sink.events.back(), "begin text");
    // The note has no plain text, so its HTML text is shown.
    EXPECT_NE(m_sink.text.find("This is my note"), std::string::npos);
    EXPECT_TRUE(m_sink.details.empty());
}

// A folder whose contacts, groups and notes files hold many elements: each row the listing made
// is previewed from the place the listing kept, and shows what the same row shows when its
// element is found by ordinal in the whole file; only the element itself is parsed. The files
// have CR LF line ends, a deflated one is read in many pieces, one starts with a byte-order mark,
// and the elements stand among comments, texts, character data and markup the reader ignores.
TEST_F(PreviewItemThreadTest, EachContactGroupAndNoteIsReadAloneAndShowsAsWhenFoundByOrdinal) {
    std::string contacts = "<contacts elementCount=\"400\">\r\n";
    for (int i = 1; i <= 400; ++i) {
        const std::string n = std::to_string(i);
        contacts += "<contact>\r\n<OPFContactCopyDisplayName>Person " + n +
                    "</OPFContactCopyDisplayName>\r<OPFContactCopyFirstName>First\r\n" + n +
                    "</OPFContactCopyFirstName><OPFContactCopyBusinessCompany>Firm &amp; "
                    "&#xD83D;&#xDE00;&#0;" +
                    n + "</OPFContactCopyBusinessCompany><OPFContactCopyNotesPlain>" +
                    std::string(200, 'n') + n + "</OPFContactCopyNotesPlain></contact>\r\n";
        if (i == 200) // markup between elements, and an element whose children mean nothing
            contacts += "<!-- <contact>not one</contact> -->text between <![CDATA[</contact>]]>"
                        "<!DOCTYPE x><contact a='1' b=\"&#x110000;\"><x><y/></x>junk</contact>";
    }
    contacts += "</contacts>\r\n";
    std::string groups = "\xEF\xBB\xBF<groups>";
    for (int i = 1; i <= 3; ++i)
        groups += "<group><OPFGroupCopyDisplayName>Group " + std::to_string(i) +
                  "</OPFGroupCopyDisplayName><OPFGroupCopyMemberList><m "
                  "OPFContactEmailAddressName=\"M\xC3\xBC &#x1F600;\" "
                  "OPFContactEmailAddressAddress=\"m@x.test\" "
                  "OPFContactEmailAddressType=\"0\"/></OPFGroupCopyMemberList></group>\r\n";
    groups += "</groups>";
    std::string notes = "<notes><note><OPFNoteCopyNonHTMLText>first\r\nnote"
                        "</OPFNoteCopyNonHTMLText></note><note><OPFNoteCopyNonHTMLText>"
                        "second\rnote</OPFNoteCopyNonHTMLText></note></notes>";
    CScratchFolder folder;
    m_archive = folder.File("book.olm");
    for (const auto& [name, text] :
         {std::pair{"contacts.xml", &contacts}, std::pair{"groups.xml", &groups},
          std::pair{"notes.xml", &notes}})
        std::ofstream(folder.File(name), std::ios::binary) << *text;
    const std::string command =
        "python3 -c \"import sys; sys.path.insert(0, '" QOLM_TOOLS_DIR "'); "
        "from olmgen import OlmWriter; d = sys.argv[1]; w = OlmWriter(d + '/book.olm'); "
        "w.folder('Local/Address Book/'); "
        "w.add('Local/Address Book/Contacts.xml', open(d + '/contacts.xml', 'rb').read(), "
        "method='deflate'); "
        "w.add('Local/Address Book/Groups.xml', open(d + '/groups.xml', 'rb').read()); "
        "w.add('Local/Address Book/Notes.xml', open(d + '/notes.xml', 'rb').read(), "
        "method='deflate'); w.close()\" '" +
        folder.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);

    std::vector<OlmRowRecord*> records;
    CRecordingListingSink listingSink;
    CFolderListing listing(m_reader, m_pCurrentMail, records, listingSink, [] { return true; });
    ASSERT_EQ(listing.ListFolderItems(u"Address Book", 0), 401u + 3u + 2u);
    for (std::size_t row = 0; row < records.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        const OlmRowRecord listed = *records[row];
        const std::uint64_t fileLength =
            m_reader.m_ZipReader.m_Entries[listed.EntryIndex].UncompressedSize;
        ASSERT_GT(listed.Place.Length, 0u);

        m_sink = CPreviewEventSink();
        ASSERT_EQ(Preview(listed.EntryIndex, listed.Ordinal, listed.Kind, listed.Place), 1);
        // Not the whole file: the element and the root around it.
        if (listed.Kind == RowKindContact) {
            EXPECT_LT(m_reader.m_nLastParseLength, fileLength / 100);
        }
        const CPreviewEventSink alone = m_sink;
        m_sink = CPreviewEventSink();
        ASSERT_EQ(Preview(listed.EntryIndex, listed.Ordinal, listed.Kind), 1);
        EXPECT_EQ(m_reader.m_nLastParseLength, fileLength);
        EXPECT_EQ(alone.events.size(), m_sink.events.size());
        for (std::size_t i = 1; i < std::min(alone.events.size(), m_sink.events.size()); ++i)
            EXPECT_EQ(alone.events[i], m_sink.events[i]); // the first names a blank page file
        EXPECT_EQ(alone.details, m_sink.details);
        EXPECT_EQ(alone.text, m_sink.text);
        EXPECT_EQ(alone.attachments, m_sink.attachments);
        if (row == 0 || row == 199 || row == 200 || row == 400 || row == 401 || row == 405) {
            EXPECT_FALSE(m_sink.details.empty() && m_sink.text.empty());
        }
    }
    // What the rows show, read alone: the first, the middle, the one after the sibling of no
    // meaning, the last, a group and a note.
    auto shown = [&](std::size_t row) {
        const OlmRowRecord& record = *records[row];
        m_sink = CPreviewEventSink();
        Preview(record.EntryIndex, record.Ordinal, record.Kind, record.Place);
        return m_sink;
    };
    const std::string firm = "Company=Firm & \xF0\x9F\x98\x80\xEF\xBF\xBD";
    EXPECT_EQ(shown(0).details.at(1), firm + "1");
    EXPECT_EQ(shown(0).text, std::string(200, 'n') + "1");
    EXPECT_EQ(shown(199).details.at(1), firm + "200");
    EXPECT_TRUE(shown(200).details.at(1) == "Company=") << shown(200).details.at(1);
    EXPECT_EQ(shown(201).details.at(1), firm + "201");
    EXPECT_EQ(shown(400).details.at(1), firm + "400");
    EXPECT_EQ(shown(402).details,
              (std::vector<std::string>{"M\xC3\xBC \xF0\x9F\x98\x80=SMTP,m@x.test"}));
    EXPECT_EQ(shown(404).text, "first note"); // white space condensed, as ever
    EXPECT_EQ(shown(405).text, "second note");
    FreeRowRecords(records);
}

TEST_F(PreviewItemThreadTest, OrdinalWithoutAnElementShowsAnEmptyView) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    EXPECT_EQ(Preview(2, 9, RowKindContact), 1);
    EXPECT_EQ(m_sink.events.back(), "begin details");
    EXPECT_TRUE(m_sink.details.empty());
    EXPECT_EQ(m_sink.text, "");
}

TEST_F(PreviewItemThreadTest, EntriesThatAreNoItemFilesShowOnlyTheHeader) {
    ASSERT_NO_FATAL_FAILURE(OpenReal());
    for (std::uint64_t entry : {std::uint64_t(1), std::uint64_t(28), std::uint64_t(53)}) {
        m_sink = CPreviewEventSink();
        EXPECT_EQ(Preview(entry, 0), 1);
        EXPECT_EQ(m_sink.events.size(), 3u) << entry;
        EXPECT_EQ(m_sink.events.back(), "header to|from|subject|date");
    }
}

TEST_F(PreviewItemThreadTest, UnreadableOrDamagedMembersShowExceptionThrown) {
    CScratchFolder folder;
    ASSERT_TRUE(WriteArchive(
        folder.File("a.olm"),
        {{"F/", ""}, {"F/ok.xml", "<emails><email/></emails>"}, {"F/bad.xml", "<emails><email>"}}));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(folder.File("a.olm"))),
              OlmScanOutcome::Completed);
    EXPECT_EQ(Preview(2, 0), 0);
    EXPECT_EQ(m_sink.events.back(), "box " + Utf16ToUtf8(qolm::kMsgPreviewFailed));
    EXPECT_EQ(m_reader.m_Document.RootElement(), nullptr);

    m_sink = CPreviewEventSink();
    m_reader.m_ZipReader.m_Entries[1].DataOffset = 1ull << 40;
    EXPECT_EQ(Preview(1, 0), 0);
    EXPECT_EQ(m_sink.events.back(), "box " + Utf16ToUtf8(qolm::kMsgPreviewFailed));
}

// An e-mail of an export written as the Mac writes it, in a folder with a non-ASCII name, whose
// attachment's member has a non-ASCII name too: the attachment is found by its name's bytes and
// its content is in the message file.
TEST_F(PreviewItemThreadTest, AnAttachmentWhoseMemberNameIsNotAsciiKeepsItsContent) {
    using namespace foreignnames;
    CScratchFolder folder;
    m_archive = folder.File("names.olm");
    ASSERT_TRUE(WriteArchive(m_archive, ForeignNamesExport(), ArchiveShape::MacExport));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);

    EXPECT_EQ(Preview(3, 0), 1);
    EXPECT_EQ(m_sink.attachments, (std::vector<std::string>{kAttachmentName}));
    EXPECT_TRUE(m_strUnread.empty());
    ASSERT_FALSE(m_strMessage.empty());
    std::ifstream file(m_strMessage, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    CMimeBody message;
    ASSERT_EQ(message.Load(text.data(), text.size()), std::int64_t(text.size()));
    ASSERT_EQ(message.GetParts().size(), 2u); // the body, then the attachment
    const CMimeBody& attachment = **std::next(message.GetParts().begin());
    ASSERT_NE(attachment.GetContent(), nullptr);
    EXPECT_EQ(std::string(attachment.GetContent(), attachment.GetContentLength()),
              kAttachmentContent);
}

// Writes into folder a copy cut short inside an attachment's data, its members deflated or
// stored: the attachment's header, written like the real export's, claims 300,000 bytes, and the
// file ends a few kilobytes later, after the e-mail. The e-mail names an attachment that is whole,
// then the cut one `references` times. Returns the archive's path, empty when it was not written.
static std::string WriteCutAttachmentArchive(const CScratchFolder& folder,
                                             const std::string& method, int references) {
    const char* const script = R"(import random, sys, zlib
sys.path.insert(0, sys.argv[3])
from olmgen import OlmWriter
data = random.Random(7).randbytes(300000)
if sys.argv[2] == 'deflate':
    squeeze = zlib.compressobj(6, zlib.DEFLATED, -15)
    written = squeeze.compress(data) + squeeze.flush()
else:
    written = data
cut = b'<messageAttachment OPFAttachmentName="cut.bin" OPFAttachmentURL="Local/Inbox/att/cut.bin"/>'
w = OlmWriter(sys.argv[1])
w.folder('Local/Inbox/')
w.add('Local/Inbox/att/good.txt', b'good content')
w.add('Local/Inbox/att/cut.bin', data, method=sys.argv[2], data_override=written[:4000])
w.add('Local/Inbox/mail.xml', b'<emails><email><OPFMessageCopySubject>Cut</OPFMessageCopySubject>'
      b'<OPFMessageCopyHTMLBody>&lt;p&gt;see the attachments&lt;/p&gt;</OPFMessageCopyHTMLBody>'
      b'<OPFMessageCopyAttachmentList>'
      b'<messageAttachment OPFAttachmentName="good.txt" OPFAttachmentURL="Local/Inbox/att/good.txt"/>'
      + cut * int(sys.argv[4]) + b'</OPFMessageCopyAttachmentList></email></emails>')
w.close(central_directory=False)
)";
    std::ofstream(folder.File("cut.py")) << script;
    const std::string archive = folder.File(method + ".olm");
    const std::string command = "python3 '" + folder.File("cut.py") + "' '" + archive + "' " +
                                method + " '" QOLM_TOOLS_DIR "' " + std::to_string(references);
    return std::system(command.c_str()) == 0 ? archive : std::string();
}

// The scan of such a copy lists the e-mail and says the archive is cut short. The e-mail's
// preview shows it with the cut attachment listed without its content, and the log names the
// attachment that could not be read. The other attachment keeps its content.
TEST_F(PreviewItemThreadTest, AnAttachmentCutShortIsListedWithoutItsContentAndLogged) {
    CScratchFolder folder;
    for (const char* method : {"stored", "deflate"}) {
        SCOPED_TRACE(method);
        m_archive = WriteCutAttachmentArchive(folder, method, 1);
        ASSERT_FALSE(m_archive.empty());
        m_reader.m_ZipReader.ClearEntries();
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)),
                  OlmScanOutcome::CutShort);
        ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 4u); // folder, good, cut, e-mail
        qolm::CleanTempFolder(TempPath());
        m_sink = CPreviewEventSink();

        EXPECT_EQ(Preview(3, 0), 1);
        EXPECT_EQ(m_sink.attachments, (std::vector<std::string>{"good.txt", "cut.bin"}));
        ASSERT_FALSE(m_strMessage.empty());
        EXPECT_EQ(m_sink.events.back(), "page " + m_strMessage);
        EXPECT_EQ(m_strUnread,
                  (std::vector<std::string>{
                      "Attachment \"cut.bin\" not read: its member Local/Inbox/att/cut.bin is cut "
                      "short or damaged; the preview lists it without its content."}));

        std::ifstream file(m_strMessage, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        CMimeBody message;
        ASSERT_EQ(message.Load(text.data(), text.size()), std::int64_t(text.size()));
        ASSERT_EQ(message.GetParts().size(), 3u); // the body, then the two attachments
        const CMimeBody& good = **std::next(message.GetParts().begin());
        const CMimeBody& cut = **std::next(message.GetParts().begin(), 2);
        EXPECT_EQ(good.GetParameter("Content-Type", "name"), "good.txt");
        ASSERT_NE(good.GetContent(), nullptr);
        EXPECT_EQ(std::string(good.GetContent(), good.GetContentLength()), "good content");
        EXPECT_EQ(cut.GetParameter("Content-Type", "name"), "cut.bin");
        EXPECT_EQ(cut.GetContentLength(), 0u);
    }
}

// An e-mail that names the cut member again and again: the log names the first hundred and counts
// the rest in one line; the preview lists them all.
TEST_F(PreviewItemThreadTest, AnAttachmentCutShortNamedManyTimesIsLoggedUpToAHundredTimes) {
    CScratchFolder folder;
    m_archive = WriteCutAttachmentArchive(folder, "deflate", 105);
    ASSERT_FALSE(m_archive.empty());
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::CutShort);

    EXPECT_EQ(Preview(3, 0), 1);
    EXPECT_EQ(m_sink.attachments.size(), 106u);
    EXPECT_EQ(m_sink.events.back(), "page " + m_strMessage);
    ASSERT_EQ(m_strUnread.size(), 101u);
    EXPECT_EQ(m_strUnread[99], m_strUnread[0]);
    EXPECT_EQ(m_strUnread[100], "5 more attachments not read: their members are cut short or "
                                "damaged; the preview lists them without their content.");
}

// The hostile archive: 60 KB that name one member of 31,000,000 zero bytes a hundred times, then
// a member that fills the message's attachment budget exactly. The preview lists every attachment
// and writes a message file that the viewer reads and shows.
TEST_F(PreviewItemThreadTest, AnEmailNamingOneMemberAHundredTimesIsShown) {
    CScratchFolder folder;
    m_archive = folder.File("repeats.olm");
    const std::string command = "python3 '" QOLM_TOOLS_DIR "/mime_fixtures.py' repeats '" +
                                m_archive + "' --count 100 --last " +
                                std::to_string(kMimeMaxAttachmentTotal - 31000000);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 4u); // folder, zeros, last, e-mail

    EXPECT_EQ(Preview(3, 0), 1);
    ASSERT_EQ(m_sink.attachments.size(), 101u);
    EXPECT_EQ(m_sink.attachments[99], "zero99.bin");
    EXPECT_EQ(m_sink.attachments[100], "last.bin");
    ASSERT_FALSE(m_strMessage.empty());
    EXPECT_EQ(m_sink.events.back(), "page " + m_strMessage);
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(m_strMessage, page));
    EXPECT_TRUE(page.isHtml);
    EXPECT_NE(page.body.find("see the attachments"), std::string::npos);
}

// A 64 KB archive: one e-mail with 10,000 attachments without content, each named with 1,505
// characters. The list gets its first names and a line that says how many more there are.
TEST_F(PreviewItemThreadTest, AnEmailWithTenThousandAttachmentsListsTheFirstAndHowManyMore) {
    CScratchFolder folder;
    m_archive = folder.File("attachments.olm");
    const std::string command =
        "python3 '" QOLM_TOOLS_DIR "/olmxml.py' display-texts attachments '" + m_archive + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 3u); // two folders, the e-mail

    EXPECT_EQ(Preview(2, 0), 1);
    ASSERT_EQ(m_sink.attachments.size(), kShownAttachmentNames + 1);
    EXPECT_EQ(m_sink.attachments[0], "00000" + std::string(1496, 'n') + ".pdf");
    EXPECT_EQ(m_sink.attachments[kShownAttachmentNames - 1].substr(0, 5),
              std::to_string(kShownAttachmentNames - 1 + 100000).substr(1));
    EXPECT_EQ(m_sink.attachments.back(), "[" + std::to_string(10000 - kShownAttachmentNames) +
                                             " more attachments are not listed]");
}

// An e-mail of 10,050 attachment elements, each naming the same small member: the preview holds
// the first 10,000 and leaves the rest out. The list names the first of them and counts the
// others it holds, and the message has a part for each one held, with its content.
TEST_F(PreviewItemThreadTest, AnEmailOfMoreAttachmentsThanHeldListsAndWritesTheFirstTenThousand) {
    const std::string url = "Local/Inbox/com.microsoft.__Attachments/a";
    std::string list;
    for (int i = 0; i < 10050; ++i)
        list += "<a OPFAttachmentName=\"a" + std::to_string(100000 + i) +
                ".txt\" OPFAttachmentURL=\"" + url + "\"/>";
    CScratchFolder folder;
    m_archive = folder.File("attachments.olm");
    ASSERT_TRUE(WriteArchive(m_archive,
                             {{"Local/Inbox/", ""},
                              {url, "x"},
                              {"Local/Inbox/message_00000.xml",
                               "<emails><email><OPFMessageCopySubject>many</OPFMessageCopySubject>"
                               "<OPFMessageCopyAttachmentList>" +
                                   list + "</OPFMessageCopyAttachmentList></email></emails>"}}));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 3u);

    EXPECT_EQ(Preview(2, 0), 1);
    ASSERT_EQ(m_sink.attachments.size(), kShownAttachmentNames + 1);
    EXPECT_EQ(m_sink.attachments[kShownAttachmentNames - 1],
              "a" + std::to_string(100000 + kShownAttachmentNames - 1) + ".txt");
    EXPECT_EQ(m_sink.attachments.back(), "[" + std::to_string(10000 - kShownAttachmentNames) +
                                             " more attachments are not listed]");
    ASSERT_FALSE(m_strMessage.empty());
    std::ifstream file(m_strMessage, std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(file)), {});
    std::size_t parts = 0;
    for (std::size_t at = message.find("name=\"a1"); at != std::string::npos;
         at = message.find("name=\"a1", at + 1))
        ++parts;
    EXPECT_EQ(parts, 10000u);
    EXPECT_NE(message.find("name=\"a109999.txt\""), std::string::npos);
    EXPECT_EQ(message.find("name=\"a110000.txt\""), std::string::npos);
}

// Writes into folder an archive whose deflated members are damaged part way, as bytes overwritten
// in a copy leave them: each stream is whole up to a point, then starts a block of the reserved
// type; the headers state the whole content. The damaged e-mail is whole before the damage (only
// the padding after its text is lost); the whole e-mail names the damaged attachment. Entries:
// the folder, the attachment, the whole e-mail, the damaged e-mail. Returns the archive's path,
// empty when it was not written.
static std::string WriteDamagedStreamArchive(const CScratchFolder& folder) {
    const char* const script = R"(import sys, zlib
sys.path.insert(0, sys.argv[2])
from olmgen import OlmWriter
def damaged(data, whole):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(data[:whole]) + packer.flush(zlib.Z_FULL_FLUSH) + b'\xff' * 64
url = b'Local/Inbox/com.microsoft.__Attachments/damaged.bin'
attachment = bytes(range(256)) * 40
mail = b'<emails><email><OPFMessageCopySubject>Damaged</OPFMessageCopySubject></email></emails>'
padded = mail + b' ' * 4000
w = OlmWriter(sys.argv[1])
w.folder('Local/Inbox/')
data = damaged(attachment, 5000)
w.add(url, attachment, method='deflate', header_compressed=len(data), data_override=data)
w.add('Local/Inbox/whole.xml', b'<emails><email><OPFMessageCopySubject>Whole'
      b'</OPFMessageCopySubject><OPFMessageCopyAttachmentList><messageAttachment '
      b'OPFAttachmentName="damaged.bin" OPFAttachmentURL="' + url + b'"/>'
      b'</OPFMessageCopyAttachmentList></email></emails>', method='deflate')
data = damaged(padded, len(mail))
w.add('Local/Inbox/damaged.xml', padded, method='deflate', header_compressed=len(data),
      data_override=data)
w.close()
)";
    std::ofstream(folder.File("damaged.py")) << script;
    const std::string archive = folder.File("damaged.olm");
    const std::string command =
        "python3 '" + folder.File("damaged.py") + "' '" + archive + "' '" QOLM_TOOLS_DIR "'";
    return std::system(command.c_str()) == 0 ? archive : std::string();
}

// An item file whose deflated stream is damaged is passed over by the listing and cannot be
// shown, as a damaged stored one: what came before the damage is not taken for the whole file.
TEST_F(PreviewItemThreadTest, AnItemFileWhoseStreamIsDamagedIsPassedOverAndCannotBeShown) {
    CScratchFolder folder;
    m_archive = WriteDamagedStreamArchive(folder);
    ASSERT_FALSE(m_archive.empty());
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);

    std::vector<OlmRowRecord*> records;
    CRecordingListingSink listingSink;
    CFolderListing listing(m_reader, m_pCurrentMail, records, listingSink, [] { return true; });
    EXPECT_EQ(listing.ListFolderItems(u"Inbox", 0), 1u);
    EXPECT_EQ(listingSink.Records(), (std::vector<std::string>{"2 3 0"}));
    FreeRowRecords(records);

    EXPECT_EQ(Preview(3, 0), 0);
    EXPECT_EQ(m_sink.events.back(), "box Exception Thrown");
    EXPECT_TRUE(m_strMessage.empty());
    EXPECT_EQ(m_reader.m_Document.RootElement(), nullptr);
}

// An attachment whose deflated stream is damaged is listed without its content and logged, as one
// cut short is: the zeros after the damage are not passed off as its content.
TEST_F(PreviewItemThreadTest, AnAttachmentWhoseStreamIsDamagedIsListedWithoutItsContentAndLogged) {
    CScratchFolder folder;
    m_archive = WriteDamagedStreamArchive(folder);
    ASSERT_FALSE(m_archive.empty());
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);

    EXPECT_EQ(Preview(2, 0), 1);
    EXPECT_EQ(m_sink.attachments, (std::vector<std::string>{"damaged.bin"}));
    ASSERT_FALSE(m_strMessage.empty());
    EXPECT_EQ(m_sink.events.back(), "page " + m_strMessage);
    EXPECT_EQ(m_strUnread, (std::vector<std::string>{
                               "Attachment \"damaged.bin\" not read: its member "
                               "Local/Inbox/com.microsoft.__Attachments/damaged.bin is cut short "
                               "or damaged; the preview lists it without its content."}));
}

// An item file past the reader's limit cannot be shown, like one that cannot be read; one at the
// limit is shown.
TEST_F(PreviewItemThreadTest, AnItemFilePastTheLimitCannotBeShown) {
    const std::string atLimit = "<emails><email><OPFMessageCopySubject>" + std::string(100, 'a') +
                                "</OPFMessageCopySubject></email></emails>";
    CScratchFolder folder;
    m_archive = folder.File("a.olm");
    ASSERT_TRUE(WriteArchive(m_archive,
                             {{"F/", ""}, {"F/past.xml", atLimit + " "}, {"F/at.xml", atLimit}}));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    m_reader.m_ZipReader.m_nMaxItemFileSize = atLimit.size();

    EXPECT_EQ(Preview(1, 0), 0);
    EXPECT_EQ(m_sink.events.back(), "box " + Utf16ToUtf8(qolm::kMsgPreviewFailed));
    EXPECT_TRUE(m_strMessage.empty());
    EXPECT_TRUE(FilesIn(WorkingFolder()).empty());

    m_sink = CPreviewEventSink();
    EXPECT_EQ(Preview(2, 0), 1);
    ASSERT_FALSE(m_strMessage.empty());
    EXPECT_EQ(m_sink.events.back(), "page " + m_strMessage);
}

// An item file whose header claims gigabytes, past the parse's 32-bit length and past 32 bits, is
// refused by the item files' limit before a byte of it is read (its data would lie beyond the end
// of the file, which says no more than "Exception Thrown"), read whole or as one element: it
// cannot be shown, and the log says it is too large.
TEST_F(PreviewItemThreadTest, AnItemFileClaimingGigabytesIsToldTooLargeWithoutBeingRead) {
    CScratchFolder folder;
    m_archive = folder.File("a.olm");
    ASSERT_TRUE(WriteArchive(m_archive, {{"F/", ""},
                                         {"F/mail.xml", "<emails><email/></emails>"},
                                         {"F/Contacts.xml", "<contacts><contact/></contacts>"}}));
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    XmlElementPlace place;
    place.Length = 9; // "<contact/>" less its last byte: never reached
    const struct {
        std::uint64_t entry;
        RowKind kind;
        XmlElementPlace place;
        const char* member;
    } items[] = {{1, RowKindMail, XmlElementPlace(), "F/mail.xml"},
                 {2, RowKindContact, place, "F/Contacts.xml"}};
    const std::uint64_t claims[] = {kMaxItemFileSize + 1, 1ull << 31, 1ull << 32, 5ull << 30};
    for (const std::uint64_t claim : claims) {
        for (const auto& item : items) {
            SCOPED_TRACE(std::string(item.member) + " claiming " + std::to_string(claim));
            OlmArchiveEntry& entry = m_reader.m_ZipReader.m_Entries[item.entry];
            entry.DataOffset = 1ull << 40;
            entry.CompressedSize = claim;
            entry.UncompressedSize = claim;
            m_sink = CPreviewEventSink();
            EXPECT_EQ(Preview(item.entry, 1, item.kind, item.place), 0);
            EXPECT_EQ(m_sink.events.back(), "box " + Utf16ToUtf8(qolm::kMsgPreviewFailed));
            EXPECT_EQ(m_strFailure, std::string("Item not shown: its file ") + item.member +
                                        " is larger than 64 MB, too large to be read.");
        }
    }
}

// A message longer than the viewer reads is not written: an e-mail of 24 MB of "=" (73 MB in
// quoted-printable, from a 24 KB archive) leaves no message file and says that it cannot be shown
// and why.
TEST_F(PreviewItemThreadTest, AMessageLongerThanTheViewerReadsIsNotWritten) {
    CScratchFolder folder;
    m_archive = folder.File("body.olm");
    const std::string command = "python3 '" QOLM_TOOLS_DIR "/mime_fixtures.py' big-body '" +
                                m_archive + "' --size 24000000 --char =";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)), OlmScanOutcome::Completed);
    ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 2u);

    EXPECT_EQ(Preview(1, 0), 0);
    EXPECT_EQ(m_sink.events.back(), "box " + Utf16ToUtf8(qolm::kMsgMessageTooLong));
    EXPECT_TRUE(m_strMessage.empty());
    EXPECT_TRUE(FilesIn(WorkingFolder()).empty());
}

// Texts far longer than the viewer can show reach it cut: each header text and list value one
// line of kShownLineLength characters and a mark, a text view's text its beginning and a line
// that says how much is left out. The message file keeps the whole header.
class PreviewLongTextTest : public PreviewItemThreadTest {
  protected:
    void SetUp() override {
        std::string crowd;
        for (int i = 0; i < 5000; ++i) {
            const std::string n = std::to_string(i);
            crowd += "<emailAddress OPFContactEmailAddressName=\"Person " + n +
                     "\" OPFContactEmailAddressAddress=\"person" + n + "@crowd.test\"/>";
        }
        // The reader takes a raw line end in a text for a blank; a character reference stays one.
        m_strLongText = std::string(600000, 'n') + "&#10;second line";
        m_archive = m_folder.File("long.olm");
        ASSERT_TRUE(WriteArchive(
            m_archive,
            {{"F/", ""},
             {"F/mail.xml", "<emails><email><OPFMessageCopyToAddresses>" + crowd +
                                "</OPFMessageCopyToAddresses><OPFMessageCopySubject>" +
                                std::string(300000, 's') +
                                "</OPFMessageCopySubject></email></emails>"},
             {"A/Contacts.xml",
              "<contacts><contact><OPFContactCopyBusinessCompany>" + std::string(300000, 'c') +
                  "</OPFContactCopyBusinessCompany><OPFContactCopyNotesPlain>" + m_strLongText +
                  "</OPFContactCopyNotesPlain></contact></contacts>"},
             {"A/Groups.xml", "<groups><group><OPFGroupCopyMemberList>"
                              "<emailAddress OPFContactEmailAddressName=\"" +
                                  std::string(300000, 'm') +
                                  "\" OPFContactEmailAddressAddress=\"a@b.test\"/>" + crowd +
                                  "</OPFGroupCopyMemberList></group></groups>"},
             {"N/Notes.xml", "<notes><note><OPFNoteCopyNonHTMLText>" + m_strLongText +
                                 "</OPFNoteCopyNonHTMLText></note></notes>"}}));
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_archive)),
                  OlmScanOutcome::Completed);
    }
    // What the preview of the e-mail's row, whose cells hold the e-mail's whole texts, sends.
    int PreviewMailRow() {
        PreviewRequest request;
        request.HasRow = true;
        for (int i = 0; i < 5000; ++i)
            request.To += u"Person " + Utf8ToUtf16(std::to_string(i)) + u"<person" +
                          Utf8ToUtf16(std::to_string(i)) + u"@crowd.test>,";
        request.From = u"from";
        request.Subject = std::u16string(300000, u's');
        request.DateTime = u"date";
        request.Record.EntryIndex = 1;
        CItemPreview preview(m_reader, m_pCurrentMail, m_sink, Utf8ToUtf16(m_archive), TempPath());
        const int result = preview.Run(request);
        m_strMessage = Utf16ToUtf8(preview.MessagePath());
        return result;
    }
    static std::string Line(char letter) {
        return std::string(kShownLineLength, letter) + "\xE2\x80\xA6";
    }
    // The text view's text of m_strLongText: its first line cut, its second line shown.
    std::string ShownLongText() const {
        return std::string(kShownTextLineLength, 'n') + "\xE2\x80\xA6\nsecond line\n" +
               Utf16ToUtf8(ShownTextLeftOutLine(600000 - kShownTextLineLength));
    }

    CScratchFolder m_folder;
    std::string m_strLongText;
};

TEST_F(PreviewLongTextTest, EmailHeaderTextsAreCutToOneLine) {
    EXPECT_EQ(PreviewMailRow(), 1);
    ASSERT_GE(m_sink.events.size(), 3u);
    const std::string to = "Person 0<person0@crowd.test>,Person 1<person1@crowd.test>,";
    const std::string& header = m_sink.events[2];
    ASSERT_EQ(header.substr(0, 7 + to.size()), "header " + to);
    EXPECT_EQ(header.substr(header.find('|')), "|from|" + Line('s') + "|date");
    EXPECT_EQ(header.find('|'), 7 + kShownLineLength + 3); // the mark is three UTF-8 bytes
    // The message file holds the whole To.
    ASSERT_FALSE(m_strMessage.empty());
    std::ifstream file(m_strMessage, std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(message.find("person4999@crowd.test"), std::string::npos);
}

TEST_F(PreviewLongTextTest, ContactValuesAndNotesAreCut) {
    EXPECT_EQ(Preview(2, 1, RowKindContact), 1);
    ASSERT_EQ(m_sink.details.size(), 66u);
    EXPECT_EQ(m_sink.details[1], "Company=" + Line('c'));
    EXPECT_EQ(m_sink.details[7], "Note=" + Line('n'));
    EXPECT_EQ(m_sink.text, ShownLongText());
}

TEST_F(PreviewLongTextTest, GroupMembersAreAllListedWithCutNames) {
    EXPECT_EQ(Preview(3, 1, RowKindGroup), 1);
    ASSERT_EQ(m_sink.details.size(), 5001u);
    EXPECT_EQ(m_sink.details[0], Line('m') + "=,a@b.test");
    EXPECT_EQ(m_sink.details[5000], "Person 4999=,person4999@crowd.test");
}

TEST_F(PreviewLongTextTest, NoteTextShowsItsBeginningAndWhatIsLeftOut) {
    EXPECT_EQ(Preview(4, 1, RowKindNote), 1);
    EXPECT_EQ(m_sink.text, ShownLongText());
}

TEST(PreviewPagesTest, BlankPageIsAnEmptyUtf16Page) {
    CScratchFolder temp;
    const std::string path = Utf16ToUtf8(CreateBlankPreviewPage(Utf8ToUtf16(temp.Path())).Path());
    EXPECT_TRUE(EndsWith(path, ".html"));
    EXPECT_NE(path.find("/TessarinOLMTOPSTTmpv2/Tmp"), std::string::npos);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(bytes.size(), 110u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    // Its placeholder is gone.
    const std::string folder = path.substr(0, path.rfind('/'));
    EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST(PreviewPagesTest, WorkingFileNamesAreNew) {
    CScratchFolder temp;
    const std::u16string base = Utf8ToUtf16(temp.Path());
    const std::u16string first = qolm::CreateWorkingFile(base, u".mht").Path();
    const std::u16string second = qolm::CreateWorkingFile(base, u".mht").Path();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // Their placeholders are gone.
    EXPECT_EQ(FilesIn(Utf16ToUtf8(qolm::GetTempFolderPath(base))).size(), 2u);
    EXPECT_FALSE(qolm::CreateWorkingFile(u"/nonexistent-folder-qolm/", u".mht"));
}

} // namespace
