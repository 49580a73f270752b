// Header fields, field coders and headers: parameters, the text form and its parser.
#include "mime/FieldCodeAddress.h"
#include "mime/FieldCodeParameter.h"
#include "mime/FieldCodeText.h"
#include "mime/MimeFieldCoderRegistry.h"
#include "mime/MimeHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests header fields and whole headers: which field coder each name gets, reading and setting
// parameters such as charset and name, and storing a field on one CR LF-ended line. It also covers
// encoding words when a charset is set, and loading fields and headers back from text. StoreText
// and StoreField size a buffer from GetLength and store into exactly that much, so an
// underestimated length cuts the output and fails the comparison. Load returns the number of bytes
// consumed, or 0 when the text is incomplete. The tables check that count together with the parsed
// name, value and charset.
std::string StoreText(const CMimeHeader& header) {
    // Store returns the number of bytes written, which may be less than the buffer size.
    std::vector<char> buffer(static_cast<size_t>(header.GetLength()));
    const auto n = header.Store(buffer.data(), buffer.size());
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string StoreField(const CMimeHeaderField& field) {
    std::vector<char> buffer(static_cast<size_t>(field.GetLength()));
    const auto n = field.Store(buffer.data(), buffer.size());
    return std::string(buffer.data(), static_cast<size_t>(n));
}

CMimeHeaderField Field(const char* name, const char* value, const char* charset = nullptr) {
    CMimeHeaderField f;
    f.SetName(name);
    f.SetValue(value);
    f.SetCharset(charset);
    return f;
}

} // namespace

// Names are compared without regard to case and only as whole names, so "Resent", "Resent-Tox" and
// "Bc" fall back to the base coder. Text coders start in kScanStateWholeValue and all other coders
// start in state 0.
TEST(MimeFieldCoderRegistry, FieldNamesGiveTheirCoders) {
    struct Case {
        const char* name;
        char kind; // t text, a address, p parameter, b base
    } cases[] = {
        // Every registered name as it is registered, then in other cases.
        {"Subject", 't'},
        {"Comments", 't'},
        {"Content-Description", 't'},
        {"From", 'a'},
        {"To", 'a'},
        {"Resent-To", 'a'},
        {"Cc", 'a'},
        {"Resent-Cc", 'a'},
        {"Bcc", 'a'},
        {"Resent-Bcc", 'a'},
        {"Reply-To", 'a'},
        {"Resent-Reply-To", 'a'},
        {"Content-Type", 'p'},
        {"Content-Disposition", 'p'},
        {"comments", 't'},
        {"CC", 'a'},
        {"BCC", 'a'},
        {"RESENT-TO", 'a'},
        {"resent-cc", 'a'},
        {"Resent-BCC", 'a'},
        {"content-disposition", 'p'},
        // Names that are not registered, also where a registered one is part of them.
        {"Date", 'b'},
        {"Content-ID", 'b'},
        {"Content-Transfer-Encoding", 'b'},
        {"X-Other", 'b'},
        {"Resent-From", 'b'},
        {"Resent", 'b'},
        {"Resent-Tox", 'b'},
        {"Bc", 'b'},
    };
    for (const Case& k : cases) {
        auto coder = CreateFieldCoder(k.name);
        // "b" means none of the three subclasses matched.
        const char kind = dynamic_cast<CFieldCodeText*>(coder.get())        ? 't'
                          : dynamic_cast<CFieldCodeAddress*>(coder.get())   ? 'a'
                          : dynamic_cast<CFieldCodeParameter*>(coder.get()) ? 'p'
                                                                            : 'b';
        EXPECT_EQ(kind, k.kind) << k.name;
        EXPECT_EQ(coder->GetInitialScanState(), kind == 't' ? kScanStateWholeValue : 0);
    }
    // Address fields split their value at "," and ":" but not at ";". Parameter fields do split at
    // ";".
    auto address = CreateFieldCoder("To");
    EXPECT_TRUE(address->IsFieldDelimiter(','));
    EXPECT_TRUE(address->IsFieldDelimiter(':'));
    EXPECT_FALSE(address->IsFieldDelimiter(';'));
    EXPECT_TRUE(CreateFieldCoder("Content-Type")->IsFieldDelimiter(';'));
}

