// The item reader: the one object of the archive reader that the rest of the program holds. It owns
// the archive (m_ZipReader with its entry list), the parsed XML document of the item file being
// read, and the scratch records that one item at a time passes through.
//
// Calling order for one item file: m_ZipReader.ReadItem -> ParseBuffer (takes the content) ->
// walk m_Document / Read*Item into the scratch records -> use them -> Free*Record -> ClearDocument
// (also after a failed parse: a parse adds to what the document holds).
//
// Not locked: one job at a time uses the reader.
#pragma once

#include "olm/OlmRecords.h"
#include "olm/OlmXmlBuffer.h"
#include "olm/OlmZipReader.h"
#include "platform/DateTime.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most members one contact group's list keeps. Real groups hold up to a few thousand members
// (a group of 5,000 is kept whole); a groups file of 64 MB can name millions, each of which would
// cost a member record here and a row in the preview. The members after them are only counted
// (m_nGroupMembersLeftOut).
constexpr std::size_t kMaxGroupMembers = 10000;

// The most attachments one e-mail's or note's list keeps; those after them are left out. Real
// e-mails carry a few dozen; an item file of 64 MB can name millions, each of which would cost a
// record here, a part of the preview's message and a name in its list.
constexpr std::size_t kMaxMailAttachments = 10000;

// The parse takes an item file's length in 32 bits: the item files' limit, which the reader holds
// every item file to before it reads a byte, keeps each one within.
static_assert(kMaxItemFileSize <= std::uint64_t(INT32_MAX));

class COlmItemReader {
  public:
    COlmItemReader();
    ~COlmItemReader();
    COlmItemReader(const COlmItemReader&) = delete;
    COlmItemReader& operator=(const COlmItemReader&) = delete;

    // ---- the document ----

    // Parses a buffer from m_ZipReader.ReadItem (length: the low 32 bits of the entry's
    // UncompressedSize) into m_Document and releases it. True when the parse succeeded; false when
    // it failed, the nesting was too deep (kMaxXmlElementDepth) or anything was thrown. The
    // document should be empty before the call.
    bool ParseBuffer(char* buffer, std::int32_t length);
    // Reads one child element of an item file's root again on its own: the member's content is
    // followed in pieces up to the end of the element at place (a place ParseBuffer gave for
    // it), and the element alone is parsed into m_Document as the one child of a root. So a
    // click on one contact among tens of thousands builds that contact's nodes, not the whole
    // file's. The parse has the node bound of the whole file. True when it succeeded; false when
    // the member could not be read, no longer holds the element there, the parse failed or
    // anything was thrown. read, when given, receives how the member's read went (Read also when
    // the parse then failed; left as it was when the place cannot be read at all). The document
    // should be empty before the call.
    bool ParseElement(const OlmArchiveEntry& entry, const XmlElementPlace& place,
                      OlmMemberRead* read = nullptr);
    // Deletes every node of m_Document and empties m_ElementPlaces; attachment names and types
    // borrowed from the document become invalid. Always 1.
    std::int32_t ClearDocument();
    // Whether the message writer encodes header values and attachment names as encoded words.
    // Stores value; returns it.
    std::int32_t SetEncodeHeaders(std::int32_t value);

    // ---- conversions ----

    // A NUL-terminated byte string (not null) to UTF-16: decoded as UTF-8, or through the ANSI
    // code page when UTF-8 decoding would not give fewer units than bytes (plain ASCII, or bytes
    // that do not form UTF-8 sequences).
    static std::u16string Utf8ToCString(const char* text);
    // The date and time of an item text of the form date, capital T, time (2011-03-04T08:15:00),
    // with the clock values as written (no zone shift). Empty when there is no T or the text
    // cannot be read as a date: the record's field then stays unset rather than showing a made-up
    // time.
    static std::optional<FILETIME> ParseOlmDate(std::u16string text);

    // ---- mapping (OlmMailMapping.cpp, OlmContactMapping.cpp) ----

