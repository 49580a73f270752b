#include "app/ViewerMessagePage.h"

#include "mime/MimeBody.h"
#include "mime/OlmMailMimeWriter.h"
#include "platform/FolderHandle.h"
#include "platform/MappedFile.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <string_view>
#include <vector>

// The preview writes no message file longer than the viewer reads.
static_assert(kMimeMaxMessageFileSize == kViewerMaxMessageFileSize);

namespace {

// "text/html; charset=..." -> "text/html"
std::string MediaType(const CMimeHeader& part) {
    const char* value = part.GetContentType();
    if (value == nullptr) {
        return "text/plain"; // the default of RFC 2045
    }
    std::string type = value;
    return FoldAsciiCase(TrimBlanks(type.substr(0, type.find(';'))));
}

std::string ContentId(const CMimeHeader& part) {
    const char* value = part.GetFieldValue("Content-ID");
    if (value == nullptr) {
        return std::string();
    }
    std::string id = TrimBlanks(value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') {
        id = id.substr(1, id.size() - 2);
    }
    return id;
}

bool IsAttachment(const CMimeHeader& part) {
    const char* disposition = part.GetFieldValue("Content-Disposition");
    return disposition != nullptr &&
           FoldAsciiCase(std::string(disposition)).rfind("attachment", 0) == 0;
}

// Position just past the next CR LF at or after from; npos when there is none.
std::size_t AfterNextCrLf(std::string_view text, std::size_t from) {
    const std::size_t crlf = text.find("\r\n", from);
    return crlf == std::string_view::npos ? crlf : crlf + 2;
}

// Walks a message the way the MIME library splits it into parts, and decodes only the parts the
// page needs: the first HTML and the first plain-text part that are not attachments, and the
// parts with a Content-ID. A preview's message file carries every attachment base64-encoded;
// decoding a 25 MB attachment that the page never shows would cost more than writing the file.
class CPagePartPicker {
  public:
    explicit CPagePartPicker(CViewerMessagePage& page) : m_Page(page) {}

    // False when a part's content cannot be decoded for want of memory, or (at the top) when the
    // header cannot be read.
    bool Walk(const char* text, std::size_t length, int depth) {
        CMimeHeader header;
        const std::int64_t headerLength = header.Load(text, length);
        const std::string type = MediaType(header);
        if (headerLength <= 0) {
            // What a part keeps of a header it cannot read: the fields before the fault, and no
            // content.
            return depth == 0 ? false : Leaf(header, type, nullptr, 0);
        }
        const std::string_view all(text, length);
        const std::size_t contentStart = static_cast<std::size_t>(headerLength);
        const std::string boundary = header.GetBoundary();
        const bool split = header.GetMediaType() == MEDIA_MULTIPART && !boundary.empty() &&
                           depth < kMimeMaxNestingDepth;
        const std::string delimiter = "\r\n--" + boundary;
        std::size_t contentEnd = all.size();
        std::size_t firstDelimiter = std::string_view::npos;
        if (split) {
            firstDelimiter = all.find(delimiter, contentStart >= 2 ? contentStart - 2 : 0);
            if (firstDelimiter != std::string_view::npos)
                contentEnd = std::max(contentStart, firstDelimiter + 2);
        }
        if (type.rfind("multipart/", 0) != 0)
            return Leaf(header, type, text, contentEnd);
        // A multipart entity shows only through its children.
        if (firstDelimiter == std::string_view::npos)
            return true;
        std::size_t pos = firstDelimiter;
        while (true) {
            const std::size_t after = pos + delimiter.size();
            if (all.compare(after, 2, "--") == 0)
                return true;
            const std::size_t childStart = AfterNextCrLf(all, after);
            if (childStart == std::string_view::npos)
                return true;
            const std::size_t next = all.find(delimiter, childStart);
            const std::size_t childEnd = next == std::string_view::npos ? all.size() : next;
            if (!Walk(text + childStart, childEnd - childStart, depth + 1))
                return false;
            if (next == std::string_view::npos)
                return true;
            pos = next;
        }
    }

    void Finish() {
        const Shown& shown = m_Html.found ? m_Html : m_Plain;
        m_Page.isHtml = m_Html.found;
        m_Page.body = shown.body;
        m_Page.charset = shown.charset;
    }

