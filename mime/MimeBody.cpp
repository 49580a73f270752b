/*
 * Parses and writes MIME entities. Load reads the header through CMimeHeader and decodes the
 * content with the coder of the transfer encoding. For a multipart entity with a boundary, it also
 * cuts the text at delimiter lines and loads each piece into a child made for that piece's media
 * type, recursing with a depth count. GetLength measures what Store writes: both count, for each
 * child, a delimiter line of the boundary length plus six bytes, and a closing line of plus eight.
 * StoreWhole allocates GetLength bytes and calls Store. Lengths pass through int-sized coders and
 * saturate at kMimeMaxLength.
 */
#include "mime/MimeBody.h"

#include "mime/MimeCodingRegistry.h"
#include "mime/MimeMediaTypeRegistry.h"
#include "platform/FileException.h"
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

// Store returns this when a multipart entity has no boundary, and a parent's Store then does not
// add it to its position.
constexpr std::uint64_t kStoreFailed = ~static_cast<std::uint64_t>(0);
// This is the largest length handed to a coder, which takes an int.
constexpr std::uint64_t kMaxCoderInput = 0x7FFFFFFF;

int Clamp(long long v) {
    return v > kMimeMaxLength ? kMimeMaxLength : static_cast<int>(v);
}

// Position just past the next CR LF at or after from; npos when there is none.
size_t AfterNextCrLf(std::string_view text, size_t from) {
    const size_t crlf = text.find("\r\n", from);
    return crlf == std::string_view::npos ? crlf : crlf + 2;
}

} // namespace

// Clears the children first, then the content, then the header fields.
void CMimeBody::Clear() {
    DeleteAllParts();
    FreeBuffer();
    CMimeHeader::Clear();
}

// The buffer is left uninitialised. The old content is freed first, so a refused or failed
// allocation leaves the body empty.
bool CMimeBody::AllocateBuffer(std::uint64_t size) {
    FreeBuffer();
    // The length must describe the buffer: a size that does not fit the allocation's 32 bits is
    // refused rather than cut.
    if (size > 0xFFFFFFFFull)
        return false;
    m_pContent.reset(new (std::nothrow) char[size]);
    if (!m_pContent)
        return false;
    m_nContentLength = size;
    return true;
}

void CMimeBody::FreeBuffer() {
    m_pContent.reset();
    m_nContentLength = 0;
}

int CMimeBody::SetText(const char* text, int length) {
    if (!text)
        text = "";
    // A zero or negative length means the text's own length, capped so that it plus the four spare
    // bytes still fits an int. For "abc" that gives a length of 3 and a buffer of 7 bytes.
    if (length <= 0)
        length = static_cast<int>(std::min<size_t>(std::strlen(text), 0x7FFFFFFB));
    // The old content is freed before the new buffer is sought, so after a return of -1 the body
    // holds none.
    FreeBuffer();
    m_pContent.reset(new (std::nothrow) char[static_cast<size_t>(length) + 4]);
    if (!m_pContent)
        return -1;
    std::memcpy(m_pContent.get(), text, static_cast<size_t>(length));
    m_pContent[static_cast<size_t>(length)] = '\0';
    m_nContentLength = static_cast<std::uint64_t>(length);
    return length;
}

bool CMimeBody::SetContent(const char* name, const char* data, std::uint64_t size) {
    // Data that is empty, null, or 30 MB or more is not kept, and the previous content then stays.
    if (size > 0 && size < kMimeMaxContentSize && data) {
        std::unique_ptr<char[]> copy(new (std::nothrow) char[size + 1]);
        if (!copy)
            return false;
        std::memcpy(copy.get(), data, size);
        copy[size] = '\0';
        m_pContent = std::move(copy);
        m_nContentLength = size;
    }
    // Only the text after the last backslash names the part: "a\b\c.txt" gives "c.txt", and a null
    // name gives an empty one.
    const char* base = name ? std::strrchr(name, '\\') : nullptr;
    SetName(base ? base + 1 : (name ? name : ""));
    return true;
}

bool CMimeBody::SetContent(const char* name, std::unique_ptr<char[]> data, std::uint64_t size) {
    if (size > 0 && size < kMimeMaxContentSize && data) {
        // The NUL goes at data[size], so the caller's buffer must hold size + 1 bytes.
        data[size] = '\0';
        m_pContent = std::move(data);
        m_nContentLength = size;
    }
    // The other overload is called with no data only to set the name; data that was not kept is
    // freed when this returns.
    return SetContent(name, nullptr, 0);
}

