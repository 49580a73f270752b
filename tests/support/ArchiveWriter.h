// Small OLM-like archives written by the tests themselves: stored (uncompressed) members with
// plain ZIP local headers, or headers written the way the Mac's export writes them, and a central
// directory, enough for the archive scan to list them.
// Archives of crafted shapes (sizes that lie, copies cut short, large generated folders) come
// from tools/olmgen.py, which the benches and fuzz corpora use as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ArchiveMember {
    std::string name;
    std::string data;
};

// How each member's headers are written.
enum class ArchiveShape {
    Plain,     // version needed 20, no flags, the sizes in the 32-bit fields
    MacExport, // as the Mac's export: version needed 45, flag 0x0800 (the name is UTF-8), both
               // 32-bit sizes 0xFFFFFFFF and the sizes in a ZIP64 block, the extra field's only one
};

// Writes the archive; returns false when the file cannot be written. Names are written as their
// bytes are, whatever the shape. CRCs are left 0: the reader never verifies them.
bool WriteArchive(const std::string& path, const std::vector<ArchiveMember>& members,
                  ArchiveShape shape = ArchiveShape::Plain);

// Raw deflate (no header, no checksum) of `data` at zlib's `level`; with finish false the stream
// is flushed to a byte boundary but not ended, so more blocks can follow.
std::string RawDeflate(const std::string& data, bool finish = true, int level = 6);

// A member name as the archive scan keeps it: each byte widened to the code unit of its value.
std::u16string WidenedName(std::string_view bytes);

// Folder names of exports in other languages, as the Mac writes them (UTF-8), and one that a
// Latin-1 zipper wrote, whose byte E9 is not UTF-8.
namespace foreignnames {
inline constexpr char kGerman[] = "Entw\xC3\xBC"
                                  "rfe";
inline constexpr char kJapanese[] = "\xE5\x8F\x97\xE4\xBF\xA1\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4";
inline constexpr char kHebrew[] = "\xD7\xAA\xD7\x99\xD7\xA7\xD7\x99\xD7\x99\xD7\x94 "
                                  "\xD7\x91\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA";
inline constexpr char kLatin1[] = "Caf\xE9";
// The attachment of the e-mail in the German folder: its name and its content, both UTF-8.
inline constexpr char kAttachmentName[] = "Gr\xC3\xBC\xC3\x9F"
                                          "e.txt";
inline constexpr char kAttachmentContent[] = "Gr\xC3\xBC\xC3\x9F"
                                             "e aus K\xC3\xB6ln";
} // namespace foreignnames

// An export with those folders below Local/, to be written with ArchiveShape::MacExport. Entries:
// 0 Local/, 1 the German folder, 2 its e-mail's attachment (a member named kAttachmentName),
// 3 the e-mail, 4 the Japanese folder, 5 the Hebrew folder, 6 the Latin-1 folder.
std::vector<ArchiveMember> ForeignNamesExport();
