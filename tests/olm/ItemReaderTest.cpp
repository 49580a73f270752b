// The item reader's document handling: ParseBuffer / LoadBuffer, the nesting bound, ClearDocument,
// and the two conversions Utf8ToCString and ParseOlmDate.
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemTestSupport.h"
#include "tests/olm/ZipReaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>

using namespace item_test;

namespace {

int DocumentDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlElement* child = node->FirstChildElement(); child;
         child = child->NextSiblingElement())
        deepest = std::max(deepest, 1 + DocumentDepth(child));
    return deepest;
}

std::string Nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

TEST(ItemReaderTest, LineEndsBecomeLineFeeds) {
    char text[] = "a\r\nb\rc\n\r\nd";
    EXPECT_EQ(NormalizeLineEnds(text), 8u);
    EXPECT_STREQ(text, "a\nb\nc\n\nd");

    // Character data keeps white space, so the normalised line ends show in the text.
    COlmItemReader reader;
    ASSERT_TRUE(Parse(reader, "<r><![CDATA[a\r\nb\rc]]></r>"));
    EXPECT_STREQ(reader.m_Document.FirstChildElement()->GetText(), "a\nb\nc");
}

TEST(ItemReaderTest, ParseAddsToWhatTheDocumentHoldsUntilCleared) {
    COlmItemReader reader;
    ASSERT_TRUE(Parse(reader, "<first/>"));
    ASSERT_TRUE(Parse(reader, "<second/>"));
    EXPECT_STREQ(reader.m_Document.FirstChildElement()->Value(), "first");

    EXPECT_EQ(reader.ClearDocument(), 1);
    EXPECT_EQ(reader.m_Document.FirstChild(), nullptr);
    ASSERT_TRUE(Parse(reader, "<second/>"));
    EXPECT_STREQ(reader.m_Document.FirstChildElement()->Value(), "second");
}

TEST(ItemReaderTest, ParseResults) {
    struct Case {
        std::string xml;
        bool parses;
        bool hasRoot;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true, false},
        {"<!-- only a comment -->", true, false},
        {"", false, false},
        {"   \n  ", false, false},
        {"<a><b></a>", false, true},
        {"<a>", false, true},
        {"<a x=\"1></a>", false, true},
        {"<a></b>", false, true},
        {"<a>&#xZZ;</a>", false, true},
        {"\xEF\xBB\xBF<a>\xC3\xA9</a>", true, true},
        {"<a/>trailing text is not read", true, true},
    };
    for (const Case& c : cases) {
        COlmItemReader reader;
        EXPECT_EQ(Parse(reader, c.xml), c.parses) << c.xml;
        EXPECT_EQ(reader.m_Document.FirstChildElement() != nullptr, c.hasRoot) << c.xml;
        reader.ClearDocument();
    }
}

TEST(ItemReaderTest, ParseStopsAtTheGivenLengthAndAtTheFirstZeroByte) {
    COlmItemReader reader;
    const std::string bytes = "<a>kept</a><b/>";
    ASSERT_TRUE(reader.ParseBuffer(EntryBuffer(bytes), 11));
    EXPECT_STREQ(reader.m_Document.FirstChildElement()->GetText(), "kept");
    EXPECT_EQ(reader.m_Document.FirstChildElement()->NextSiblingElement(), nullptr);
    reader.ClearDocument();

    const std::string withZero("<a>x</a>\0<b/>", 13);
    ASSERT_TRUE(reader.ParseBuffer(EntryBuffer(withZero), 13));
    EXPECT_EQ(reader.m_Document.FirstChildElement()->NextSiblingElement(), nullptr);
}

TEST(ItemReaderTest, ANegativeLengthIsRefusedAndTheBufferStillReleased) {
    COlmItemReader reader;
    EXPECT_FALSE(reader.ParseBuffer(EntryBuffer("<a/>"), -1));
    EXPECT_FALSE(reader.ParseBuffer(nullptr, 0));
}

TEST(ItemReaderTest, NestingDeeperThanTheBoundFailsBeforeTinyXmlRecurses) {
    COlmItemReader reader;
    EXPECT_TRUE(Parse(reader, Nested(kMaxXmlElementDepth)));
    EXPECT_EQ(DocumentDepth(&reader.m_Document), kMaxXmlElementDepth);
    reader.ClearDocument();
    EXPECT_FALSE(Parse(reader, Nested(kMaxXmlElementDepth + 1)));
    EXPECT_EQ(reader.m_Document.FirstChild(), nullptr) << "refused before parsing";

    // Deep enough to overflow a thread's stack if TinyXML were let at it: opening tags only, and
    // with attributes and text between them.
    std::string deep;
    for (int i = 0; i < 300000; ++i)
        deep += "<e x='1'>t";
    EXPECT_FALSE(Parse(reader, deep));
}

