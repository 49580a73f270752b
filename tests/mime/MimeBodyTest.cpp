// Body parts and messages: the text form of multipart entities, content limits, boundaries, the
// Date field, and the parser reading back what the writer writes.
#include "mime/MimeBody.h"
#include "mime/MimeMessage.h"
#include "platform/FileException.h"
#include "tests/platform/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Sizes the buffer with GetLength, stores into it, and returns only the n bytes Store reports,
// since GetLength may be larger than the text; when length is given it receives the buffer size,
// so a test can compare the estimate with what was written.
std::string StoreText(const CMimeBody& body, std::uint64_t* length = nullptr) {
    std::vector<char> buffer(static_cast<size_t>(body.GetLength()));
    const auto n = body.Store(buffer.data(), buffer.size());
    if (length)
        *length = buffer.size();
    return std::string(buffer.data(), static_cast<size_t>(n));
}

} // namespace

TEST(MimeBody, EmptyMessageStoresAsTheEmptyLine) {
    CMimeMessage message;
    EXPECT_EQ(StoreText(message), "\r\n");
}

// The boundary is set without a Content-Type, and SetBoundary still yields multipart/mixed. Each
// child follows CR LF --B CR LF, so "one" needs no line end of its own, and the closing CR LF
// --B-- CR LF ends the entity.
TEST(MimeBody, MultipartLayout) {
    CMimeMessage message;
    message.SetSubject("s");
    message.SetBoundary("B");
    CMimeBody* first = message.CreatePart();
    first->SetContentType("text/plain");
    first->SetText("one");
    // With no fields and no content, this child adds only the blank line between its delimiter and
    // the next.
    message.CreatePart(); // an empty child stands as CR LF alone
    std::uint64_t length = 0;
    const std::string text = StoreText(message, &length);
    EXPECT_EQ(text, "Subject: s\r\n"
                    "Content-Type: multipart/mixed; boundary=\"B\"\r\n"
                    "\r\n--B\r\n"
                    "Content-Type: text/plain\r\n\r\none"
                    "\r\n--B\r\n"
                    "\r\n"
                    "\r\n--B--\r\n");
    // GetLength is an upper bound: here it exceeds the stored text by at least two bytes.
    EXPECT_LE(text.size() + 2, length);
}

// A before argument that is a child puts the new part in front of it, so b lands between a and c;
// a pointer that is not a child, like stranger, appends at the end.
TEST(MimeBody, CreatePartInsertsBeforeAChildOrAppends) {
    CMimeBody parent;
    CMimeBody* a = parent.CreatePart();
    CMimeBody* c = parent.CreatePart("image");
    CMimeBody* b = parent.CreatePart("text", c);
    CMimeBody stranger;
    CMimeBody* d = parent.CreatePart(nullptr, &stranger);
    std::vector<CMimeBody*> order;
    for (const auto& p : parent.GetParts())
        order.push_back(p.get());
    EXPECT_EQ(order, (std::vector<CMimeBody*>{a, b, c, d}));
    parent.ErasePart(b);
    EXPECT_EQ(parent.GetParts().size(), 3u);
    parent.DeleteAllParts();
    EXPECT_TRUE(parent.GetParts().empty());
}

// Multipart content with no boundary cannot be written. Store then returns all bits set, which a
// caller can tell apart from zero bytes written.
TEST(MimeBody, AMultipartWithoutBoundaryFailsToStore) {
    CMimeBody body;
    body.SetContentType("multipart/mixed");
    body.CreatePart();
    std::vector<char> buffer(static_cast<size_t>(body.GetLength()));
    EXPECT_EQ(body.Store(buffer.data(), buffer.size()), ~std::uint64_t(0));
    EXPECT_EQ(body.Store(buffer.data(), 3), 0u); // the header does not fit
}