  private:
    struct Shown {
        bool found = false;
        std::string body;
        std::string charset;
    };

    // A part that is not split further; its text (header and content) is text[0, end), null when
    // its header could not be read.
    bool Leaf(const CMimeHeader& header, const std::string& type, const char* text,
              std::size_t end) {
        const std::string id = ContentId(header);
        Shown* shown = nullptr;
        if (!IsAttachment(header)) {
            if (type == "text/html" && !m_Html.found)
                shown = &m_Html;
            else if (type == "text/plain" && !m_Plain.found)
                shown = &m_Plain;
        }
        if (id.empty() && shown == nullptr)
            return true; // never decoded: the page has no use for it
        CMimeBody part;
        if (text != nullptr && part.Load(text, end) < 0)
            return false;
        if (!id.empty()) {
            CViewerMessagePage::Resource& resource = m_Page.resources[id];
            resource.contentType = type;
            if (part.GetContent() != nullptr)
                resource.data.assign(part.GetContent(), part.GetContentLength());
        }
        if (shown != nullptr) {
            shown->found = true;
            if (part.GetContent() != nullptr)
                shown->body.assign(part.GetContent(), part.GetContentLength());
            shown->charset =
                FoldAsciiCase(TrimBlanks(header.GetParameter("Content-Type", "charset")));
        }
        return true;
    }

    CViewerMessagePage& m_Page;
    Shown m_Html;
    Shown m_Plain;
};

bool IsHtmlBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

constexpr std::size_t kNotFound = std::wstring_view::npos;

// End of the comment whose "<!--" stands at pos, as the HTML tokenizer ends it; npos when it runs
// to the end of the text. "<!-->" and "<!--->" are whole (empty) comments, and "--!>" closes one
// as "-->" does: a search for "-->" alone would take markup after either for comment text.
std::size_t CommentEnd(std::wstring_view text, std::size_t pos) {
    const std::size_t data = pos + 4;
    if (text.compare(data, 1, L">") == 0)
        return data + 1;
    if (text.compare(data, 2, L"->") == 0)
        return data + 2;
    // Each "--" is looked at once: a search for each closing form from every comment would read
    // the rest of the text again for every comment that the other form closes.
    for (std::size_t dashes = text.find(L"--", data); dashes != kNotFound;
         dashes = text.find(L"--", dashes + 1)) {
        if (text.compare(dashes + 2, 1, L">") == 0)
            return dashes + 3;
        if (text.compare(dashes + 2, 2, L"!>") == 0)
            return dashes + 4;
    }
    return kNotFound;
}

// End of the blanks, comments, processing instructions and doctype that stand from pos, the
// doctype included; npos when something else comes first or one of them is left open.
std::size_t PrologueEnd(std::wstring_view text, std::size_t pos) {
    while (pos < text.size()) {
        if (IsHtmlBlank(text[pos])) {
            ++pos;
            continue;
        }
        if (StartsWithNoCase(text, pos, "<!doctype")) {
            // Its first ">" ends a doctype, also inside a quoted identifier.
            const std::size_t close = text.find(L'>', pos);
            return close == kNotFound ? kNotFound : close + 1;
        }
        std::size_t next = kNotFound;
        if (text.compare(pos, 4, L"<!--") == 0) {
            next = CommentEnd(text, pos);
        } else if (text.compare(pos, 2, L"<?") == 0 || text.compare(pos, 2, L"<!") == 0 ||
                   (text.compare(pos, 2, L"</") == 0 && pos + 2 < text.size() &&
                    !IsAsciiLetter(text[pos + 2]))) {
            // A processing instruction, "<!" not opening a comment or doctype, or "</" not
            // opening an end tag: the tokenizer's bogus comment, ended by the first ">".
            const std::size_t close = text.find(L'>', pos + 2);
            next = close == kNotFound ? kNotFound : close + 1;
        }
        if (next == kNotFound)
            return kNotFound;
        pos = next;
    }
    return kNotFound;
}

// A character that may follow the first letter of a URL scheme: "acid:" and "x-cid:" are schemes
// of their own, not "cid:".
bool IsSchemeChar(wchar_t c) {
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}

// The elements whose content the tokenizer reads as text up to their own end tag, never as
// markup: what they hold is no address. "plaintext" has no end tag at all.
constexpr std::string_view kTextElements[] = {"script", "style",   "title",    "textarea", "xmp",
                                              "iframe", "noembed", "noframes", "plaintext"};

// Walks a message's HTML as the browser's tokenizer splits it (text, tags with their quoted and
// bare attribute values, comments and the text of the elements above), in one pass whatever the
// markup: every search starts where the last one ended. It reports the "cid:" references in
// attribute values and in the CSS of <style> elements.
class CPartReferenceScan {
  public:
    CPartReferenceScan(std::wstring_view html, const PartReferenceFound& found)
        : m_Html(html), m_Found(found) {}

