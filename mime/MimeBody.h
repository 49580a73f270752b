// One MIME entity: a header, a decoded content buffer and the child parts of a multipart
// entity, which are written between boundary delimiter lines.
#pragma once

#include "mime/MimeHeader.h"

#include <cstdint>
#include <list>
#include <memory>

// SetContent keeps content only below this size (30 MB).
constexpr std::uint64_t kMimeMaxContentSize = 0x1E00000;
// Parts nested deeper than this are not parsed into children: their text stays their content.
// Each level of nesting costs the parser a stack frame, and a hostile file can nest without end.
constexpr int kMimeMaxNestingDepth = 32;

class CMimeBody : public CMimeHeader {
  public:
    using PartList = std::list<std::unique_ptr<CMimeBody>>;

    CMimeBody() = default;
    ~CMimeBody() override { CMimeBody::Clear(); }
    CMimeBody(const CMimeBody&) = delete;
    CMimeBody& operator=(const CMimeBody&) = delete;

    // Deletes the children, frees the content and removes every header field.
    void Clear() override;
    int GetLength() const override;
    std::uint64_t Store(char* output, std::uint64_t maxLength) const override;
    // Parses an entity: its header, its decoded content and, for a multipart entity, its
    // children. The bytes consumed; 0 when the header cannot be read, -1 when a content buffer
    // cannot be allocated.
    std::int64_t Load(const char* text, std::uint64_t length) override;
    // The whole text in a new buffer of GetLength bytes; written gets the bytes stored. Throws
    // CMemoryException when the buffer cannot be had, and when the length is kMimeMaxLength:
    // that text may be longer than measured, and it is never handed out cut short.
    std::unique_ptr<char[]> StoreWhole(std::uint64_t& written) const;

    bool AllocateBuffer(std::uint64_t size);
    void FreeBuffer();
    // Copies length bytes of text (its NUL-terminated length when 0); the length, -1 when the
    // buffer cannot be had.
    int SetText(const char* text, int length = 0);
    // Keeps a copy of data when 0 < size < 30 MB and names the part after the text behind the
    // last backslash of name. False when the buffer cannot be had.
    bool SetContent(const char* name, const char* data, std::uint64_t size);
    // The same, taking over data (size + 1 bytes, NUL-terminated) instead of copying it: a large
    // attachment is then held once rather than twice while the message is built. Data that is not
    // kept is released.
    bool SetContent(const char* name, std::unique_ptr<char[]> data, std::uint64_t size);
    const char* GetContent() const { return m_pContent.get(); }
    std::uint64_t GetContentLength() const { return m_nContentLength; }

    // A new child made for mediaType, inserted before `before` (appended when that is null or no
    // child of this part). This part owns it.
    CMimeBody* CreatePart(const char* mediaType = nullptr, CMimeBody* before = nullptr);
    void ErasePart(CMimeBody* part);
    void DeleteAllParts();
    const PartList& GetParts() const { return m_listParts; }

  protected:
    std::unique_ptr<char[]> m_pContent;
    std::uint64_t m_nContentLength = 0;
    PartList m_listParts;

  private:
    std::int64_t LoadAtDepth(const char* text, std::uint64_t length, int depth);
    long long ContentEncodedLength() const;
};