// SetContent answers true in every case, yet only sizes from 1 to kMimeMaxContentSize - 1 are
// kept; 0 and the limit itself leave no content. The type and the name parameter still come from
// the file name, with the name cut after the last backslash.
TEST(MimeBody, SetContentLimitsAndNames) {
    struct Case {
        std::uint64_t size;
        bool kept;
    } cases[] = {
        {0, false}, {1, true}, {kMimeMaxContentSize - 1, true}, {kMimeMaxContentSize, false}};
    // One buffer of the largest size serves every case, and each copy reads only k.size bytes of
    // it.
    const std::string data(kMimeMaxContentSize, 'd');
    for (const Case& k : cases) {
        CMimeBody part;
        EXPECT_TRUE(part.SetContent("C:\\dir\\a.pdf", data.data(), k.size));
        EXPECT_EQ(part.GetContentLength(), k.kept ? k.size : 0u);
        EXPECT_EQ(part.GetContent() != nullptr, k.kept);
        EXPECT_STREQ(part.GetContentType(), "application/pdf; name=\"a.pdf\"");
    }
    for (const Case& k : cases) {
        CMimeBody part;
        // The extra byte keeps the size 0 case a real, non-null allocation.
        std::unique_ptr<char[]> owned(new char[k.size + 1]);
        const char* raw = owned.get();
        EXPECT_TRUE(part.SetContent("b.gif", std::move(owned), k.size));
        EXPECT_EQ(part.GetContentLength(), k.kept ? k.size : 0u);
        EXPECT_EQ(part.GetContent(), k.kept ? raw : nullptr); // taken over, not copied
        EXPECT_STREQ(part.GetContentType(), "image/gif; name=\"b.gif\"");
    }
    // A type set beforehand is kept, and only the name parameter is added to it.
    CMimeBody typed;
    typed.SetContentType("image/png");
    typed.SetContent("plain.png", "x", 1);
    EXPECT_STREQ(typed.GetContentType(), "image/png; name=\"plain.png\"");
    EXPECT_EQ(std::string(typed.GetContent()), "x");
}

// SetText returns the count of characters kept. With a count of 2 only "he" remains, and the
// content still reads as a NUL-ended string.
TEST(MimeBody, SetTextAndBuffers) {
    CMimeBody part;
    EXPECT_EQ(part.SetText("hello"), 5);
    EXPECT_STREQ(part.GetContent(), "hello");
    EXPECT_EQ(part.SetText("hello", 2), 2);
    EXPECT_STREQ(part.GetContent(), "he");
    EXPECT_TRUE(part.AllocateBuffer(10));
    EXPECT_EQ(part.GetContentLength(), 10u);
    // 0x100000000 is 2^32; the failed request also drops the 10 bytes already held.
    EXPECT_FALSE(part.AllocateBuffer(0x100000000ull)); // more than the length can describe
    EXPECT_EQ(part.GetContentLength(), 0u);
    part.FreeBuffer();
    EXPECT_EQ(part.GetContent(), nullptr);
}

// Twenty boundaries pass the counter digit through 9 at least twice. The counter carries over
// between headers, so only each step from the last is checked, never the starting digit; both
// six-digit fields must stay at or below 32767.
TEST(MimeBody, GeneratedBoundariesCountOneToNine) {
    const std::regex pattern("__=_Part_Boundary_00([1-9])_(\\d{6})\\.(\\d{6})");
    std::vector<int> counters;
    for (int i = 0; i < 20; ++i) {
        CMimeHeader header;
        header.SetBoundary();
        std::smatch m;
        const std::string boundary = header.GetBoundary();
        ASSERT_TRUE(std::regex_match(boundary, m, pattern)) << boundary;
        EXPECT_LE(std::stoi(m[2]), 32767);
        EXPECT_LE(std::stoi(m[3]), 32767);
        counters.push_back(std::stoi(m[1]));
    }
    // Whatever earlier tests used up, the counter runs 1..9 and wraps.
    for (size_t i = 1; i < counters.size(); ++i)
        EXPECT_EQ(counters[i], counters[i - 1] % 9 + 1);
}

