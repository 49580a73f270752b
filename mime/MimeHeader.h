// The header of a MIME entity: its fields in order, their text form, and the setters and getters
// of the MIME fields (Content-Type with its charset, name and boundary, Content-Transfer-Encoding,
// Content-ID).
#pragma once

#include "mime/MimeHeaderField.h"

#include <cstdint>
#include <list>
#include <string>

// Indexes of the media-type names GetMediaType answers with.
enum MimeMediaType {
    MEDIA_TEXT = 0,
    MEDIA_IMAGE,
    MEDIA_AUDIO,
    MEDIA_VIDEO,
    MEDIA_APPLICATION,
    MEDIA_MULTIPART,
    MEDIA_MESSAGE,
    MEDIA_UNKNOWN // none of the names above
};

// The content type for a file name by its extension ("application/octet-stream" when none fits).
std::string MimeContentTypeForName(const char* name);

class CMimeHeader {
  public:
    CMimeHeader() = default;
    virtual ~CMimeHeader() = default;
    CMimeHeader(const CMimeHeader&) = default;
    CMimeHeader& operator=(const CMimeHeader&) = default;

    virtual void Clear() { m_listFields.clear(); }
    // Bytes Store writes at most (exactly, for values written unchanged); kMimeMaxLength when
    // that does not fit an int.
    virtual int GetLength() const;
    // The fields, then the empty line. 0 when a field does not fit.
    virtual std::uint64_t Store(char* output, std::uint64_t maxLength) const;
    // Reads fields up to and including the empty line; the bytes consumed, 0 when a field cannot
    // be read.
    virtual std::int64_t Load(const char* text, std::uint64_t length);

    void SetField(const CMimeHeaderField& field);
    const CMimeHeaderField* FindField(const char* name) const;
    CMimeHeaderField* FindField(const char* name);
    void SetFieldValue(const char* name, const char* value, const char* charset);
    const char* GetFieldValue(const char* name, int* length = nullptr) const;
    std::string GetParameter(const char* fieldName, const char* paramName) const;

    void SetContentType(const char* type, const char* charset = nullptr) {
        SetFieldValue("Content-Type", type, charset);
    }
    const char* GetContentType() const { return GetFieldValue("Content-Type"); }
    std::string GetMainType() const;
    int GetMediaType() const;
    std::string GetBoundary() const { return GetParameter("Content-Type", "boundary"); }
    // Makes this a multipart entity with the given boundary, or a generated one when null.
    void SetBoundary(const char* boundary = nullptr);
    const char* GetTransferEncoding() const { return GetFieldValue("Content-Transfer-Encoding"); }
    void SetTransferEncoding(const char* value) {
        SetFieldValue("Content-Transfer-Encoding", value, nullptr);
    }
    // Written as given: no angle brackets are added.
    void SetContentID(const char* value) { SetFieldValue("Content-ID", value, nullptr); }
    void SetCharset(const char* charset);
    void SetName(const char* name);

    const std::list<CMimeHeaderField>& GetFields() const { return m_listFields; }

  protected:
    std::list<CMimeHeaderField> m_listFields;

  private:
    // Sets the parameter on Content-Type; without that field, a new one of type typeWhenAbsent
    // is appended to carry it.
    void SetContentTypeParameter(const char* name, const char* value,
                                 const std::string& typeWhenAbsent);
};