// Parameter names match without regard to case, and blanks around "=" are skipped. "charsetx" is
// not taken for "charset". Surrounding quotes are removed, and an unclosed quote still counts as
// found but gives an empty value.
TEST(MimeHeaderField, ParameterTable) {
    struct Case {
        const char* value;
        const char* param;
        bool found;
        const char* expected;
    } cases[] = {
        {"text/plain; charset=\"UTF-8\"", "charset", true, "UTF-8"},
        {"text/plain; CHARSET=us-ascii", "charset", true, "us-ascii"},
        {"text/plain;charset = x.y", "charset", true, "x.y"},
        {"a/b; name=\"x\"; charset=c", "charset", true, "c"},
        {"a/b; charsetx=1; charset=2", "charset", true, "2"},
        {"a/b; name=\"unclosed", "name", true, ""},
        // Quotes inside a decoded name: the closing quote is the one before ";" or the end.
        {"a/b; name=\"a \"q\" b.pdf\"; x=1", "name", true, "a \"q\" b.pdf"},
        {"a/b; name=\"x;y\"", "name", true, "x;y"},
        {"a/b; name=\"a\"b", "name", true, "a"},
        {"text/plain", "charset", false, ""},
        {"text/plain; junk", "charset", false, ""},
        {"multipart/mixed; boundary=\"__=_Part_Boundary_001_000001.000002\"", "boundary", true,
         "__=_Part_Boundary_001_000001.000002"},
    };
    for (const Case& k : cases) {
        const CMimeHeaderField f = Field("Content-Type", k.value);
        // The preset text proves that GetParameter overwrites its output, emptying it when the
        // parameter is missing.
        std::string value = "left over";
        EXPECT_EQ(f.GetParameter(k.param, value), k.found) << k.value;
        EXPECT_EQ(value, k.expected) << k.value;
    }
}

// SetParameter appends "; name=\"value\"" and adds quotes only when the value lacks them. A name
// that already exists is matched without regard to case and replaced in place, keeping its
// original spelling. A null value gives empty quotes.
TEST(MimeHeaderField, SetParameterQuotesOnceAndReplacesInPlace) {
    CMimeHeaderField f = Field("Content-Type", "text/plain");
    f.SetParameter("charset", "UTF-8");
    EXPECT_STREQ(f.GetValue(), "text/plain; charset=\"UTF-8\"");
    f.SetParameter("name", "\"a.txt\"");
    EXPECT_STREQ(f.GetValue(), "text/plain; charset=\"UTF-8\"; name=\"a.txt\"");
    f.SetParameter("CHARSET", "x");
    EXPECT_STREQ(f.GetValue(), "text/plain; charset=\"x\"; name=\"a.txt\"");
    f.SetParameter("empty", nullptr);
    EXPECT_STREQ(f.GetValue(), "text/plain; charset=\"x\"; name=\"a.txt\"; empty=\"\"");
    // A value made of a lone quote reads back as empty.
    f.SetParameter("q", "\"");
    std::string q;
    EXPECT_TRUE(f.GetParameter("q", q));
    EXPECT_EQ(q, "");
    // GetBareValue cuts at the first ";" and drops the blanks before it.
    EXPECT_EQ(Field("Content-Type", "a/b ; c=d").GetBareValue(), "a/b");
    EXPECT_EQ(Field("Content-Type", "a/b").GetBareValue(), "a/b");
}

// A stored field is name + ": " + value + CR LF with no folding, so GetLength is the name, plus
// the value, plus 4. A 300-byte value stays on one line.
TEST(MimeHeaderField, StoreWritesTheValueUnchangedOnOneLine) {
    const std::string value(300, 'v');
    const CMimeHeaderField f = Field("Subject", value.c_str());
    EXPECT_EQ(f.GetLength(), 7 + 300 + 4);
    EXPECT_EQ(StoreField(f), "Subject: " + value + "\r\n");
    char small[16];
    // With room for less than the frame, Store writes nothing useful and returns 0. With room for
    // exactly the frame it returns 11: the line is ended and the value is dropped.
    EXPECT_EQ(Field("Subject", "x").Store(small, 10), 0u); // name + 4 is 11
    EXPECT_EQ(Field("Subject", "x").Store(small, 11), 11u);
    EXPECT_EQ(std::string(small, 11), "Subject: \r\n"); // the value is cut, the line ends
}