    // Zero-fills m_MailRecord and maps every element below the document's root element into it.
    // Never null.
    OlmMailRecord* ReadMailItem();
    // Maps the children of one note element (a child of the root of "Notes.xml") into
    // m_MailRecord, which the caller has zero-filled. Always 1.
    int ReadNoteItem(const TiXmlElement* note);
    // Maps parent's child elements into m_MailRecord, descending into elements of other names.
    // Always 1.
    int ReadMailElements(const TiXmlElement* parent);
    // Maps one contact element (a child of the root of "Contacts.xml") into m_ContactRecord, which
    // the caller has zero-filled, descending into elements of other names. Always 1.
    int ReadContactItem(const TiXmlElement* contact);
    // Maps one group element (a child of the root of "Groups.xml") into m_ContactRecord, which the
    // caller has zero-filled, and refills m_GroupMembers from its member list: its first
    // kMaxGroupMembers members, the number of the others in m_nGroupMembersLeftOut. Always 1.
    int ReadGroupItem(const TiXmlElement* group);

    // ---- releasing (null records allowed) ----

    // Releases every text and date the record owns and the URL of each attachment, sets them to
    // null, empties m_Attachments. Numbers and lengths keep their values. 1; 0 when releasing
    // threw.
    int FreeMailRecord(OlmMailRecord* record);
    // Releases every text and date the record owns, sets them to null, empties m_GroupMembers
    // (and zeroes m_nGroupMembersLeftOut). 1; 0 when releasing threw.
    int FreeContactRecord(OlmContactRecord* record);

    // ---- message writer (defined in mime/) ----
    // BEGIN MIME WRITER OPERATIONS: WriteMailAsMime and its helpers are declared here by the
    // message writer's owner.

    // Composes the e-mail as a multipart message (headers, one HTML or plain-text body part, one
    // base64 part per attachment) and writes it to path, or in mbox mode appends it to mboxFile.
    // Attachment members are looked up in m_ZipReader.m_Entries from searchStart down to 0 (the
    // e-mail's own entry index less one); their content is kept within the message's attachment
    // budget (mime/OlmMailMimeWriter.h). 1 when composed (also when path cannot be created or
    // the message is longer than kMimeMaxMessageFileSize: nothing is written then), 0 for a null
    // record. An attachment whose member cannot be read (its data runs past the end of the file,
    // its deflated data is damaged, its sizes cannot be true, or the read fails) is listed
    // without its content. Exceptions of
    // writing pass; a text too long to be stored whole throws CMemoryException before anything is
    // written.
    int WriteMailAsMime(OlmMailRecord* record, const std::u16string& path,
                        std::uint64_t searchStart, const std::u16string& olmPath,
                        bool mboxMode = false, CFile* mboxFile = nullptr);
    // "From - <local date>" CR LF and the message, appended to an open mbox file. 1.
    static int WriteMboxMessage(CFile& file, const char* message, std::uint64_t length);
    // Base64 of input without line breaks into a new zero-filled NUL-terminated buffer (new[];
    // the caller delete[]s *output). The text's length.
    static int Base64Encode(char** output, const unsigned char* input, int length);
    // text read in codePage, as UTF-8 in a new zero-filled buffer (new[]; the caller delete[]s
    // it); null when the conversion fails.
    static char* ConvertToUtf8(unsigned codePage, const char* text, char* scratch = nullptr);
    static std::u16string CodePageToCString(unsigned codePage, const char* text);
    // A UTC FILETIME as seconds since 1970 (the instant whose local clock the Date header
    // shows); -1 when the instant cannot be represented.
    static std::int64_t FileTimeToCTime(FILETIME utc);

    // END MIME WRITER OPERATIONS

    // ---- state, in construction order ----

    std::int32_t m_bEncodeHeaders;
    // The attachments of the e-mail last read, in document order.
    std::vector<OlmAttachmentRecord> m_Attachments;
    // The members of the contact group last read, in document order.
    std::vector<OlmGroupMember> m_GroupMembers;
    // The members of that group's list after the first kMaxGroupMembers, which it does not keep.
    std::uint64_t m_nGroupMembersLeftOut = 0;
    COlmZipReader m_ZipReader;
    TiXmlDocument m_Document;
    // Where each child element of m_Document's root lies in the item file's text, in document
    // order, as the last ParseBuffer found them (the first kMaxXmlElementPlaces); empty when they
    // are not known (the parse failed, or its elements do not match them one for one).
    std::vector<XmlElementPlace> m_ElementPlaces;
    // The length of the text the last parse read: the whole item file for ParseBuffer, the
    // element with its root for ParseElement.
    std::size_t m_nLastParseLength = 0;
    // Scratch records: zero-filled before each item, released after it.
    OlmMailRecord m_MailRecord;
    OlmAttachmentRecord m_ScratchAttachment;
    OlmContactRecord m_ContactRecord;
    OlmGroupMember m_ScratchMember;
};
