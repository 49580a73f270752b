#include "app/PreviewItemThread.h"

#include "app/ContactDetails.h"
#include "app/FolderListing.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/MessagePageBuilder.h"
#include "app/ReadOutcomeTexts.h"
#include "app/ShownText.h"
#include "app/Utf16LeBytes.h"
#include "app/WorkingFolder.h"
#include "mime/OlmMailMimeWriter.h"
#include "olm/OlmItemReader.h"
#include "olm/OlmMemberNameRules.h"
#include "platform/File.h"
#include "platform/FolderHandle.h"
#include "platform/Memory.h"
#include "platform/NativeName.h"
#include "platform/TextConv.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

// The message that says why an e-mail cannot be shown names the limit in words.
static_assert(kMimeMaxMessageFileSize == 64u << 20);
// So does the log line of an item file too large to be read.
static_assert(kMaxItemFileSize == 64u << 20);
// Every contact, group and note a folder lists has its place kept.
static_assert(kMaxXmlElementPlaces >= kMaxElementRowsPerFolder);

namespace {

const char16_t kContactPictureName[] = u"ContactPicture.jpg";

// The attachments' names, at most kShownAttachmentNames of them, then a line that says how many
// more there are. Each name goes whole: its icon follows its end.
void ListAttachmentNames(IPreviewSink& sink, const std::vector<OlmAttachmentRecord>* attachments) {
    if (attachments == nullptr)
        return;
    std::size_t shown = 0;
    std::size_t leftOut = 0;
    for (const OlmAttachmentRecord& attachment : *attachments) {
        if (attachment.Name == nullptr)
            continue;
        if (shown == kShownAttachmentNames) {
            ++leftOut;
            continue;
        }
        sink.AddAttachment(Utf8ToText(attachment.Name));
        ++shown;
    }
    if (leftOut > 0)
        sink.AddAttachment(AttachmentsLeftOutLine(leftOut));
}

// The unread attachments that get a log line each: a real e-mail carries a few dozen, while a
// hostile one can name a cut member thousands of times; those after these are counted in one line.
constexpr std::size_t kLoggedUnreadAttachments = 100;

// The log lines for the attachments whose members could not be read.
std::vector<std::u16string> UnreadAttachmentLog(const std::vector<OlmAttachmentRecord>& attachments,
                                                const std::vector<UnreadAttachment>& unread) {
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < unread.size() && i < kLoggedUnreadAttachments; ++i) {
        const OlmAttachmentRecord& attachment = attachments[unread[i].position];
        const std::u16string name = attachment.Name ? Utf8ToText(attachment.Name) : u"";
        std::u16string line =
            qolm::TellMemberRead(unread[i].outcome, qolm::MemberReadFor::Attachment,
                                 Utf8ToText(attachment.URL), name)
                .logLine;
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    if (unread.size() > kLoggedUnreadAttachments)
        lines.push_back(qolm::UnreadAttachmentsMoreLine(unread.size() - kLoggedUnreadAttachments));
    return lines;
}

} // namespace

qolm::CWorkingFile CreateBlankPreviewPage(const std::u16string& chosenTempPath) {
    qolm::CWorkingFile page = qolm::CreateWorkingFile(chosenTempPath, u".html");
    if (!page)
        return page;
    const std::string bytes = "\xFF\xFE" + qolm::Utf16LeBytes(Utf8ToUtf16(qolm::kEmptyPageHtml));
    const bool written = WriteAllTo(page.Fd(), bytes.data(), bytes.size());
    (void)written; // a page that could not be written leaves the browser on an empty file
    return page;
}

CItemPreview::CItemPreview(COlmItemReader& reader, OlmMailRecord*& currentMail, IPreviewSink& sink,
                           std::u16string olmPath, std::u16string chosenTempPath)
    : m_Reader(reader), m_pCurrentMail(currentMail), m_Sink(sink), m_strOlmPath(std::move(olmPath)),
      m_strTempPath(std::move(chosenTempPath)) {}

int CItemPreview::Run(const PreviewRequest& request) {
    m_strMessagePath.clear();
    m_strLeftOutLine.clear();
    m_strFailureLine.clear();
    m_UnreadAttachmentLines.clear();
    // The browser is emptied while the item is read; its page file is not needed afterwards.
    const qolm::CWorkingFile blank = CreateBlankPreviewPage(m_strTempPath);
    m_Sink.ShowViewerPage(blank);
    blank.Remove();
    m_Sink.SelectOutputTab(1);
    if (!request.HasRow)
        return 1;
    // The grid's cells hold the item's whole texts; the header band shows a line of each.
    m_Sink.SetHeaderTexts(ShownLine(request.To), ShownLine(request.From),
                          ShownLine(request.Subject), ShownLine(request.DateTime));

    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    const std::uint64_t index = request.Record.EntryIndex;
    if (index >= entries.size() || !IsItemFileName(entries[index].Name))
        return 1;
    const OlmArchiveEntry entry = entries[index];
    const ItemFileKind kind = ItemFileKindOfName(entry.Name);
    // A contact, group or note whose place the listing kept is read alone, as the one element
    // of its document; otherwise its file is read whole and the element found by its ordinal.
    const bool alone = kind != ItemFileKind::Mail && request.Record.Place.Length > 0;

    // Either read refuses an item file past the item files' limit before it reads a byte, and the
    // limit keeps the length within the parse's 32 bits. An element's place came from the listing,
    // which read its file within the limit, so the place is within it too.
    bool parsed = false;
    OlmMemberRead read;
    if (alone) {
        parsed = m_Reader.ParseElement(entry, request.Record.Place, &read);
    } else {
        read = m_Reader.m_ZipReader.ReadItem(entry);
        parsed = read.Whole() &&
                 m_Reader.ParseBuffer(read.content.release(), std::int32_t(entry.UncompressedSize));
    }
    if (!parsed) {
        const qolm::MemberReadWords words = qolm::TellMemberRead(
            read.outcome, qolm::MemberReadFor::Preview, DecodeWidenedUtf8(entry.Name));
        m_strFailureLine = words.logLine;
        // An item file that was read but does not parse cannot be shown either.
        m_Sink.ShowMessage(words.message ? words.message : qolm::kMsgPreviewFailed);
        m_Reader.ClearDocument();
        return 0;
    }

    std::u16string failure; // what the user is told when the item cannot be shown
    if (kind == ItemFileKind::Mail)
        failure = ShowMail(index);
    else if (!ShowElement(alone ? 1 : request.Record.Ordinal, int(kind)))
        failure = qolm::kMsgPreviewFailed;
    m_Reader.ClearDocument();
    if (!failure.empty()) {
        m_Sink.ShowMessage(failure);
        return 0;
    }
    return 1;
}

