/*
 * Manages a message header as an ordered list of fields. It loads them from text, stores them
 * back, and finds and replaces them by name without regard to case. It also reads and sets
 * Content-Type with its boundary, charset and name parameters. A content type can be guessed from
 * a file name's extension. Multipart boundaries are generated from the clock, the object's address
 * and a process-wide counter.
 */
#include "mime/MimeHeader.h"

#include "mime/MimeCodingRegistry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Indexed by the MEDIA_ values: the extension rows and GetMediaType both use positions in this
// array.
const char* const kMediaTypeNames[] = {"text",        "image",     "audio",  "video",
                                       "application", "multipart", "message"};

struct ExtensionType {
    const char* extension;
    int mediaType;
    const char* subtype;
};

// Tried in this order; the first match wins.
const ExtensionType kExtensionTypes[] = {
    {"xml", MEDIA_APPLICATION, "xml"},
    {"doc", MEDIA_APPLICATION, "msword"},
    {"rtf", MEDIA_APPLICATION, "rtf"},
    {"xls", MEDIA_APPLICATION, "vnd.ms-excel"},
    {"ppt", MEDIA_APPLICATION, "vnd.ms-powerpoint"},
    {"pdf", MEDIA_APPLICATION, "pdf"},
    {"zip", MEDIA_APPLICATION, "zip"},
    {"jpeg", MEDIA_IMAGE, "jpeg"},
    {"jpg", MEDIA_IMAGE, "jpeg"},
    {"gif", MEDIA_IMAGE, "gif"},
    {"tif", MEDIA_IMAGE, "tiff"},
    {"tiff", MEDIA_IMAGE, "tiff"},
    {"wav", MEDIA_AUDIO, "basic"},
    {"mp3", MEDIA_AUDIO, "basic"},
    {"mpg", MEDIA_VIDEO, "mpeg"},
    {"mpeg", MEDIA_VIDEO, "mpeg"},
};

// Counts the boundaries generated in this process, 1 to 9 over and over.
std::atomic<int> g_nBoundaryCounter{0};

int Clamp(long long v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
}

} // namespace

// Only the text after the last dot counts, compared without case: "a.tar.JPG" gives "image/jpeg";
// no dot or no match gives "application/octet-stream".
std::string MimeContentTypeForName(const char* name) {
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (dot) {
        for (const ExtensionType& row : kExtensionTypes) {
            if (MimeNameEquals(dot + 1, row.extension))
                return std::string(kMediaTypeNames[row.mediaType]) + "/" + row.subtype;
        }
    }
    return "application/octet-stream";
}

int CMimeHeader::GetLength() const {
    // Two for the CR LF that ends the header.
    long long total = 2;
    for (const CMimeHeaderField& field : m_listFields)
        total += field.GetLength();
    return Clamp(total);
}

std::uint64_t CMimeHeader::Store(char* output, std::uint64_t maxLength) const {
    std::uint64_t pos = 0;
    for (const CMimeHeaderField& field : m_listFields) {
        const std::uint64_t n = field.Store(output + pos, maxLength - pos);
        // A field that does not fit makes the whole store report 0, though the bytes before it
        // stay written.
        if (n == 0)
            return 0;
        pos += n;
    }
    if (maxLength - pos < 2)
        return 0;
    output[pos++] = '\r';
    output[pos++] = '\n';
    return pos;
}

std::int64_t CMimeHeader::Load(const char* text, std::uint64_t length) {
    std::uint64_t pos = 0;
    while (true) {
        // The end of the text or a NUL ends the header without a blank line.
        if (pos >= length || text[pos] == '\0')
            return static_cast<std::int64_t>(pos);
        // A CR starts the blank line; two bytes are counted as consumed, but never past length.
        if (text[pos] == '\r')
            return static_cast<std::int64_t>(std::min<std::uint64_t>(pos + 2, length));
        CMimeHeaderField field;
        // Field Load takes an int, so the remaining length is capped.
        const std::uint64_t left = std::min<std::uint64_t>(length - pos, 0x7FFFFFFF);
        const int n = field.Load(text + pos, static_cast<int>(left));
        if (n <= 0)
            return 0;
        // Fields are appended as read, so repeated names stay separate entries.
        m_listFields.push_back(field);
        pos += static_cast<std::uint64_t>(n);
    }
}

void CMimeHeader::SetField(const CMimeHeaderField& field) {
    // Replaces the first field with the same name, compared without case; otherwise appends.
    if (CMimeHeaderField* existing = FindField(field.GetName())) {
        *existing = field;
        return;
    }
    m_listFields.push_back(field);
}