CMimeBody* CMimeBody::CreatePart(const char* mediaType, CMimeBody* before) {
    std::unique_ptr<CMimeBody> part(CreateBodyForMediaType(mediaType));
    CMimeBody* raw = part.get();
    // Without a part to stand before, the new one goes last at once: an e-mail of many thousand
    // attachments would otherwise walk the list once per part.
    auto where = before == nullptr ? m_listParts.end()
                                   : std::find_if(m_listParts.begin(), m_listParts.end(),
                                                  [before](const std::unique_ptr<CMimeBody>& p) {
                                                      return p.get() == before;
                                                  });
    // find_if gives end when before is not a child, so the part is then appended.
    m_listParts.insert(where, std::move(part));
    // The list keeps ownership; the pointer stays valid until the part is erased or all parts are
    // deleted.
    return raw;
}

void CMimeBody::ErasePart(CMimeBody* part) {
    // Destroys the matching child together with its own children; a pointer that is not a child
    // changes nothing.
    m_listParts.remove_if([part](const std::unique_ptr<CMimeBody>& p) { return p.get() == part; });
}

void CMimeBody::DeleteAllParts() {
    while (!m_listParts.empty())
        m_listParts.pop_front();
}

long long CMimeBody::ContentEncodedLength() const {
    // The coders take an int length: a larger content would be encoded cut.
    if (m_nContentLength > static_cast<std::uint64_t>(kMimeMaxLength))
        return kMimeMaxLength;
    auto coder = CreateCoder(GetTransferEncoding());
    coder->SetInput(m_pContent.get(), Clamp(static_cast<long long>(m_nContentLength)), 1);
    return coder->GetOutputLength();
}

int CMimeBody::GetLength() const {
    long long total = static_cast<long long>(CMimeHeader::GetLength()) + ContentEncodedLength();
    if (!m_listParts.empty()) {
        // Each child adds its delimiter line, "\r\n--" plus the boundary plus "\r\n" (b + 6), and
        // the list adds a closing "\r\n--" plus the boundary plus "--\r\n" (b + 8). With a 3-byte
        // boundary and two children of 100 bytes, that adds 2 × 109 + 11 = 229.
        const long long b = static_cast<long long>(GetBoundary().size());
        for (const auto& part : m_listParts)
            total += b + 6 + part->GetLength();
        total += b + 8;
    }
    return Clamp(total);
}

std::uint64_t CMimeBody::Store(char* output, std::uint64_t maxLength) const {
    std::uint64_t pos = CMimeHeader::Store(output, maxLength);
    // When the header stores nothing, the entity writes nothing.
    if (pos == 0)
        return 0;
    if (m_pContent && m_nContentLength > 0) {
        auto coder = CreateCoder(GetTransferEncoding());
        coder->SetInput(m_pContent.get(), Clamp(static_cast<long long>(m_nContentLength)), 1);
        // The coder's room is capped at the int maximum even when more buffer is left.
        const std::uint64_t room = std::min(maxLength - pos, kMaxCoderInput);
        pos += static_cast<std::uint64_t>(coder->GetOutput(output + pos, static_cast<int>(room)));
    }
    if (m_listParts.empty())
        return pos;

    const std::string boundary = GetBoundary();
    // Children cannot be delimited without a boundary, so the entity is reported failed even
    // though its header and content are already in the output.
    if (boundary.empty())
        return kStoreFailed;
    const std::uint64_t b = boundary.size();
    bool first = true;
    for (const auto& part : m_listParts) {
        // A child is begun only when its delimiter line fits; any remaining children are left out
        // with no mark.
        if (maxLength - pos < b + 6)
            break;
        // The line break that ends the header (or the content) doubles as the first delimiter's
        // leading one.
        if (first && pos >= 2 && output[pos - 2] == '\r' && output[pos - 1] == '\n')
            pos -= 2;
        first = false;
        std::memcpy(output + pos, "\r\n--", 4);
        std::memcpy(output + pos + 4, boundary.data(), b);
        std::memcpy(output + pos + 4 + b, "\r\n", 2);
        pos += b + 6;
        const std::uint64_t written = part->Store(output + pos, maxLength - pos);
        // A child that has no boundary leaves its delimiter line in place but adds nothing after
        // it.
        if (written != kStoreFailed)
            pos += written;
    }
    // The closing delimiter is written only when it fits whole.
    if (maxLength - pos >= b + 8) {
        std::memcpy(output + pos, "\r\n--", 4);
        std::memcpy(output + pos + 4, boundary.data(), b);
        std::memcpy(output + pos + 4 + b, "--\r\n", 4);
        pos += b + 8;
    }
    return pos;
}

