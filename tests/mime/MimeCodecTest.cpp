// Tables of good and broken cases for the content coders and the character classes.
#include "mime/MimeCharClass.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"
#include "mime/MimeCodingRegistry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the content coders and the character-class table against fixed tables of inputs and
// expected outputs, and against seeded random round trips. Every coder is driven the same way:
// SetInput with a direction flag, GetOutputLength to size a buffer, then GetOutput to fill it,
// which the Code helper wraps. The quoted-printable and Base64 tests also check line lengths, and
// that output never passes the announced length or the limit given to Encode. The registry tests
// map encoding names to coder kinds through dynamic_cast, and one of them changes the registry in
// place and then restores it.
std::string Code(CMimeCodeBase& coder, const std::string& input, bool encode) {
    // The third argument picks the direction: 1 encodes, 0 decodes.
    coder.SetInput(input.data(), static_cast<int>(input.size()), encode ? 1 : 0);
    // The extra byte keeps the vector from being empty when the announced length is 0. The limit
    // passed on is size - 1, which is the announced length itself.
    std::vector<char> out(static_cast<size_t>(coder.GetOutputLength()) + 1);
    const int n = coder.GetOutput(out.data(), static_cast<int>(out.size()) - 1);
    // Output may fall short of the estimate but must never exceed it. This check is what the
    // round-trip tests rely on to catch an estimate that is too low.
    EXPECT_LE(n, coder.GetOutputLength());
    return std::string(out.data(), static_cast<size_t>(n));
}

std::string QPEncode(const std::string& s) {
    CMimeCodeQP qp;
    return Code(qp, s, true);
}
std::string QPDecode(const std::string& s) {
    CMimeCodeQP qp;
    return Code(qp, s, false);
}

// Splits on CR LF only, so a string that ends in CR LF yields a trailing empty element. For
// example, "a\r\nb\r\n" gives {"a", "b", ""}, and an empty string gives {""}.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = s.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(s.substr(start, p - start));
    lines.push_back(s.substr(start));
    return lines;
}

// With an empty alphabet each byte is the low 8 bits of one draw, so all 256 values can occur.
// Otherwise each byte is picked from the alphabet by the draw modulo its size.
std::string RandomBytes(std::mt19937& rng, size_t n, const std::string& alphabet = "") {
    std::string s(n, '\0');
    for (char& c : s) {
        if (alphabet.empty())
            c = static_cast<char>(rng() & 0xFF);
        else
            c = alphabet[rng() % alphabet.size()];
    }
    return s;
}

} // namespace