    void Run() {
        std::size_t pos = 0;
        while (pos < m_Html.size()) {
            const std::size_t open = m_Html.find(L'<', pos);
            if (open == kNotFound || open + 1 == m_Html.size())
                return;
            const wchar_t next = m_Html[open + 1];
            if (m_Html.compare(open, 4, L"<!--") == 0) {
                pos = CommentEnd(m_Html, open);
            } else if (next == L'!' || next == L'?' ||
                       (next == L'/' && open + 2 < m_Html.size() &&
                        !IsAsciiLetter(m_Html[open + 2]) && m_Html[open + 2] != L'>')) {
                // A bogus comment, ended by the first '>'.
                pos = m_Html.find(L'>', open);
                pos = pos == kNotFound ? kNotFound : pos + 1;
            } else if (next == L'/' && open + 2 < m_Html.size() && m_Html[open + 2] == L'>') {
                pos = open + 3; // "</>" is dropped
            } else if (next == L'/') {
                pos = Tag(open + 2, false); // an end tag: its attributes are dropped
            } else if (IsAsciiLetter(next)) {
                pos = Tag(open + 1, true);
            } else {
                pos = open + 1; // a '<' of the text
            }
            if (pos == kNotFound)
                return;
        }
    }

  private:
    // The tag whose name starts at pos; returns where what follows it starts (npos at the end).
    std::size_t Tag(std::size_t pos, bool start) {
        const std::size_t nameStart = pos;
        while (pos < m_Html.size() && !IsHtmlBlank(m_Html[pos]) && m_Html[pos] != L'/' &&
               m_Html[pos] != L'>')
            ++pos;
        const std::wstring_view name = m_Html.substr(nameStart, pos - nameStart);
        for (;;) {
            while (pos < m_Html.size() && (IsHtmlBlank(m_Html[pos]) || m_Html[pos] == L'/'))
                ++pos;
            if (pos >= m_Html.size())
                return kNotFound; // a tag left open is dropped
            if (m_Html[pos] == L'>')
                break;
            // The attribute's name; an '=' that starts one belongs to it.
            ++pos;
            while (pos < m_Html.size() && !IsHtmlBlank(m_Html[pos]) && m_Html[pos] != L'/' &&
                   m_Html[pos] != L'>' && m_Html[pos] != L'=')
                ++pos;
            while (pos < m_Html.size() && IsHtmlBlank(m_Html[pos]))
                ++pos;
            if (pos >= m_Html.size() || m_Html[pos] != L'=')
                continue;
            ++pos;
            while (pos < m_Html.size() && IsHtmlBlank(m_Html[pos]))
                ++pos;
            if (pos >= m_Html.size())
                return kNotFound;
            std::size_t valueEnd;
            const bool quoted = m_Html[pos] == L'"' || m_Html[pos] == L'\'';
            if (quoted) {
                valueEnd = m_Html.find(m_Html[pos], pos + 1);
                if (valueEnd == kNotFound)
                    return kNotFound;
                ++pos;
            } else {
                valueEnd = pos;
                while (valueEnd < m_Html.size() && !IsHtmlBlank(m_Html[valueEnd]) &&
                       m_Html[valueEnd] != L'>')
                    ++valueEnd;
            }
            if (start)
                References(pos, valueEnd);
            pos = quoted ? valueEnd + 1 : valueEnd;
        }
        ++pos; // past the '>'
        if (!start)
            return pos;
        for (std::string_view text : kTextElements) {
            if (name.size() == text.size() && StartsWithNoCase(name, 0, text))
                return TextElementEnd(pos, text);
        }
        return pos;
    }

