// The page the preview pane shows for a message file, built without a window: the message's text
// part decoded by its charset, plain text escaped, a content policy in a head ahead of all of the
// message's markup, and the "cid:" references to the message's parts replaced by the addresses of
// the program's own scheme ("quillmorn:"), from which the web view reads each part. Also the
// notice page shown in place of a message, the empty page and the reading of a local page.
//
// A page is kept as the UTF-8 bytes the web view takes: a page can be tens of megabytes, and
// converting it on the interface thread would hold it for a good part of a second. Any thread may
// build a page.
#pragma once

#include "app/ViewerMessagePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qolm {

struct CBuiltMessagePage {
    // A part the page refers to, served as it stands at MessagePartUrl(serial, its index).
    struct Part {
        std::string contentType; // a plain "type/subtype"
        std::string data;
    };
    std::string html;         // the page in UTF-8, or a notice page when the message cannot show
    std::vector<Part> parts;  // each part the page refers to, once
    std::uint64_t serial = 0; // names the page and its parts' addresses; unique per process
    bool shown = false;       // the message's own page (not the notice that it cannot be shown)
};

// The program's own address scheme: "quillmorn:page/SERIAL" is a message page,
// "quillmorn:part/SERIAL/INDEX" one of its parts.
inline constexpr char kMessagePageScheme[] = "quillmorn";
std::string MessagePageUrl(std::uint64_t serial);
std::string MessagePartUrl(std::uint64_t serial, std::size_t index);
// What an address of the scheme names: exactly the two forms above, each number unsigned decimal
// digits that fit 64 bits and nothing after them; false for any other address.
struct CMessagePageAddress {
    bool isPart = false;
    std::uint64_t serial = 0;
    std::uint64_t index = 0; // of a part
};
bool ReadMessagePageUrl(std::string_view url, CMessagePageAddress& address);

// Each page its own number, whatever thread makes it: its addresses are its alone.
std::uint64_t NextMessagePageSerial();

// A message's text decoded by its charset: a missing charset means UTF-8 when the bytes are
// well-formed UTF-8, else Windows-1252; text labelled UTF-8 (or US-ASCII) that is not is read as
// Windows-1252, and text that its charset cannot decode (or an unknown charset) as ISO-8859-1, so
// that the bytes show rather than nothing. Windows-1252 text with one of the five bytes that code
// page leaves undefined is read as ISO-8859-1 whole. Wide characters are code points.
std::wstring DecodeMessageText(std::string_view bytes, const std::string& charset);

// Replaces every "cid:" reference (the scheme in any case) to a part of the message where the
// HTML reads an address (FindPartReferences: attribute values and <style> CSS, never text) by
// the address the scheme serves that part at for the page `serial`. The identifier is read as a
// URL's: "%XX" escapes undone, the result UTF-8 (a reference that is not so names no part).
// `referred` receives the identifiers of the parts referred to, each once, in the order of their
// addresses' indexes: a part referred to a thousand times is one address and is held once.
std::wstring ReferToMessageParts(std::wstring_view html,
                                 const CViewerMessagePage::ResourceMap& parts, std::uint64_t serial,
                                 std::vector<std::string>& referred);

// The type a part is served with: its own when it is a plain "type/subtype" of the characters
// that registered names use, else "application/octet-stream".
std::string ServedPartType(const std::string& type);

// The page shown for a message (UTF-8): its decoded text, escaped when it is plain text, after a
// content policy that forbids scripts and every source but the message's own parts, in a head
// that comes before all of the message's markup (only a doctype and the comments before it stay
// in front). Its part references point at the page `serial`; `referred` as ReferToMessageParts.
std::string MessagePageHtml(const CViewerMessagePage& message, std::uint64_t serial,
                            std::vector<std::string>& referred);
// The same page with a serial of its own, taking over the message's text and the parts it refers
// to (each held once, by the page); the message keeps the rest.
CBuiltMessagePage BuildMessagePage(CViewerMessagePage& message);
// A page with a serial of its own that says `text` (escaped) in place of a message; not shown.
CBuiltMessagePage BuildNoticePage(std::u16string_view text);

// The page that empties the browser.
inline constexpr char kEmptyPageHtml[] = "<html><head><title></title></head><body></body></html>";

// Local pages larger than this are not shown.
inline constexpr std::size_t kMaxLocalPageSize = 16u * 1024u * 1024u;
// A local page's bytes decoded by their byte-order mark (UTF-16LE, UTF-16BE or UTF-8), as
// DecodeMessageText without a charset when they have none. Ill-formed UTF-16 gives an empty page.
std::wstring DecodeLocalPage(std::string_view bytes);
// Reads the local page at `path` (UTF-8 bytes) and decodes it; false when it is no regular file
// that can be read (a FIFO is refused at once) or is larger than kMaxLocalPageSize.
bool ReadLocalPage(const std::string& path, std::wstring& html);

// Text as UTF-8; a wide character that is no code point becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

} // namespace qolm