// Pins the exact flag set of chosen ASCII bytes and of one byte above 0x7F, which carries no class
// at all.
TEST(MimeCharClass, ClassesOfRepresentativeBytes) {
    struct Case {
        unsigned char c;
        std::uint8_t flags;
    } cases[] = {
        {0x00, kMimeCharControl},
        {'\t', kMimeCharControl | kMimeCharSpace},
        {'\r', kMimeCharControl | kMimeCharSpace},
        {' ', kMimeCharSpace},
        {'!', kMimeCharPunct},
        {'"', kMimeCharPunct | kMimeCharSpecial},
        {'.', kMimeCharPunct | kMimeCharSpecial},
        {'/', kMimeCharPunct},
        {'7', kMimeCharAlnum | kMimeCharHexDigit},
        {'=', kMimeCharPunct | kMimeCharSpecial},
        {'?', kMimeCharPunct},
        {'@', kMimeCharPunct | kMimeCharSpecial},
        {'F', kMimeCharAlnum | kMimeCharHexDigit},
        {'G', kMimeCharAlnum},
        {'\\', kMimeCharPunct | kMimeCharSpecial},
        {'_', kMimeCharPunct},
        {'f', kMimeCharAlnum}, // lower case is no hexadecimal digit here
        {'~', kMimeCharPunct},
        {0x7F, kMimeCharControl},
        {0xE9, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MimeCharFlags(k.c), k.flags) << "byte " << int(k.c);
    // Counts over all 256 byte values, so a special added or lost anywhere in the table changes
    // the total.
    int specials = 0;
    for (int c = 0; c < 256; ++c)
        specials += IsSpecial(static_cast<unsigned char>(c)) ? 1 : 0;
    EXPECT_EQ(specials, 14);
}

// The token test lets 0x7F and 0xE9 through even though 0x7F is a control byte. Blanks and "(" are
// rejected.
TEST(MimeCharClass, DerivedTests) {
    EXPECT_TRUE(IsTokenChar(0x7F));
    EXPECT_TRUE(IsTokenChar(0xE9));
    EXPECT_FALSE(IsTokenChar(' '));
    EXPECT_FALSE(IsTokenChar('('));
    EXPECT_TRUE(IsTokenChar('-'));
    EXPECT_TRUE(IsDelimiter(' '));
    EXPECT_TRUE(IsDelimiter(';'));
    EXPECT_FALSE(IsDelimiter('a'));
    // 0xA0 is not a blank here, although some character sets treat it as one.
    EXPECT_FALSE(IsSpace(0xA0));
    EXPECT_TRUE(IsNonAscii(0x80));
}

// Shows the encoder's rules: a blank or tab before a line break or at the end of input is escaped,
// a "." alone on a line becomes =2E, and "=" and bytes above 0x7F are escaped. Long lines get a
// soft break "=\r\n", so a broken line is 75 characters plus the "=".
TEST(MimeCodeQP, EncodeTable) {
    // 100 plain bytes break as 75, then the soft break, then the remaining 25.
    const std::string a100(100, 'a');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"a b\r\n", "a b\r\n"},
        {"a b ", "a b=20"},
        {"a \r\nb", "a=20\r\nb"},
        {"x\r\n.\r\ny", "x\r\n=2E\r\ny"},
        {"a.b", "a.b"},
        {"=", "=3D"},
        {"\xE9", "=E9"},
        {"tab\tend\t", "tab\tend=09"},
        {a100, std::string(75, 'a') + "=\r\n" + std::string(25, 'a')},
        // 25 escapes fill a line to 75 characters; the 26th goes to the next line.
        {std::string(26, '\xFF'),
         [] {
             // Builds 26 "=FF" escapes with a soft break before the last one, since 25 escapes × 3
             // characters = 75.
             std::string s;
             for (int i = 0; i < 26; ++i)
                 s += (i == 26 - 1) ? "=\r\n=FF" : "=FF";
             return s;
         }()},
        // A line is broken after its last blank, not in the middle of a word.
        {std::string(70, 'a') + " bbbbbbbbbb", std::string(70, 'a') + " =\r\nbbbbbbbbbb"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(QPEncode(k.in), k.out) << "input " << k.in;
}

// With line breaks quoted, CR and LF become =0D and =0A, so the output has no line starts and the
// "." is left literal.
TEST(MimeCodeQP, LineBreakQuotingMode) {
    CMimeCodeQP qp;
    qp.SetQuoteLineBreaks(1);
    EXPECT_EQ(Code(qp, "a\r\n.\r\n", true), "a=0D=0A.=0D=0A");
}

// An "=" that begins no valid escape is dropped and the bytes after it are kept as they are. This
// is why "=ZZ" decodes to "ZZ".
TEST(MimeCodeQP, DecodeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a=3Db", "a=b"},      {"=3d", "="}, // the second digit is read unchecked
        {"=a1", "a1"},                       // a lower-case first digit is no escape: "=" dropped
        {"ab=\r\ncd", "abcd"}, {"=E9=C3=A9", "\xE9\xC3\xA9"},
        {"end=", "end"},                          // "=" without two more bytes ends decoding
        {"end=4", "end"},      {"x=\ny", "x\ny"}, // "=" before a bare LF is dropped
        {"=ZZ", "ZZ"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(QPDecode(k.in), k.out) << "input " << k.in;
}

// Uses four alphabets: all bytes, the characters quoted-printable treats specially, plain text
// with line breaks, and a mix with one non-ASCII byte. Each runs 200 rounds of up to 599 bytes.
// The fixed seed 7 makes any failure repeat.
TEST(MimeCodeQP, RandomTextRoundTripsWithinTheAnnouncedLength) {
    std::mt19937 rng(7);
    const std::string alphabets[] = {"", "ab \t\r\n.=", "abcdefghij \r\n", "a \xE9"};
    for (const std::string& alphabet : alphabets) {
        for (int round = 0; round < 200; ++round) {
            const std::string in = RandomBytes(rng, rng() % 600, alphabet);
            const std::string encoded = QPEncode(in);
            // The input's own bare CR and LF end lines too.
            std::string unified = encoded;
            // Turns every CR into LF, so CR LF, bare CR and bare LF all split lines. A CR LF pair
            // yields an extra empty line, which passes both checks.
            for (char& c : unified)
                c = (c == '\r') ? '\n' : c;
            // Using start <= size visits the trailing empty piece as well. Indexes in unified
            // match indexes in encoded because the replacement is one byte for one byte.
            for (size_t start = 0, end; start <= unified.size(); start = end + 1) {
                end = unified.find('\n', start);
                if (end == std::string::npos)
                    end = unified.size();
                const std::string line = unified.substr(start, end - start);
                // The limit of 76 is 75 characters plus the "=" of a soft break.
                ASSERT_LE(line.size(), 76u) << encoded;
                // A blank never ends a line (unless the input's own line break follows it
                // bare, which text mode keeps).
                if (end < unified.size() && encoded[end] == '\r') {
                    ASSERT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\t'))
                        << encoded;
                }
            }
            // Decoding must restore the input exactly, including its bare CR and LF bytes.
            ASSERT_EQ(QPDecode(encoded), in) << encoded;
        }
    }
}

// Every 57 input bytes make one 76-character line. With breaks on, even a short output ends in CR
// LF, and an empty input stays empty. 58 bytes give one full line plus "eA==" on a second line.
TEST(MimeCodeBase64, EncodeTable) {
    std::string xLine; // 57 "x" bytes make one full line: "eHh4" 19 times
    for (int i = 0; i < 19; ++i)
        xLine += "eHh4";
    struct Case {
        std::string in;
        bool breaks;
        std::string out;
    } cases[] = {
        {"", true, ""},
        {"", false, ""},
        {"abc", false, "YWJj"},
        {"ab", false, "YWI="},
        {"a", false, "YQ=="},
        {"abc", true, "YWJj\r\n"},
        {std::string(57, 'x'), true, xLine + "\r\n"},
        {std::string(58, 'x'), true, xLine + "\r\neA==\r\n"},
        {std::string(57, 'x'), false, xLine},
        {"\xFF\xFE\xFD", false, "//79"},
    };
    for (const Case& k : cases) {
        CMimeCodeBase64 b64;
        b64.SetAddLineBreaks(k.breaks ? 1 : 0);
        EXPECT_EQ(Code(b64, k.in, true), k.out) << "input length " << k.in.size();
    }
}

// CR LF pairs are skipped while decoding. Any other character outside the alphabet stops it, with
// the bytes already completed kept.
TEST(MimeCodeBase64, DecodeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"YWJj", "abc"},
        {"YW\r\nJj\r\n", "abc"},
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"YWJjZA", "abcd"},   // a trailing partial group gives its complete bytes
        {"YWJjZ", "abc"},     // one leftover character gives none
        {"YWJj*ZGVm", "abc"}, // a stranger ends decoding
        {"YW Jj", "a"},       // so does a blank
        {"YWI=YWJj", "ab"},   // and padding
        {"", ""},
    };
    for (const Case& k : cases) {
        CMimeCodeBase64 b64;
        EXPECT_EQ(Code(b64, k.in, false), k.out) << "input " << k.in;
    }
}

