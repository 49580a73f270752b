// E-mails and notes: the item XML vocabulary of an e-mail file and of a "Notes.xml" note element,
// mapped into OlmMailRecord and the reader's attachment vector.
#include "olm/OlmItemReader.h"
#include "olm/OlmItemValues.h"

#include <cstdlib>
#include <cstring>

using namespace olm_item;

namespace {

// Selects which conversion ApplyMailElement applies to a table row's element.
enum class MailValue {
    AttachmentList,
    Text,
    TextWithLength,
    Number,
    Date,
    AddressList,
    CategoryList
};

// One mapping row: an element name and the member pointers its kind uses; the others stay null.
struct MailElement {
    const char* name;
    MailValue value;
    char* OlmMailRecord::*text;
    std::uint64_t OlmMailRecord::*length;
    std::int32_t OlmMailRecord::*number;
    FILETIME* OlmMailRecord::*date;
};

// Each builder fills only the member pointer its kind reads, so a row cannot point the switch at a
// field of the wrong type.
constexpr MailElement Text(const char* name, char* OlmMailRecord::*field) {
    return {name, MailValue::Text, field, nullptr, nullptr, nullptr};
}
constexpr MailElement TextWithLength(const char* name, char* OlmMailRecord::*field,
                                     std::uint64_t OlmMailRecord::*length) {
    return {name, MailValue::TextWithLength, field, length, nullptr, nullptr};
}
constexpr MailElement Number(const char* name, std::int32_t OlmMailRecord::*field) {
    return {name, MailValue::Number, nullptr, nullptr, field, nullptr};
}
constexpr MailElement Date(const char* name, FILETIME* OlmMailRecord::*field) {
    return {name, MailValue::Date, nullptr, nullptr, nullptr, field};
}
// List rows keep the kind they are given, so one builder serves both address lists and category
// lists.
constexpr MailElement List(const char* name, MailValue value, char* OlmMailRecord::*field) {
    return {name, value, field, nullptr, nullptr, nullptr};
}

// E-mail elements in the order their names are tested; every other element is descended into.
constexpr MailElement kMailElements[] = {
    {"OPFMessageCopyAttachmentList", MailValue::AttachmentList, nullptr, nullptr, nullptr, nullptr},
    TextWithLength("OPFMessageCopyBody", &OlmMailRecord::PlainBody,
                   &OlmMailRecord::PlainBodyLength),
    TextWithLength("OPFMessageCopyHTMLBody", &OlmMailRecord::HtmlBody,
                   &OlmMailRecord::HtmlBodyLength),
    Number("OPFMessageCopyGetFlagStatus", &OlmMailRecord::FlagStatus),
    List("OPFMessageCopyCategoryList", MailValue::CategoryList, &OlmMailRecord::Categories),
    List("OPFMessageCopyFromAddresses", MailValue::AddressList, &OlmMailRecord::FromAddresses),
    List("OPFMessageCopyBCCAddresses", MailValue::AddressList, &OlmMailRecord::BCCAddresses),
    List("OPFMessageCopyCCAddresses", MailValue::AddressList, &OlmMailRecord::CCAddresses),
    List("OPFMessageCopyToAddresses", MailValue::AddressList, &OlmMailRecord::ToAddresses),
    Text("OPFMessageCopyMessageID", &OlmMailRecord::MessageID),
    Text("OPFMessageCopySubject", &OlmMailRecord::Subject),
    Text("OPFMessageCopyThreadTopic", &OlmMailRecord::ThreadTopic),
    Number("OPFMessageGetPriority", &OlmMailRecord::Priority),
    Date("OPFMessageCopyModDate", &OlmMailRecord::ModDate),
    Date("OPFMessageCopyReceivedTime", &OlmMailRecord::ReceivedTime),
    Date("OPFMessageCopySentTime", &OlmMailRecord::SentTime),
    Date("OPFMessageCopyReminderDateTime", &OlmMailRecord::ReminderDateTime),
    Text("OPFMessageCopyInReplyTo", &OlmMailRecord::InReplyTo),
    Number("OPFMessageGetIsRead", &OlmMailRecord::IsRead),
};

// Note elements; every other element is skipped without descending.
constexpr MailElement kNoteElements[] = {
    Date("OPFNoteCopyCreationDate", &OlmMailRecord::CreationDate),
    Date("OPFNoteCopyModDate", &OlmMailRecord::ModDate),
    TextWithLength("OPFNoteCopyNonHTMLText", &OlmMailRecord::PlainBody,
                   &OlmMailRecord::PlainBodyLength),
    TextWithLength("OPFNoteCopyText", &OlmMailRecord::HtmlBody, &OlmMailRecord::HtmlBodyLength),
    Text("OPFNoteCopyTitle", &OlmMailRecord::Subject),
};

// Applies one named element's conversion to the reader's mail record.
void ApplyMailElement(COlmItemReader& reader, const MailElement& entry,
                      const TiXmlElement* element) {
    OlmMailRecord& record = reader.m_MailRecord;
    switch (entry.value) {
    case MailValue::AttachmentList:
        // A second list in the same e-mail replaces the first; its URLs would otherwise be lost.
        for (OlmAttachmentRecord& earlier : reader.m_Attachments)
            std::free(earlier.URL);
        reader.m_Attachments.clear();
        // Children past kMaxMailAttachments are neither read nor counted, because the loop stops
        // at the cap.
        for (const TiXmlElement* child = element->FirstChildElement();
             child && reader.m_Attachments.size() < kMaxMailAttachments;
             child = child->NextSiblingElement()) {
            OlmAttachmentRecord& scratch = reader.m_ScratchAttachment;
            // The scratch is zeroed for each child, so an attachment without an OPFAttachmentURL
            // gets a null URL rather than the previous attachment's. ContentID, ContentType and
            // Name are the document's own attribute pointers and are valid only until
            // ClearDocument.
            std::memset(&scratch, 0, sizeof scratch);
            scratch.ContentID = child->Attribute("OPFAttachmentContentID");
            scratch.ContentType = child->Attribute("OPFAttachmentContentType");
            scratch.Name = child->Attribute("OPFAttachmentName");
            if (const char* url = child->Attribute("OPFAttachmentURL"))
                StoreAnsiRoundTrip(url, &scratch.URL);
            try {
                // push_back copies the scratch, so the vector element and the scratch then hold
                // the same URL; FreeMailRecord frees the vector's copy.
                reader.m_Attachments.push_back(scratch);
            } catch (...) {
                std::free(scratch.URL); // not kept, so nobody else would release it
                scratch.URL = nullptr;
            }
        }
        // Attachments is set only here, so an e-mail without an attachment list keeps the null
        // from ReadMailItem's zero-fill.
        record.Attachments = &reader.m_Attachments;
        break;
    case MailValue::Text:
        CopyElementText(element, &(record.*entry.text));
        break;
    case MailValue::TextWithLength:
        // The text and its length change only when the element has text; otherwise the length
        // keeps the record's zero.
        CopyElementText(element, &(record.*entry.text), &(record.*entry.length));
        break;
    case MailValue::Number:
        CopyElementNumber(element, &(record.*entry.number));
        break;
    case MailValue::Date:
        CopyElementDate(element, &(record.*entry.date));
        break;
    case MailValue::AddressList:
        StoreAddressList(element, &(record.*entry.text));
        break;
    case MailValue::CategoryList:
        StoreCategoryList(element, &(record.*entry.text));
        break;
    }
}

} // namespace