std::unique_ptr<char[]> CMimeBody::StoreWhole(std::uint64_t& written) const {
    written = 0;
    const int length = GetLength();
    // A saturated length may be short of the text: Store would cut it where the buffer ends.
    if (length >= kMimeMaxLength)
        throw CMemoryException("the message text is too long to be stored whole");
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(length)]);
    if (!buffer)
        throw CMemoryException("no memory for the message text");
    AdviseLargeBuffer(buffer.get(), static_cast<size_t>(length));
    // written can be less than length, because the first delimiter reuses the preceding line
    // break, two bytes that GetLength counts.
    written = Store(buffer.get(), static_cast<std::uint64_t>(length));
    return buffer;
}

std::int64_t CMimeBody::Load(const char* text, std::uint64_t length) {
    return LoadAtDepth(text, length, 0);
}

std::int64_t CMimeBody::LoadAtDepth(const char* text, std::uint64_t length, int depth) {
    // Earlier children and content are dropped first, so a failed load leaves the body without
    // them.
    DeleteAllParts();
    FreeBuffer();
    if (!text)
        return 0;
    const std::int64_t headerLength = CMimeHeader::Load(text, length);
    if (headerLength <= 0)
        return 0;
    const std::string_view all(text, static_cast<size_t>(length));
    const size_t contentStart = static_cast<size_t>(headerLength);

    const std::string boundary = GetBoundary();
    // Multipart parsing happens only below the depth limit; deeper multipart text is kept as plain
    // content.
    const bool multipart =
        GetMediaType() == MEDIA_MULTIPART && !boundary.empty() && depth < kMimeMaxNestingDepth;
    const std::string delimiter = "\r\n--" + boundary;
    size_t contentEnd = all.size();
    size_t firstDelimiter = std::string_view::npos;
    if (multipart) {
        // From the header's last CR LF, so that a delimiter right after the header is found.
        firstDelimiter = all.find(delimiter, contentStart >= 2 ? contentStart - 2 : 0);
        if (firstDelimiter != std::string_view::npos)
            contentEnd = std::max(contentStart, firstDelimiter + 2);
    }

    if (contentEnd > contentStart) {
        auto coder = CreateCoder(GetTransferEncoding());
        // The coder sees at most kMaxCoderInput bytes, and the four spare bytes leave room for the
        // NUL.
        const size_t n = std::min<size_t>(contentEnd - contentStart, kMaxCoderInput);
        coder->SetInput(text + contentStart, static_cast<int>(n), 0);
        const size_t decodedMax = static_cast<size_t>(coder->GetOutputLength());
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[decodedMax + 4]);
        if (!buffer)
            return -1;
        const int decoded = coder->GetOutput(buffer.get(), static_cast<int>(decodedMax));
        buffer[static_cast<size_t>(decoded)] = '\0';
        m_pContent = std::move(buffer);
        m_nContentLength = static_cast<std::uint64_t>(decoded);
    }
    if (firstDelimiter == std::string_view::npos)
        return static_cast<std::int64_t>(contentEnd);

    size_t pos = firstDelimiter;
    while (true) {
        const size_t after = pos + delimiter.size();
        // A delimiter followed by "--" closes the list. The bytes consumed then run through that
        // line's CR LF, or to the end of the text when none follows.
        if (all.compare(after, 2, "--") == 0) {
            const size_t lineEnd = AfterNextCrLf(all, after);
            return static_cast<std::int64_t>(lineEnd == std::string_view::npos ? all.size()
                                                                               : lineEnd);
        }
        // Anything after the boundary on the delimiter line is skipped, and the child starts on
        // the next line.
        const size_t childStart = AfterNextCrLf(all, after);
        if (childStart == std::string_view::npos)
            return static_cast<std::int64_t>(all.size());
        const size_t next = all.find(delimiter, childStart);
        // The CR LF before the next delimiter belongs to that delimiter, not to the child. When
        // there is no closing delimiter, the last child gets everything to the end.
        const size_t childEnd = next == std::string_view::npos ? all.size() : next;

        CMimeHeader childHeader;
        // The header is read here only to choose the child's class; the child then reads it again
        // in its own load.
        childHeader.Load(text + childStart, childEnd - childStart);
        CMimeBody* child = CreatePart(childHeader.GetMainType().c_str());
        // Only an allocation failure is passed up; a child whose header cannot be read stays in
        // the list, empty.
        if (child->LoadAtDepth(text + childStart, childEnd - childStart, depth + 1) < 0)
            return -1;
        if (next == std::string_view::npos)
            return static_cast<std::int64_t>(all.size());
        pos = next;
    }
}