// The coder is never told SetAddLineBreaks here, yet the last-line check expects CR LF endings, so
// line breaks are on by default. The sizes sit around the 57-byte line: 56, 57, 58 and two full
// lines (114).
TEST(MimeCodeBase64, LinesOf76AndRoundTrip) {
    std::mt19937 rng(11);
    for (size_t n : {1u, 56u, 57u, 58u, 114u, 1000u, 4096u}) {
        const std::string in = RandomBytes(rng, n);
        CMimeCodeBase64 enc;
        const std::string encoded = Code(enc, in, true);
        const auto lines = Lines(encoded);
        ASSERT_TRUE(lines.back().empty()) << "the last line ends with CR LF";
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            ASSERT_EQ(lines[i].size(), i + 2 < lines.size() ? 76u : lines[i].size());
        for (const std::string& line : lines)
            ASSERT_LE(line.size(), 76u);
        CMimeCodeBase64 dec;
        EXPECT_EQ(Code(dec, encoded, false), in);
    }
}

// Calls Encode several times after one SetInput, with limits below, at and just past line
// boundaries. The "#" filler at index limit proves nothing was written past the limit, including
// when the limit is 0.
TEST(MimeCodeBase64, OutputNeverPassesTheLimit) {
    CMimeCodeBase64 b64;
    const std::string in(100, 'q');
    b64.SetInput(in.data(), 100, 1);
    for (int limit : {0, 3, 4, 77, 78, 80, 81}) {
        std::string out(200, '#');
        const int n = b64.Encode(&out[0], limit);
        EXPECT_LE(n, limit);
        EXPECT_EQ(out[static_cast<size_t>(limit)], '#');
    }
}