bool CItemPreview::ShowElement(std::int32_t ordinal, int kindValue) {
    const auto kind = static_cast<ItemFileKind>(kindValue);
    m_Sink.BeginItemText(kind != ItemFileKind::Notes);
    const TiXmlElement* root = m_Reader.m_Document.RootElement();
    std::int32_t count = 0;
    const TiXmlElement* item = nullptr;
    for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        if (++count == ordinal) {
            item = child;
            break;
        }
    }
    if (item == nullptr)
        return true; // nothing to show: the text view stays empty

    if (kind == ItemFileKind::Notes) {
        OlmMailRecord& note = m_Reader.m_MailRecord;
        std::memset(&note, 0, sizeof note);
        m_Reader.ReadNoteItem(item);
        m_Sink.SetItemText(ShownText(note.PlainBody ? note.PlainBody : note.HtmlBody));
        ListAttachmentNames(m_Sink, note.Attachments);
        m_Reader.FreeMailRecord(&note);
        return true;
    }

    OlmContactRecord& contact = m_Reader.m_ContactRecord;
    std::memset(&contact, 0, sizeof contact);
    const bool group = kind == ItemFileKind::Groups;
    const int read = group ? m_Reader.ReadGroupItem(item) : m_Reader.ReadContactItem(item);
    if (read == 1) {
        std::vector<ContactDetailRow> details;
        if (group)
            FillGroupMembers(contact, details);
        else
            FillContactDetails(contact, details);
        for (ContactDetailRow& row : details) {
            row.Name = ShownLine(row.Name);
            row.Value = ShownLine(row.Value);
        }
        m_Sink.AddDetails(details);
    }
    if (group && m_Reader.m_nGroupMembersLeftOut > 0) {
        m_strLeftOutLine = MembersLeftOutLine(Utf8ToText(contact.GroupDisplayName),
                                              m_Reader.m_nGroupMembersLeftOut);
    }
    m_Sink.SetItemText(ShownText(contact.Notes ? contact.Notes : contact.NotesPlain));
    if (!group && contact.AddPicture != nullptr)
        m_Sink.AddAttachment(kContactPictureName);
    m_Reader.FreeContactRecord(&contact);
    return true;
}

std::u16string CItemPreview::ShowMail(std::uint64_t entryIndex) {
    m_pCurrentMail = m_Reader.ReadMailItem();
    ListAttachmentNames(m_Sink, m_pCurrentMail->Attachments);
    // The message file is made here, new and ours alone, and the writer fills it through the
    // descriptor it was made with: its path passes through folders that another user may swap
    // once they were checked. A file that cannot be made (a temporary folder the user cannot
    // write to, say) is a message that cannot be shown, as is one whose writing failed.
    const qolm::CWorkingFile file = qolm::CreateWorkingFile(m_strTempPath, u".mht");
    MimeWriteOutcome written = MimeWriteOutcome::NotCreated;
    std::vector<UnreadAttachment> unread; // the attachments listed without their content
    try {
        CFile out;
        // The attachments' members are searched from the entry before the e-mail's downwards.
        if (file && out.Attach(DuplicateFd(file.Fd()).Release(), Utf16ToNativeName(file.Path())))
            written = WriteMailAsMimeToFile(m_Reader, m_pCurrentMail, out,
                                            entryIndex > 0 ? entryIndex - 1 : 0, m_strOlmPath,
                                            kMimeMaxAttachmentTotal, &unread);
    } catch (...) {
        // The writer says its own failures; memory can still run out before it begins (the
        // file's name). The message is not shown.
        written = MimeWriteOutcome::OutOfMemory;
    }
    // The attachments were read once the message was composed, also one too long to be written.
    const bool composed =
        written == MimeWriteOutcome::Written || written == MimeWriteOutcome::TooLong;
    if (composed && m_pCurrentMail->Attachments)
        m_UnreadAttachmentLines = UnreadAttachmentLog(*m_pCurrentMail->Attachments, unread);
    // The message file holds all that is shown: the record and the parsed item file are let go
    // before the page is made from it, which for a large message costs as much memory again.
    m_Reader.FreeMailRecord(m_pCurrentMail);
    m_Reader.ClearDocument();
    // The document's millions of small blocks go back to the allocator, which keeps them in this
    // thread's heap; given back to the system, they make room for the page.
    ReturnFreedMemoryToSystem();
    if (written == MimeWriteOutcome::Written) {
        m_strMessagePath = file.Path();
        m_Sink.ShowMessageView();
        m_Sink.ShowViewerPage(file);
        return std::u16string();
    }
    file.Remove();
    return qolm::TellMimeWrite(written);
}