OlmMailRecord* COlmItemReader::ReadMailItem() {
    // The document's first child element is its root; a document without one leaves the record
    // zero-filled.
    const TiXmlElement* root = m_Document.FirstChildElement();
    // Zero-filling drops the pointers without freeing them, so FreeMailRecord must have released
    // the previous e-mail before this call.
    std::memset(&m_MailRecord, 0, sizeof m_MailRecord);
    if (root)
        ReadMailElements(root);
    return &m_MailRecord;
}

int COlmItemReader::ReadMailElements(const TiXmlElement* parent) {
    // Recursion depth is bounded by the document's nesting, which the parse limits to
    // kMaxXmlElementDepth.
    for (const TiXmlElement* element = parent->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // The first row whose name matches wins. A matched element is not descended into, so its
        // children, such as the entries of an address list, are not matched again. Unmatched
        // elements are searched recursively, so OPFMessageCopySubject is still mapped when it sits
        // under some other wrapper element.
        if (const MailElement* entry = FindElementRow(kMailElements, element->Value()))
            ApplyMailElement(*this, *entry, element);
        else
            ReadMailElements(element);
    }
    return 1;
}

int COlmItemReader::ReadNoteItem(const TiXmlElement* note) {
    for (const TiXmlElement* element = note->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // Unlike the e-mail walk, unmatched children and everything below them are ignored: only
        // the note's direct children are mapped.
        if (const MailElement* entry = FindElementRow(kNoteElements, element->Value()))
            ApplyMailElement(*this, *entry, element);
    }
    return 1;
}