TEST(ItemReaderTest, AnElementWithTooManyAttributesFailsToParse) {
    auto element = [](int attributes) {
        std::string xml = "<r><e";
        for (int i = 0; i < attributes; ++i)
            xml += " a" + std::to_string(i) + "='v'";
        return xml + "/></r>";
    };
    COlmItemReader reader;
    EXPECT_TRUE(Parse(reader, element(kMaxXmlAttributesPerElement)));
    reader.ClearDocument();
    EXPECT_FALSE(Parse(reader, element(kMaxXmlAttributesPerElement + 1)));
    EXPECT_EQ(reader.m_Document.FirstChild(), nullptr) << "refused before parsing";
}

TEST(ItemReaderTest, ADocumentOfTooManyNodesForItsLengthFailsToParse) {
    // Each unit adds its number of nodes inside the root, an element or a declaration counting as
    // two (TinyXML spends twice as much on them); one-node comments make up the rest. Four-byte
    // elements up to a count of one node per 16 bytes, the rest of a 64 MB file one text, took
    // 1.1 GB to read.
    struct Unit {
        const char* xml;
        long nodes;
    } units[] = {
        {"<e/>", 2},     {"<e a='v' b='w'/>", 4},     {"t<e/>", 3},
        {"<!--c-->", 1}, {"<e><![CDATA[c]]></e>", 3}, {"<e><?xml?></e>", 4},
    };
    const std::string filler = "<!---->";
    const long root = kXmlNodesPerElement; // <r></r>
    auto length = [&](const Unit& unit, long nodes) {
        const long units = (nodes - root) / unit.nodes;
        return static_cast<std::size_t>(7 + units * static_cast<long>(std::strlen(unit.xml)) +
                                        ((nodes - root) - units * unit.nodes) *
                                            static_cast<long>(filler.size()));
    };
    auto document = [&](const Unit& unit, long nodes) {
        std::string xml = "<r>";
        long left = nodes - root;
        for (; left >= unit.nodes; left -= unit.nodes)
            xml += unit.xml;
        for (; left > 0; --left)
            xml += filler;
        xml += "</r>";
        EXPECT_EQ(xml.size(), length(unit, nodes));
        return xml;
    };
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.xml);
        // The most nodes a document of such units may have: where its node count meets what its
        // length allows.
        long most = kMaxXmlNodesFloor;
        for (long step = 1 << 24; step > 0; step /= 2) {
            if (most + step <= MaxXmlNodes(length(unit, most + step)))
                most += step;
        }
        COlmItemReader reader;
        EXPECT_TRUE(Parse(reader, document(unit, most)));
        reader.ClearDocument();
        EXPECT_FALSE(Parse(reader, document(unit, most + 1)));
        EXPECT_EQ(reader.m_Document.FirstChild(), nullptr) << "refused before parsing";
    }
}