// A missing or non-multipart type becomes multipart/mixed. A multipart type keeps its spelling and
// parameters and gets boundary appended, and an old boundary is replaced.
TEST(MimeBody, SetBoundaryTable) {
    struct Case {
        const char* before; // null: no Content-Type
        const char* after;
    } cases[] = {
        {nullptr, "multipart/mixed; boundary=\"X\""},
        {"multipart/mixed", "multipart/mixed; boundary=\"X\""},
        {"Multipart/Related; type=\"a\"", "Multipart/Related; type=\"a\"; boundary=\"X\""},
        {"text/plain; charset=\"UTF-8\"", "multipart/mixed; boundary=\"X\""},
        {"multipart/mixed; boundary=\"old\"", "multipart/mixed; boundary=\"X\""},
    };
    for (const Case& k : cases) {
        CMimeHeader header;
        if (k.before)
            header.SetContentType(k.before);
        header.SetBoundary("X");
        EXPECT_STREQ(header.GetContentType(), k.after);
    }
}

// The round trip covers four kinds of part. A quoted-printable page with a long line, an '=' sign,
// and both CR LF and bare LF must come back byte for byte. The thousand base64 bytes take the
// values i * 7. The empty part is the one left unfound, and the 8bit text has no line end.
TEST(MimeBody, LoadReadsBackWhatStoreWrites) {
    CMimeMessage message;
    message.SetFrom("=?utf-8?B?w6k=?=");
    message.SetContentType("multipart/mixed");
    message.SetBoundary();
    CMimeBody* html = message.CreatePart();
    html->SetContentType("text/html");
    html->SetCharset("UTF-8");
    html->SetTransferEncoding("quoted-printable");
    const std::string page = "<p>caf\xC3\xA9 " + std::string(200, 'x') + " = ok</p>\r\nnext line\n";
    html->SetText(page.c_str());
    CMimeBody* attachment = message.CreatePart();
    attachment->SetTransferEncoding("base64");
    std::string binary;
    for (int i = 0; i < 1000; ++i)
        binary.push_back(static_cast<char>(i * 7));
    attachment->SetContent("data.bin", binary.data(), binary.size());
    attachment->SetContentID("cid1");
    message.CreatePart(); // an attachment that was not found
    CMimeBody* plain = message.CreatePart();
    plain->SetContentType("text/plain");
    plain->SetTransferEncoding("8bit");
    plain->SetText("no line break at the end");

    const std::string text = StoreText(message);
    CMimeBody back;
    // Load returns the count of bytes it consumed, here the whole stored text.
    EXPECT_EQ(back.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
    // The encoded From value comes back decoded to its UTF-8 bytes.
    EXPECT_STREQ(back.GetFieldValue("From"), "\xC3\xA9");
    // The multipart root keeps no content of its own; all of it went into the four children.
    EXPECT_EQ(back.GetContentLength(), 0u);
    ASSERT_EQ(back.GetParts().size(), 4u);
    auto it = back.GetParts().begin();
    const CMimeBody& p1 = **it++;
    EXPECT_EQ(p1.GetParameter("Content-Type", "charset"), "UTF-8");
    EXPECT_EQ(std::string(p1.GetContent(), p1.GetContentLength()), page);
    const CMimeBody& p2 = **it++;
    EXPECT_EQ(std::string(p2.GetContent(), p2.GetContentLength()), binary);
    EXPECT_EQ(p2.GetParameter("Content-Type", "name"), "data.bin");
    EXPECT_STREQ(p2.GetFieldValue("Content-ID"), "cid1");
    const CMimeBody& p3 = **it++;
    EXPECT_TRUE(p3.GetFields().empty());
    EXPECT_EQ(p3.GetContentLength(), 0u);
    const CMimeBody& p4 = **it++;
    // The CR LF before the closing delimiter belongs to the delimiter, not to this text.
    EXPECT_EQ(std::string(p4.GetContent(), p4.GetContentLength()), "no line break at the end");
}

// The table covers empty and broken input. "Content-Type: text/plain" is 24 characters, the two
// line ends add 4, and "body" adds 4, so 32 is the whole text.
TEST(MimeBody, LoadOfBrokenInputTable) {
    struct Case {
        std::string text;
        std::int64_t consumed; // -1: the whole text
        size_t parts;
    } cases[] = {
        {"", 0, 0},
        {"no header line end", 0, 0},
        {"Content-Type: text/plain\r\n\r\nbody", 32, 0},
        // A multipart entity whose boundary never occurs keeps its text as content.
        {"Content-Type: multipart/mixed; boundary=\"Q\"\r\n\r\nno parts", -1, 0},
        // No closing delimiter: the last child runs to the end.
        {"Content-Type: multipart/mixed; boundary=\"Q\"\r\n\r\n--Q\r\nA: b\r\n\r\nc", -1, 1},
        // A delimiter line without its line end.
        {"Content-Type: multipart/mixed; boundary=\"Q\"\r\n\r\n--Q", -1, 0},
        // An empty boundary is not multipart.
        {"Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n", -1, 0},
        // A child whose header cannot be read stays an empty part.
        {"Content-Type: multipart/mixed; boundary=\"Q\"\r\n\r\n--Q\r\nbroken\r\n--Q--\r\n", -1, 1},
    };
    for (const Case& k : cases) {
        CMimeBody body;
        // A negative consumed stands for the full text length.
        const auto expected =
            k.consumed < 0 ? static_cast<std::int64_t>(k.text.size()) : k.consumed;
        EXPECT_EQ(body.Load(k.text.data(), k.text.size()), expected) << k.text;
        EXPECT_EQ(body.GetParts().size(), k.parts) << k.text;
    }
}

// Builds kMimeMaxNestingDepth + 20 nested multipart levels, with the closing delimiters gathered
// in reverse order in tail. The trailing x keeps one boundary from being a prefix of another, as
// b1x against b10x. Load must still succeed, but the chain of first children stops at the limit.
TEST(MimeBody, DeepNestingStopsAtTheLimit) {
    std::string text;
    std::string tail;
    const int depth = kMimeMaxNestingDepth + 20;
    for (int i = 0; i < depth; ++i) {
        const std::string b = "b" + std::to_string(i) + "x";
        text += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n";
        tail = "\r\n--" + b + "--\r\n" + tail;
    }
    text += "Content-Type: text/plain\r\n\r\nleaf" + tail;
    CMimeBody body;
    EXPECT_GT(body.Load(text.data(), text.size()), 0);
    int levels = 0;
    const CMimeBody* part = &body;
    while (!part->GetParts().empty()) {
        part = part->GetParts().front().get();
        ++levels;
    }
    EXPECT_EQ(levels, kMimeMaxNestingDepth);
    // Levels below the limit are not parsed and stay as the deepest part's content.
    EXPECT_GT(part->GetContentLength(), 0u); // the rest stays text
}

// The names are written exactly as set, CC and BCC in capitals, in the order the setters ran. A
// message with no parts and no type gets no Content-Type.
TEST(MimeMessage, SettersUseTheExactFieldNames) {
    CMimeMessage m;
    m.SetFrom("f");
    m.SetTo("t");
    m.SetCC("c");
    m.SetBCC("b");
    m.SetSubject("s");
    EXPECT_EQ(StoreText(m), "From: f\r\nTo: t\r\nCC: c\r\nBCC: b\r\nSubject: s\r\n\r\n");
}

// Each case runs under a POSIX TZ string, whose sign is the reverse of the written offset:
// IST-5:30 gives +0530. The day of the month has no leading zero, and the time is padded.
TEST(MimeMessage, DateCarriesTheTrueOffsetOfTheInstant) {
    struct Case {
        const char* zone;
        int y, mo, d, h, mi, s;
        const char* expected;
    } cases[] = {
        {"IST-5:30", 2014, 5, 20, 9, 5, 7, "Tue, 20 May 2014 09:05:07 +0530"},
        {"UTC0", 2014, 1, 1, 0, 0, 0, "Wed, 1 Jan 2014 00:00:00 +0000"},
        {"EST5", 2014, 5, 20, 23, 59, 59, "Tue, 20 May 2014 23:59:59 -0500"},
        {"NST3:30", 2020, 2, 29, 12, 0, 0, "Sat, 29 Feb 2020 12:00:00 -0330"},
        // Summer time: the offset of the summer, not of the winter.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2014, 7, 14, 10, 0, 0, "Mon, 14 Jul 2014 10:00:00 +0200"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2014, 1, 14, 10, 0, 0, "Tue, 14 Jan 2014 10:00:00 +0100"},
        {"PST8PDT,M3.2.0,M11.1.0", 2014, 8, 1, 8, 30, 0, "Fri, 1 Aug 2014 08:30:00 -0700"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2014, 12, 25, 6, 0, 0, "Thu, 25 Dec 2014 06:00:00 +1100"},
    };
    for (const Case& k : cases) {
        ScopedTimeZone zone(k.zone);
        CMimeMessage m;
        m.SetDate(k.y, k.mo, k.d, k.h, k.mi, k.s);
        ASSERT_NE(m.GetFieldValue("Date"), nullptr) << k.zone;
        EXPECT_STREQ(m.GetFieldValue("Date"), k.expected) << k.zone;
    }
    // Under UTC, 1960 comes before the 1970 epoch, and SetDate then sets no Date field at all.
    ScopedTimeZone zone("UTC0");
    CMimeMessage before1970;
    before1970.SetDate(1960, 1, 1, 0, 0, 0);
    EXPECT_EQ(before1970.GetFieldValue("Date"), nullptr);
}

// Runs every room from 0 to the full length. The '#' bytes past room, plus 16 spare bytes, show
// that Store never writes outside the room it was given, even when it stops partway.
TEST(MimeBody, StoreNeverPassesTheRoomItIsGiven) {
    CMimeMessage message;
    message.SetSubject("subject");
    message.SetBoundary("BB");
    CMimeBody* html = message.CreatePart();
    html->SetContentType("text/html");
    html->SetTransferEncoding("quoted-printable");
    html->SetText("<p>caf\xC3\xA9 = text</p>");
    CMimeBody* data = message.CreatePart();
    data->SetTransferEncoding("base64");
    data->SetContent("d.bin", "0123456789", 10);
    const int length = message.GetLength();
    for (int room = 0; room <= length; ++room) {
        std::vector<char> buffer(static_cast<size_t>(length) + 16, '#');
        const std::uint64_t n = message.Store(buffer.data(), static_cast<std::uint64_t>(room));
        ASSERT_LE(n, static_cast<std::uint64_t>(room));
        for (size_t i = static_cast<size_t>(room); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '#') << "room " << room;
    }
}

TEST(MimeBody, ATextLongerThanItsLengthCanSayIsNeverStoredCutShort) {
    // 2 GB of content, never touched: the length cannot be said in an int, and a text stored in a
    // buffer of the saturated length would lose its end.
    CMimeMessage message;
    message.SetBoundary("B");
    CMimeBody* part = message.CreatePart();
    // 0x80000000 is 2^31 bytes, allocated but never written. Both the part and the message report
    // the saturated kMimeMaxLength.
    ASSERT_TRUE(part->AllocateBuffer(0x80000000ull));
    EXPECT_EQ(part->GetLength(), kMimeMaxLength);
    EXPECT_EQ(message.GetLength(), kMimeMaxLength);
    // written starts at 1, so the check below shows that StoreWhole reset it to 0 before throwing.
    std::uint64_t written = 1;
    EXPECT_THROW(message.StoreWhole(written), CMemoryException);
    EXPECT_EQ(written, 0u);

    // What fits is stored whole.
    part->SetText("text");
    // SetText replaces the large buffer, so the message is short again and StoreWhole returns the
    // whole text with its length in written.
    const auto text = message.StoreWhole(written);
    EXPECT_EQ(std::string(text.get(), written),
              "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\n\r\ntext\r\n--B--\r\n");
}