    // Where the text of the element `name`, starting at pos, ends: at its end tag, which is the
    // tokenizer's next tag. A <style> element's CSS is read for references.
    std::size_t TextElementEnd(std::size_t pos, std::string_view name) {
        if (name == "plaintext")
            return kNotFound;
        std::size_t close = m_Html.find(L"</", pos);
        for (; close != kNotFound; close = m_Html.find(L"</", close + 2)) {
            const std::size_t after = close + 2 + name.size();
            if (StartsWithNoCase(m_Html, close + 2, name) &&
                (after == m_Html.size() || IsHtmlBlank(m_Html[after]) || m_Html[after] == L'/' ||
                 m_Html[after] == L'>'))
                break;
        }
        if (name == "style")
            References(pos, close == kNotFound ? m_Html.size() : close);
        return close;
    }

    // The references in [begin, end): "cid:" (in any case) at the start of the range or of a word,
    // with the identifier up to a quote, a blank, the end of a CSS url(...) or of the range.
    void References(std::size_t begin, std::size_t end) {
        // Searched within the range alone, not on to the next colon of the page.
        const std::wstring_view range = m_Html.substr(0, end);
        for (std::size_t colon = range.find(L':', begin); colon != kNotFound;
             colon = range.find(L':', colon + 1)) {
            if (colon < begin + 3)
                continue;
            const std::size_t scheme = colon - 3;
            if (!StartsWithNoCase(m_Html, scheme, "cid") ||
                (scheme > begin && IsSchemeChar(m_Html[scheme - 1])))
                continue;
            std::size_t idEnd = colon + 1;
            while (idEnd < end &&
                   std::wstring_view(L"\"' \t\r\n\f)>").find(m_Html[idEnd]) == kNotFound)
                ++idEnd;
            m_Found(scheme, idEnd);
            colon = idEnd - 1;
        }
    }

    const std::wstring_view m_Html;
    const PartReferenceFound& m_Found;
};

} // namespace

bool ParseViewerMessagePage(const char* data, std::size_t length, CViewerMessagePage& page) {
    page = CViewerMessagePage();
    if (data == nullptr)
        return false;
    CPagePartPicker picker(page);
    if (!picker.Walk(data, length, 0)) {
        page = CViewerMessagePage();
        return false;
    }
    picker.Finish();
    return true;
}

bool LoadViewerMessagePage(const std::string& path, CViewerMessagePage& page) {
    page = CViewerMessagePage();
    // Without O_NONBLOCK a FIFO put in place of the file would hold the open for ever.
    const CFd fd = OpenToRead(path);
    if (!fd) {
        return false;
    }
    return LoadViewerMessagePage(fd.Get(), page);
}

bool LoadViewerMessagePage(int fd, CViewerMessagePage& page) {
    page = CViewerMessagePage();
    // Mapped rather than read: the parse looks at most of the file's bytes once and keeps only
    // the few parts the page needs, so a copy of a message with a large attachment would be
    // made for nothing.
    CMappedFile mapped;
    if (!mapped.Map(fd, kViewerMaxMessageFileSize)) {
        return false;
    }
    return ParseViewerMessagePage(mapped.Data(), mapped.Size(), page);
}

CViewerPagePrologue FindViewerPagePrologue(std::wstring_view html) {
    CViewerPagePrologue prologue;
    std::size_t begin = 0;
    // Only a mark at the very start is a byte-order mark; elsewhere it is text.
    if (!html.empty() && html[0] == L'\xFEFF')
        begin = 1;
    while (begin < html.size() && IsHtmlBlank(html[begin]))
        ++begin;
    const std::size_t end = PrologueEnd(html, begin);
    prologue.begin = begin;
    prologue.end = end == kNotFound ? begin : end;
    return prologue;
}

void FindPartReferences(std::wstring_view html, const PartReferenceFound& found) {
    CPartReferenceScan(html, found).Run();
}