// The bound as the README states it, in its own numbers: 250,000 nodes, plus one for every whole
// 12 bytes of the file, an element counting two and a text one. At each length the document with
// exactly that many nodes parses and one with a node more does not.
TEST(ItemReaderTest, TheNodeBoundIsAQuarterMillionPlusOnePerTwelveBytes) {
    // <r>, a text of the length left over, one or two comments, two-node elements, </r>.
    auto document = [](std::size_t length, long nodes) {
        const long comments = (nodes - 3) % 2 == 1 ? 1 : 2;
        const long elements = (nodes - 3 - comments) / 2;
        std::string xml = "<r>";
        xml.append(length - 7 - 4 * elements - 7 * comments, 't');
        for (long i = 0; i < comments; ++i)
            xml += "<!---->";
        for (long i = 0; i < elements; ++i)
            xml += "<e/>";
        xml += "</r>";
        EXPECT_EQ(xml.size(), length);
        return xml;
    };
    struct Case {
        std::size_t length;
        long nodes;
        bool parses;
    } cases[] = {
        {1200011, 350000, true}, // 1,200,011 / 12 = 100,000 and 11 bytes over
        {1200011, 350001, false},
        {6000000, 750000, true},
        {6000000, 750001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, " + std::to_string(c.nodes) + " nodes");
        COlmItemReader reader;
        EXPECT_EQ(Parse(reader, document(c.length, c.nodes)), c.parses);
    }
}

TEST(ItemReaderTest, ItemFilesOfRealSizedNodesParseFarBeyondTheFloor) {
    // A calendar of 40,000 events spends more than thirty bytes on each of its nodes.
    std::string xml = "<calendar>";
    for (int i = 0; i < 40000; ++i)
        xml += "<appointment><OPFCalendarEventGetIsAllDayEvent>0</OPFCalendarEventGetIsAllDayEvent>"
               "<OPFCalendarEventCopySummary>Standup</OPFCalendarEventCopySummary>"
               "<OPFCalendarEventCopyLocation>Room 1</OPFCalendarEventCopyLocation>"
               "<OPFCalendarEventCopyAttendeeList><appointmentAttendee "
               "OPFCalendarAttendeeAddress=\"a@b.c\" OPFCalendarAttendeeType=\"1\"/>"
               "</OPFCalendarEventCopyAttendeeList></appointment>";
    xml += "</calendar>";
    COlmItemReader reader;
    EXPECT_TRUE(Parse(reader, xml));
}

TEST(ItemReaderTest, NestingIsJudgedTheWayTinyXmlReadsTheMarkup) {
    // End tags hidden where TinyXML does not read them as end tags must not make the nesting look
    // shallower; markup that is not an element must not make it deeper.
    struct Case {
        std::string xml;
        int depth; // as TinyXML builds it
    } cases[] = {
        {"<a><b><c/></b></a>", 3},
        {"<a><!-- </a></a></a> --><b><c></c></b></a>", 3},
        // Comments hold no references: "&#x4-->" ends the comment (a fuzz find).
        {"<a><!-- &#x4--><b><c/></b><!-- x41; --></a>", 3},
        {"<a x=\"</a></a>\" y='</a>'><b><c></c></b></a>", 3},
        {"<a><![CDATA[</a></a>]]><b><c></c></b></a>", 3},
        {"<a><!DOCTYPE x></a>", 1},
        {"<a><?xml version=\"</a></a>\"?><b><c/></b></a>", 3},
        {"<a>&#x3c;/a&gt;<b><c></c></b></a>", 3},
        {"<a>text</a><!-- after --><b><c></c></b>", 2},
        {"\xEF\xBB\xBF<a><b t=\"\xF0\"/></b></a>\"><c><d></d></c></b></a>", 4},
        {"<?xml version=\"1.0\"?><a><b t=\"\xF0\"/></b></a>\"><c><d></d></c></b></a>", 4},
        {"<a>< b><c></c></a>", 2},
        {"<_a><\xC3\xA9><c/></\xC3\xA9></_a>", 3},
    };
    for (const Case& c : cases) {
        COlmItemReader reader;
        ASSERT_TRUE(Parse(reader, c.xml)) << c.xml << ": " << reader.m_Document.ErrorDesc();
        EXPECT_EQ(DocumentDepth(&reader.m_Document), c.depth) << c.xml;
        EXPECT_TRUE(XmlNestingWithin(c.xml.c_str(), c.depth)) << c.xml;
        EXPECT_FALSE(XmlNestingWithin(c.xml.c_str(), c.depth - 1)) << c.xml;
    }
}

TEST(ItemReaderTest, Utf8ToCStringDecodesUtf8OrFallsBackToTheAnsiCodePage) {
    EXPECT_EQ(COlmItemReader::Utf8ToCString("abc"), u"abc");
    EXPECT_EQ(COlmItemReader::Utf8ToCString("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(COlmItemReader::Utf8ToCString("\xE9"), u"\u00E9") << "Windows-1252 E9";
    EXPECT_EQ(COlmItemReader::Utf8ToCString("\x80"), u"\u20AC") << "Windows-1252 80";
    EXPECT_EQ(COlmItemReader::Utf8ToCString("Zo\xC3\xAB \xF0\x9F\x98\x80"), u"Zo\u00EB \U0001F600");
    EXPECT_EQ(COlmItemReader::Utf8ToCString(""), u"");
}

TEST(ItemReaderTest, ParseOlmDateReadsTheClockValuesOrNothing) {
    EXPECT_EQ(COlmItemReader::ParseOlmDate(u"2011-03-04T08:15:00"),
              FileTimeOf(2011, 3, 4, 8, 15, 0));
    EXPECT_EQ(COlmItemReader::ParseOlmDate(u"2018-06-20T23:49:52"),
              FileTimeOf(2018, 6, 20, 23, 49, 52));
    // Unreadable dates give nothing rather than the current time.
    for (const char16_t* text : {u"2011-03-04", u"2011-13-45T99", u"", u"T", u"2011-03-04t08:15:00",
                                 u"1500-01-01T00:00:00", u"2011-03-04T08:15:00T"})
        EXPECT_EQ(COlmItemReader::ParseOlmDate(text), std::nullopt);
}

TEST(ItemReaderTest, SetEncodeHeadersStoresAndReturnsTheValue) {
    COlmItemReader reader;
    EXPECT_EQ(reader.m_bEncodeHeaders, 0);
    EXPECT_EQ(reader.SetEncodeHeaders(1), 1);
    EXPECT_EQ(reader.m_bEncodeHeaders, 1);
}

} // namespace

// Each child element of the root read again alone, from the place the whole file's parse gave
// for it: the element is the one child of its document and reads as it did in the whole file,
// whatever stands around it, with the node bound of the whole file rather than of its own length.
TEST(ItemReaderTest, AnElementIsReadAgainAloneFromItsPlace) {
    std::string dense = "<a>";
    for (int i = 0; i < 200000; ++i) // 400,000 nodes in 800 KB: more than 800 KB alone may hold
        dense += "<e/>";
    dense += "</a>";
    const struct {
        const char* what;
        std::string file;
        std::size_t elements;
    } cases[] = {
        {"CR LF line ends, markup between the elements",
         "<r>\r\n<a><b>1\r\nx</b></a>\r\n<!-- <a>no</a> --><a x='&#0;'><b>2&#xD83D;&#xDE00;</b></a>"
         "text<![CDATA[<a>]]><a/><?xml version='1.0'?><a>\r<b>4</b></a></r>",
         4},
        {"a byte-order mark", "\xEF\xBB\xBF<r><a><b>\xC3\xA9&#x100;</b></a><a><b>2</b></a></r>", 2},
        {"a declaration naming UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a><b>&#x1F600;</b></a></r>", 1},
        {"a declaration naming Windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\xE9<a x='\x80'><b>caf\xE9 "
         "&#233;</b></a>\x9F\x9F<a><b>\x80&#x20AC;</b></a><a/></r>",
         3},
        {"an element denser than its own length allows",
         "<r>" + std::string(1200000, 't') + dense + "<a><b>last</b></a></r>", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder folder;
        const std::string path = folder.Write("items.xml", c.file);
        COlmItemReader reader;
        ASSERT_EQ(reader.m_ZipReader.ScanArchive(std::u16string(path.begin(), path.end())),
                  OlmScanOutcome::Completed);
        const OlmArchiveEntry entry{u"items.xml", 0, c.file.size(), c.file.size()};
        ASSERT_TRUE(reader.ParseBuffer(reader.m_ZipReader.ReadItemFile(entry),
                                       static_cast<std::int32_t>(c.file.size())));
        ASSERT_EQ(reader.m_ElementPlaces.size(), c.elements);
        const std::vector<XmlElementPlace> places = reader.m_ElementPlaces;
        std::vector<std::string> whole;
        for (const TiXmlElement* a = RootChild(reader, 1); a; a = a->NextSiblingElement()) {
            TiXmlPrinter printer;
            a->Accept(&printer);
            whole.push_back(printer.Str());
        }
        reader.ClearDocument();
        ASSERT_EQ(whole.size(), c.elements);
        for (std::size_t i = 0; i < places.size(); ++i) {
            ASSERT_TRUE(reader.ParseElement(entry, places[i])) << i;
            EXPECT_LT(reader.m_nLastParseLength, places[i].Length + 64);
            const TiXmlElement* alone = RootChild(reader, 1);
            ASSERT_NE(alone, nullptr);
            EXPECT_EQ(alone->NextSiblingElement(), nullptr);
            TiXmlPrinter printer;
            alone->Accept(&printer);
            EXPECT_EQ(printer.Str(), whole[i]) << i;
            reader.ClearDocument();
        }
        // A place the member no longer reaches holds no element.
        XmlElementPlace beyond = places.back();
        beyond.Offset = static_cast<std::uint32_t>(c.file.size());
        EXPECT_FALSE(reader.ParseElement(entry, beyond));
        reader.ClearDocument();
    }
}

// Places are kept for the first kMaxXmlElementPlaces children of the root, not for every one of
// a file of millions of tiny elements; those kept still find their elements.
TEST(ItemReaderTest, PlacesAreKeptForTheFirstChildrenOnly) {
    std::string file = "<r>";
    for (std::size_t i = 1; i <= kMaxXmlElementPlaces + 5; ++i)
        file += "<a n='" + std::to_string(i) + "'/>";
    file += "</r>";
    CScratchFolder folder;
    const std::string path = folder.Write("items.xml", file);
    COlmItemReader reader;
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(std::u16string(path.begin(), path.end())),
              OlmScanOutcome::Completed);
    const OlmArchiveEntry entry{u"items.xml", 0, file.size(), file.size()};
    ASSERT_TRUE(reader.ParseBuffer(reader.m_ZipReader.ReadItemFile(entry),
                                   static_cast<std::int32_t>(file.size())));
    ASSERT_EQ(reader.m_ElementPlaces.size(), kMaxXmlElementPlaces);
    const XmlElementPlace last = reader.m_ElementPlaces.back();
    reader.ClearDocument();
    EXPECT_TRUE(reader.m_ElementPlaces.empty());
    ASSERT_TRUE(reader.ParseElement(entry, last));
    EXPECT_EQ(Str(RootChild(reader, 1)->Attribute("n")), std::to_string(kMaxXmlElementPlaces));
}
