// Parsing an item XML file from the buffer the archive reader returns.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The deepest element nesting an item file may have. TinyXML 1 parses one element per level of
// recursion, so an item file of a few hundred thousand nested tags would overflow a worker's stack;
// real item files nest five deep. A deeper file fails to parse before TinyXML sees it.
constexpr int kMaxXmlElementDepth = 256;

// The most attributes one element may carry. TinyXML 1 looks each new attribute up among the
// element's earlier ones, so an element of a few hundred thousand attributes would keep a worker
// busy for minutes, and a file of elements of a thousand attributes each, as many as its length
// allows, for most of a minute; real item elements carry at most seven. A file with more fails to
// parse.
constexpr int kMaxXmlAttributesPerElement = 64;

// The most nodes an item file of textLength bytes may have: elements, attributes, texts, comments
// and other markup together, an element or an XML declaration counting as two. TinyXML 1 keeps
// each node in a block of its own: 224 bytes for an element, 208 for a declaration, 112 to 128
// for the others. So the 50 MB that a 50 KB member inflates to, in tags of four bytes each, took
// 2.8 GB; and when every node counted one, a file just under the item file limit made of four-byte
// tags as far as the count allowed and one text for the rest took 1.1 GB. Real item files spend
// some thirty bytes on a node (element and attribute names alone are longer than twenty), a
// calendar of tens of megabytes as much as a message; counted this way, their densest items
// (a task or a contact with a few short fields) spend 17 bytes on a node, their whole files 22 and
// more: every file may have kMaxXmlNodesFloor nodes, and one more for each kXmlBytesPerNode bytes.
// A file with more fails to parse.
constexpr long kMaxXmlNodesFloor = 250000;
constexpr long kXmlBytesPerNode = 12;
constexpr long kXmlNodesPerElement = 2;
constexpr long MaxXmlNodes(std::size_t textLength) {
    return kMaxXmlNodesFloor + static_cast<long>(textLength / kXmlBytesPerNode);
}

// Whether the element nesting of the NUL-terminated text stays within maxDepth, following the
// way TinyXML 1 tells elements, end tags, comments, character data, declarations and other markup
// apart. It never reads a nesting as shallower than the parse would make it; a text the parse
// would reject anyway may be judged either way.
bool XmlNestingWithin(const char* text, int maxDepth);

// Where one child element of an item file's root lies in the file's text, as the parse reads it
// (line ends made LF): from its '<' to past the '>' that ends it. With the encoding the parse read
// the text in, it is all that reading that element again on its own needs.
struct XmlElementPlace {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0; // 0: no place known
    bool Utf8 = false;        // read as UTF-8 (a byte-order mark or the declaration said so)
    bool Ansi = false;        // made UTF-8 from Windows-1252 before it was read (see LoadBuffer)
};

// The most children of the root whose places a parse gives: the first this many. A folder lists at
// most 100,000 contacts, groups and notes, and a file of millions of tiny elements would otherwise
// keep a place for each of them.
constexpr std::size_t kMaxXmlElementPlaces = 100000;

// Parses an item file into document and releases the buffer (delete[]), whatever the outcome.
// buffer holds length bytes of the file and has room for one more (the archive reader allocates
// UncompressedSize + 1 bytes): a NUL is stored there, line ends are made LF in place (CR LF and a
// lone CR), and the text up to its first NUL is parsed, added after whatever the document holds.
// A file whose declaration names Windows-1252, or a code page it contains, is first made UTF-8
// through the ANSI code page (Windows-1252), each byte the character of that code page; so is one
// that names another encoding and is not valid UTF-8. The record's texts are then UTF-8 whatever
// the file's encoding: a character reference that TinyXML would not store as the character it
// names (a zero, a surrogate, a number past U+10FFFF, or past ASCII in a text not read as UTF-8,
// where TinyXML stores one byte) is read as that character's UTF-8, U+FFFD when it names none; a
// surrogate pair written as two references names the one character of the pair.
// References in comments and character data stay as written.
// True when TinyXML reports no error. False for a TinyXML error (an empty text is one), for a
// nesting deeper than kMaxXmlElementDepth, an element with more than kMaxXmlAttributesPerElement
// attributes, a document of more than MaxXmlNodes nodes, and for a negative length.
// rootChildren, when given, receives the place of each child element of the root, in order, up to
// kMaxXmlElementPlaces of them (none after a failed parse). nodeBoundLength: the node bound is
// reckoned for a text of at least this length, so one element read again alone has the bound of the
// file it was read from.
bool LoadBuffer(TiXmlDocument& document, char* buffer, std::int32_t length,
                std::vector<XmlElementPlace>* rootChildren = nullptr,
                std::size_t nodeBoundLength = 0);

// The line-end normalisation of LoadBuffer on its own: from text up to its first NUL, CR LF and a
// lone CR become LF; the result is NUL-terminated. Returns the new length.
std::size_t NormalizeLineEnds(char* text);