const CMimeHeaderField* CMimeHeader::FindField(const char* name) const {
    for (const CMimeHeaderField& field : m_listFields) {
        if (MimeNameEquals(field.GetName(), name))
            return &field;
    }
    return nullptr;
}

CMimeHeaderField* CMimeHeader::FindField(const char* name) {
    for (CMimeHeaderField& field : m_listFields) {
        if (MimeNameEquals(field.GetName(), name))
            return &field;
    }
    return nullptr;
}

void CMimeHeader::SetFieldValue(const char* name, const char* value, const char* charset) {
    CMimeHeaderField field;
    field.SetName(name);
    field.SetValue(value);
    field.SetCharset(charset);
    SetField(field);
}

const char* CMimeHeader::GetFieldValue(const char* name, int* length) const {
    const CMimeHeaderField* field = FindField(name);
    // Null when no field has that name.
    if (!field)
        return nullptr;
    return field->GetValue(length);
}

std::string CMimeHeader::GetParameter(const char* fieldName, const char* paramName) const {
    std::string value;
    if (const CMimeHeaderField* field = FindField(fieldName))
        field->GetParameter(paramName, value);
    // Empty when the field is absent.
    return value;
}

std::string CMimeHeader::GetMainType() const {
    const char* type = GetContentType();
    if (!type)
        return "text";
    const char* slash = std::strchr(type, '/');
    // Example: "multipart/mixed" gives "multipart"; a value with no slash is returned whole.
    return slash ? std::string(type, static_cast<size_t>(slash - type)) : std::string(type);
}

int CMimeHeader::GetMediaType() const {
    const char* type = GetContentType();
    if (!type)
        type = "text";
    // Compares only as many leading characters of the type as the candidate name has, so
    // "multipart/mixed" matches "multipart".
    for (int i = 0; i < MEDIA_UNKNOWN; ++i) {
        const size_t n = std::strlen(kMediaTypeNames[i]);
        if (std::strlen(type) >= n &&
            MimeNameEquals(std::string(type, n).c_str(), kMediaTypeNames[i]))
            return i;
    }
    return MEDIA_UNKNOWN;
}

void CMimeHeader::SetBoundary(const char* boundary) {
    char generated[64];
    if (!boundary) {
        // Seeded anew every time from the clock and this object, so that two messages made in the
        // same second, even at the same address, still get different boundaries.
        const auto ticks = static_cast<std::uintptr_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        const auto seed = static_cast<std::uintptr_t>(std::time(nullptr)) ^
                          reinterpret_cast<std::uintptr_t>(this) ^ ticks;
        std::srand(static_cast<unsigned>(seed ^ (seed >> 32)));
        const int counter = ++g_nBoundaryCounter;
        const int r1 = std::rand() & 0x7FFF;
        const int r2 = std::rand() & 0x7FFF;
        // Example: counter 3, r2 12345 and r1 42 give "__=_Part_Boundary_003_012345.000042".
        std::snprintf(generated, sizeof generated, "__=_Part_Boundary_%03d_%06d.%06d", counter, r2,
                      r1);
        // After 9 the counter goes back to 0, so the next boundary gets 1.
        if (counter >= 9)
            g_nBoundaryCounter = 0;
        boundary = generated;
    }
    CMimeHeaderField* field = FindField("Content-Type");
    // Without a Content-Type, one of type multipart/mixed is added with the boundary.
    if (!field) {
        SetContentTypeParameter("boundary", boundary, "multipart/mixed");
        return;
    }
    const std::string value = field->GetValue();
    const size_t slash = value.find('/');
    const std::string mainType = slash == std::string::npos ? value : value.substr(0, slash);
    // A non-multipart type is replaced with multipart/mixed; a multipart one keeps its subtype.
    if (!MimeNameEquals(mainType.c_str(), "multipart"))
        field->SetValue("multipart/mixed");
    field->SetParameter("boundary", boundary);
}

void CMimeHeader::SetContentTypeParameter(const char* name, const char* value,
                                          const std::string& typeWhenAbsent) {
    // An existing Content-Type only gets the parameter; typeWhenAbsent is used only when the field
    // is added.
    if (CMimeHeaderField* field = FindField("Content-Type")) {
        field->SetParameter(name, value);
        return;
    }
    CMimeHeaderField added;
    added.SetName("Content-Type");
    added.SetValue(typeWhenAbsent.c_str());
    added.SetParameter(name, value);
    m_listFields.push_back(added);
}

void CMimeHeader::SetCharset(const char* charset) {
    SetContentTypeParameter("charset", charset, "text/plain");
}

void CMimeHeader::SetName(const char* name) {
    // A newly added Content-Type gets the type guessed from the name's extension; an existing one
    // keeps its type.
    SetContentTypeParameter("name", name, MimeContentTypeForName(name));
}
