// What the preview pane shows of a message file: the web view cannot render our multipart
// message files itself, so the file is parsed with the MIME library and the viewer shows its text
// part as a page, with the parts that the page refers to by "cid:" taken from the message.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct CViewerMessagePage {
    struct Resource {
        std::string contentType; // e.g. "image/png"; may be empty
        std::string data;        // decoded bytes
    };
    using ResourceMap = std::map<std::string, Resource>;

    std::string body;    // the shown part's decoded bytes
    std::string charset; // its charset parameter, lower case; empty when it names none
    bool isHtml = false; // text/html; otherwise plain text to be shown as such
    // Parts with a Content-ID, by the identifier without its angle brackets.
    ResourceMap resources;
};

// Limits against hostile message files: the viewer never reads more than this.
constexpr std::size_t kViewerMaxMessageFileSize = 64u * 1024u * 1024u;

// Parses a message; false when it cannot be parsed. A message without a text part gives an empty
// plain-text body.
bool ParseViewerMessagePage(const char* data, std::size_t length, CViewerMessagePage& page);
// Reads and parses a message file; false when it cannot be read, is too large or cannot be parsed.
bool LoadViewerMessagePage(const std::string& path, CViewerMessagePage& page);
// The same through a file already open for reading, which stays open.
bool LoadViewerMessagePage(int fd, CViewerMessagePage& page);

// What of a message's HTML text the viewer keeps in front of the head it puts before all of the
// message's markup. A doctype sets the rendering mode only when the HTML parser has met nothing
// but blanks and comments before it, and the parser takes an XML declaration or another
// processing instruction ("<?...>") for a comment too: generated mail often begins with
// "<?xml ...?>" and then an XHTML doctype. The text [begin, end) is such a run ending with the
// doctype, cut exactly where the parser cuts its comments, so that nothing of it can be read as
// markup; when the text does not begin so, it is empty (end == begin). begin skips a byte-order
// mark and blanks, which the page has no use for.
struct CViewerPagePrologue {
    std::size_t begin = 0;
    std::size_t end = 0;
};
CViewerPagePrologue FindViewerPagePrologue(std::wstring_view html);

// The "cid:" references of a message's HTML, where the page reads an address: in the attribute
// values of its tags and in the CSS of its <style> elements, at the start of the value or of a
// word ("acid:" is none), the scheme in any case. Each is found as [begin, end) of html: the
// scheme and the identifier after it, which ends at a quote, a blank, a ')' or a '>'. Text,
// comments and the text of scripts, titles and text areas hold none. One pass over html.
using PartReferenceFound = std::function<void(std::size_t begin, std::size_t end)>;
void FindPartReferences(std::wstring_view html, const PartReferenceFound& found);