// A CR LF not followed by a tab becomes two blanks, and a lone CR or LF becomes one blank. This
// keeps an injected "Bcc:" inside the Subject value. Only CR LF followed by a tab survives, as a
// fold.
TEST(MimeHeaderField, LineBreaksInAValueNeverStartANewLine) {
    struct Case {
        const char* value;
        const char* line;
    } cases[] = {
        {"a\r\nBcc: x", "Subject: a  Bcc: x\r\n"}, {"a\nb\rc", "Subject: a b c\r\n"},
        {"a\r\n\tb", "Subject: a\r\n\tb\r\n"}, // a fold stays a fold
        {"end\r\n", "Subject: end  \r\n"},         {"\r\n\r\n", "Subject:     \r\n"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(StoreField(Field("Subject", k.value)), k.line) << k.value;
}

// With a charset set, a text field encodes its whole value as one word, " ok" included. An address
// field encodes only the display name that holds non-ASCII bytes and folds with CR LF TAB after
// each ",". Only Subject values are compared after Load, because folding changes the address text.
TEST(MimeHeaderField, ACharsetEncodesWordsWithNonAsciiBytes) {
    struct Case {
        const char* name;
        const char* value;
        const char* line;
    } cases[] = {
        {"Subject", "caf\xC3\xA9 ok", "Subject: =?utf-8?Q?caf=C3=A9=20ok?=\r\n"},
        {"Subject", "plain", "Subject: plain\r\n"},
        {"To", "J\xC3\xB6rg <j@x>, Ann <a@x>",
         "To: =?utf-8?B?SsO2cmc=?= <j@x>,\r\n\tAnn <a@x>\r\n"},
        {"To",
         "Fran\xC3\xA7"
         "oise <f@x>",
         "To: =?utf-8?Q?Fran=C3=A7oise?= <f@x>\r\n"},
        {"Subject", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Subject: =?utf-8?B?w6nDqcOpw6k=?=\r\n"},
    };
    for (const Case& k : cases) {
        const std::string line = StoreField(Field(k.name, k.value, "utf-8"));
        EXPECT_EQ(line, k.line);
        CMimeHeaderField back;
        EXPECT_EQ(back.Load(line.data(), static_cast<int>(line.size())),
                  static_cast<int>(line.size()));
        if (std::string(k.name) == "Subject") {
            EXPECT_STREQ(back.GetValue(), k.value);
        }
    }
    // These two calls fix one outcome of the static chooser each way: B for the first, Q for the
    // second.
    EXPECT_EQ(CFieldCodeBase::ChooseEncoding(4, 4), 'B');
    EXPECT_EQ(CFieldCodeBase::ChooseEncoding(10, 1), 'Q');
}

// The field's announced length sizes its line: with a charset name of 63 characters, the words
// of a value whose every byte is escaped need more room than a short name's. One value goes in
// the B form, the other (one byte in five beyond ASCII, the rest blanks) in the Q form.
TEST(MimeHeaderField, ALongCharsetNameNeverCutsTheValue) {
    // Builds ten groups of one byte above 0x7F followed by four blanks: 50 bytes, one in five
    // non-ASCII.
    std::string sparse;
    for (int i = 0; i < 10; ++i)
        sparse += "\xE9    ";
    // Uses charset lengths around 63 and 64 and well beyond the length of a word.
    for (size_t c : {5u, 60u, 63u, 64u, 70u, 200u}) {
        const std::string charset(c, 'c');
        for (const std::string& value : {std::string(50, '\xE9'), sparse}) {
            const std::string line = StoreField(Field("Subject", value.c_str(), charset.c_str()));
            CMimeHeaderField back;
            ASSERT_EQ(back.Load(line.data(), static_cast<int>(line.size())),
                      static_cast<int>(line.size()))
                << "charset length " << c;
            // Load must restore both the full value and the charset name, however long the name
            // is.
            EXPECT_EQ(back.GetValue(), value) << "charset length " << c;
            EXPECT_EQ(back.GetCharset(), charset) << "charset length " << c;
        }
    }
}

// The consumed count runs through the field's final CR LF. For example, "Subject: a\r\n\tb\r\n" is
// 16 bytes, and its value keeps the fold. A line without a colon yields an empty name and the
// whole line as its value. A continuation line before any field is skipped. A lone CR LF, a
// missing final CR LF and bare LF line ends all return 0.
TEST(MimeHeaderField, LoadTable) {
    struct Case {
        std::string text;
        int consumed;
        const char* name;
        const char* value;
        const char* charset;
    } cases[] = {
        {"Subject: a\r\n\tb\r\n\r\n", 16, "Subject", "a\r\n\tb", ""},
        {"Subject:   spaced\r\nX: y\r\n", 19, "Subject", "spaced", ""},
        {"Subject: =?utf-8?B?YWI=?=\r\n", 27, "Subject", "ab", "utf-8"},
        {"no colon here\r\n", 15, "", "no colon here", ""},
        {" lead\r\nTo: x\r\n", 14, "To", "x", ""}, // a continuation line without a field
        {"\r\n", 0, "", "", ""},                   // the end of the header
        {"Subject: unterminated", 0, "", "", ""},
        {" only continuation", 0, "", "", ""},
        {"Subject: bare lf\nTo: x\n", 0, "", "", ""},
    };
    for (const Case& k : cases) {
        CMimeHeaderField f;
        EXPECT_EQ(f.Load(k.text.data(), static_cast<int>(k.text.size())), k.consumed) << k.text;
        EXPECT_STREQ(f.GetName(), k.name) << k.text;
        EXPECT_STREQ(f.GetValue(), k.value) << k.text;
        EXPECT_STREQ(f.GetCharset(), k.charset) << k.text;
    }
}

// SetCharset adds a charset parameter to Content-Type, and stored text always ends with an empty
// line. A header with no fields stores just CR LF and defaults to text. GetMainType keeps the case
// of the type, while GetMediaType ignores it.
TEST(MimeHeader, SettersAndGetters) {
    CMimeHeader h;
    h.SetContentType("text/plain");
    h.SetCharset("UTF-8");
    EXPECT_EQ(StoreText(h), "Content-Type: text/plain; charset=\"UTF-8\"\r\n\r\n");
    EXPECT_EQ(h.GetMainType(), "text");
    EXPECT_EQ(h.GetMediaType(), MEDIA_TEXT);
    EXPECT_EQ(h.GetParameter("content-type", "charset"), "UTF-8");
    EXPECT_EQ(h.GetParameter("Content-Type", "name"), "");
    EXPECT_EQ(h.GetParameter("X-None", "name"), "");

    // SetFieldValue replaces a field whose name matches without regard to case. The stored name
    // takes the spelling of the later call ("Cc").
    h.SetFieldValue("CC", "one", nullptr);
    h.SetFieldValue("Cc", "two", nullptr);
    // The two fields are Content-Type and the single Cc field.
    ASSERT_EQ(h.GetFields().size(), 2u);
    EXPECT_STREQ(h.FindField("cc")->GetName(), "Cc");
    EXPECT_STREQ(h.GetFieldValue("CC"), "two");
    EXPECT_EQ(h.GetFieldValue("Bcc"), nullptr);

    h.SetTransferEncoding("base64");
    // The second SetContentID replaces the first, and its value is stored as given, without angle
    // brackets.
    h.SetContentID("<id@x>");
    h.SetContentID("id2");
    EXPECT_STREQ(h.GetTransferEncoding(), "base64");
    EXPECT_STREQ(h.GetFieldValue("Content-ID"), "id2");

    CMimeHeader empty;
    EXPECT_EQ(empty.GetMainType(), "text");
    EXPECT_EQ(empty.GetMediaType(), MEDIA_TEXT);
    EXPECT_EQ(StoreText(empty), "\r\n");
    empty.SetContentType("x-unknown/y");
    EXPECT_EQ(empty.GetMediaType(), MEDIA_UNKNOWN);
    empty.SetContentType("Multipart/Related");
    EXPECT_EQ(empty.GetMediaType(), MEDIA_MULTIPART);
    EXPECT_EQ(empty.GetMainType(), "Multipart");
}

// SetName picks the type from the extension after the last ".", ignoring case. "x.tar.gz" and a
// trailing "." fall back to application/octet-stream. When a type is already set, only the name
// parameter is added.
TEST(MimeHeader, SetNameChoosesTheTypeByExtension) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"report.PDF", "application/pdf"},
        {"a.xml", "application/xml"},
        {"a.doc", "application/msword"},
        {"a.rtf", "application/rtf"},
        {"a.xls", "application/vnd.ms-excel"},
        {"a.ppt", "application/vnd.ms-powerpoint"},
        {"a.zip", "application/zip"},
        {"a.jpeg", "image/jpeg"},
        {"b.JPG", "image/jpeg"},
        {"a.gif", "image/gif"},
        {"a.tif", "image/tiff"},
        {"a.tiff", "image/tiff"},
        {"a.wav", "audio/basic"},
        {"a.mp3", "audio/basic"},
        {"a.mpg", "video/mpeg"},
        {"a.mpeg", "video/mpeg"},
        {"x.tar.gz", "application/octet-stream"},
        {"a.bin", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
        {"a.pdf.", "application/octet-stream"},
    };
    for (const Case& k : cases) {
        CMimeHeader h;
        h.SetName(k.name);
        EXPECT_EQ(std::string(h.GetContentType()),
                  std::string(k.type) + "; name=\"" + k.name + "\"");
    }
    CMimeHeader typed;
    typed.SetContentType("image/png");
    typed.SetName("a.pdf");
    EXPECT_STREQ(typed.GetContentType(), "image/png; name=\"a.pdf\"");
}

// Fields are stored in the order they were set, and values are written as given: a value that
// already holds an encoded word stays literal. Load decodes that word and records its charset.
TEST(MimeHeader, StoreAndLoadRoundTrip) {
    CMimeHeader h;
    h.SetFieldValue("From", "A <a@x>,B <b@x>", nullptr);
    h.SetFieldValue("Subject", "=?utf-8?B?w6k=?=", nullptr);
    h.SetContentType("multipart/mixed");
    h.SetBoundary("B1");
    const std::string text = StoreText(h);
    EXPECT_EQ(static_cast<int>(text.size()), h.GetLength());
    EXPECT_EQ(text, "From: A <a@x>,B <b@x>\r\nSubject: =?utf-8?B?w6k=?=\r\n"
                    "Content-Type: multipart/mixed; boundary=\"B1\"\r\n\r\n");

    CMimeHeader back;
    const std::string withBody = text + "body";
    // Load stops after the empty line that ends the header and returns its length, leaving the
    // body unread.
    EXPECT_EQ(back.Load(withBody.data(), withBody.size()), static_cast<int64_t>(text.size()));
    ASSERT_EQ(back.GetFields().size(), 3u);
    EXPECT_STREQ(back.GetFieldValue("From"), "A <a@x>,B <b@x>");
    EXPECT_STREQ(back.GetFieldValue("Subject"), "\xC3\xA9");
    EXPECT_STREQ(back.FindField("Subject")->GetCharset(), "utf-8");
    EXPECT_EQ(back.GetBoundary(), "B1");

    CMimeHeader stopped;
    const std::string nul = std::string("To: x\r\n") + '\0' + "rest";
    // A NUL byte ends loading, and the 7 bytes before it count as consumed.
    EXPECT_EQ(stopped.Load(nul.data(), nul.size()), 7);
    CMimeHeader broken;
    // A last field without its CR LF makes the whole load return 0.
    EXPECT_EQ(broken.Load("To: x\r\nSubject: open", 20), 0);

    char tight[20];
    // A 20-byte buffer is smaller than GetLength, so Store returns 0.
    EXPECT_EQ(h.Store(tight, sizeof tight), 0u);
}