// Names are matched without regard to case and as whole names. Unknown, empty and null names all
// get the plain base coder rather than a null pointer.
TEST(MimeCodingRegistry, NamesGiveTheirCoders) {
    struct Case {
        const char* name;
        const char* expected; // "qp", "b64" or "id"
    } cases[] = {
        {"quoted-printable", "qp"},
        {"Quoted-Printable", "qp"},
        {"BASE64", "b64"},
        {"base64", "b64"},
        {"7bit", "id"},
        {"8bit", "id"},
        {"binary", "id"},
        {"", "id"},
        {nullptr, "id"},
        {"base64x", "id"},
    };
    for (const Case& k : cases) {
        auto coder = CreateCoder(k.name);
        ASSERT_TRUE(coder);
        // "id" means the coder is neither of the two subclasses, that is, the identity base coder.
        const char* kind = dynamic_cast<CMimeCodeQP*>(coder.get())       ? "qp"
                           : dynamic_cast<CMimeCodeBase64*>(coder.get()) ? "b64"
                                                                         : "id";
        EXPECT_STREQ(kind, k.expected) << (k.name ? k.name : "(null)");
    }
}

TEST(MimeCodingRegistry, RegisteringNullRemovesAndAFactoryReplaces) {
    // Removes the entry under "BASE64" and then looks it up as "base64", which also shows that
    // keys ignore case. After removal the lookup falls back to a coder that is not Base64.
    RegisterCoding("BASE64", nullptr);
    EXPECT_FALSE(dynamic_cast<CMimeCodeBase64*>(CreateCoder("base64").get()));
    // Re-registers a Base64 factory so that later lookups in the same process find the coder
    // again. The factory returns a new object through a base-class pointer.
    RegisterCoding("base64", [] { return static_cast<CMimeCodeBase*>(new CMimeCodeBase64); });
    EXPECT_TRUE(dynamic_cast<CMimeCodeBase64*>(CreateCoder("base64").get()));
}

// The base coder copies its input unchanged in both directions. GetOutput stops at the limit (3 of
// 5 bytes here), and the announced length equals the input length.
TEST(MimeCodeBase, IdentityCopiesUpToTheLimit) {
    CMimeCodeBase id;
    id.SetInput("hello", 5, 1);
    char out[8] = {};
    EXPECT_EQ(id.GetOutput(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "hel");
    id.SetInput("hello", 5, 0);
    EXPECT_EQ(id.GetOutputLength(), 5);
}
