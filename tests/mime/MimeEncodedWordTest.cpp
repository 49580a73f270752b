// Encoded words in both forms: tables of good and broken cases for the encoder and the decoder.
#include "mime/MimeEncodedWord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests CMimeEncodedWord in both directions. Encoding turns text into =?charset?B?…?= or
// =?charset?Q?…?= words, and decoding turns mixed text and words back into text while reporting
// the charset it met. EncodeWords and DecodeWords size their buffer from GetOutputLength and pass
// that same length as the limit, so output beyond the estimate is cut and shows up as a failed
// comparison. Long inputs become several words separated by blanks, which Split takes apart to
// check each word. The last two tests vary the charset length and the shape of the input to prove
// the announced length is an upper bound.
std::string EncodeWords(int letter, const char* charset, const std::string& in) {
    CMimeEncodedWord coder;
    coder.SetEncoding(letter, charset);
    coder.SetInput(in.data(), static_cast<int>(in.size()), 1);
    // The extra byte only keeps the vector non-empty when the length is 0. The limit passed on is
    // the announced length itself.
    std::vector<char> out(static_cast<size_t>(coder.GetOutputLength()) + 1);
    const int n = coder.GetOutput(out.data(), coder.GetOutputLength());
    return std::string(out.data(), static_cast<size_t>(n));
}

struct Decoded {
    std::string text;
    std::string charset;
};

Decoded DecodeWords(const std::string& in) {
    CMimeEncodedWord coder;
    coder.SetInput(in.data(), static_cast<int>(in.size()), 0);
    std::vector<char> out(static_cast<size_t>(coder.GetOutputLength()) + 1);
    const int n = coder.GetOutput(out.data(), coder.GetOutputLength());
    // The charset is read after decoding. It stays empty when no well-formed word was found.
    return {std::string(out.data(), static_cast<size_t>(n)), coder.GetCharset()};
}

// Consecutive separators give empty parts, and a string without the separator comes back whole.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + 1)
        parts.push_back(s.substr(start, p - start));
    parts.push_back(s.substr(start));
    return parts;
}

} // namespace

// The lower-case letter "b" still selects B. The Q form escapes "=", "?", "_" and blanks (=20) as
// well as non-ASCII bytes. An empty charset leaves the text unencoded, and empty input gives no
// word at all.
TEST(MimeEncodedWord, EncodeTable) {
    struct Case {
        int letter;
        const char* charset;
        std::string in, out;
    } cases[] = {
        {'B', "utf-8", "ab", "=?utf-8?B?YWI=?="},
        {'b', "utf-8", "\xC3\xA9t\xC3\xA9", "=?utf-8?B?w6l0w6k=?="},
        {'Q', "utf-8", "caf\xC3\xA9 au lait", "=?utf-8?Q?caf=C3=A9=20au=20lait?="},
        {'Q', "iso-8859-1", "a=b?c_d", "=?iso-8859-1?Q?a=3Db=3Fc=5Fd?="},
        {0, "utf-8", "x", "=?utf-8?Q?x?="}, // any letter but B means Q
        {'B', "", "kept as it is", "kept as it is"},
        {'B', "utf-8", "", ""},
        {'Q', "utf-8", "", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(EncodeWords(k.letter, k.charset, k.in), k.out) << k.in;
}

// 100 bytes split as 45 + 45 + 10. 45 bytes give 60 Base64 characters, and 10 bytes give four
// padded groups, 16 characters. Each word adds 12 framing characters: "=?utf-8?B?" and "?=".
TEST(MimeEncodedWord, BFormSplitsLongTextIntoWordsOf45Bytes) {
    const std::string in(100, 'z');
    const auto words = Split(EncodeWords('B', "utf-8", in), ' ');
    ASSERT_EQ(words.size(), 3u);
    const size_t lengths[] = {60, 60, 16};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(words[i].substr(0, 10), "=?utf-8?B?");
        ASSERT_EQ(words[i].substr(words[i].size() - 2), "?=");
        EXPECT_EQ(words[i].size() - 12, lengths[i]);
    }
    EXPECT_EQ(DecodeWords(EncodeWords('B', "utf-8", in)).text, in);
}

// Every one of the 200 bytes is escaped to three characters. The payload of each word (its size
// minus the 12 framing characters) must stay at or under 63.
TEST(MimeEncodedWord, QFormKeepsEachWordWithinItsLength) {
    const std::string in(200, '\xE9');
    const std::string encoded = EncodeWords('Q', "utf-8", in);
    for (const std::string& word : Split(encoded, ' '))
        EXPECT_LE(word.size() - 12, 68u - 5u) << word;
    EXPECT_EQ(DecodeWords(encoded).text, in);
}

// An 80-character charset is already longer than a 75-character word. The test passes only if the
// whole input still reaches the output and decodes back.
TEST(MimeEncodedWord, AnOverlongCharsetStillAdvances) {
    const std::string charset(80, 'c');
    const std::string in = "some text";
    for (int letter : {'B', 'Q'}) {
        const std::string encoded = EncodeWords(letter, charset.c_str(), in);
        EXPECT_EQ(DecodeWords(encoded).text, in);
    }
}

// Shows the decoder's rules. The letter's case does not matter and the charset's case is kept.
// Text outside words stays as it is, and white space or folding between two adjacent words is
// dropped. The charset reported is the first word's ("a" rather than "b").
TEST(MimeEncodedWord, DecodeTable) {
    struct Case {
        std::string in, text, charset;
    } cases[] = {
        {"=?utf-8?B?YQ==?= =?utf-8?B?Yg==?=", "ab", "utf-8"},
        {"=?UTF-8?b?YWI=?=", "ab", "UTF-8"},
        {"=?iso-8859-1?q?caf=E9?=", "caf\xE9", "iso-8859-1"},
        {"=?utf-8?Q?a_b?=", "a_b", "utf-8"}, // "_" is not turned into a blank
        {"Re: =?utf-8?B?YWI=?= end", "Re: ab end", "utf-8"},
        {"=?a?B?YQ==?=\r\n\t=?b?B?Yg==?=", "ab", "a"}, // folding between words is dropped
        {"  =?utf-8?B?YQ==?=", "  a", "utf-8"},        // leading blanks are kept
        {"plain text", "plain text", ""},
        // Broken words stay plain text.
        {"=?utf-8?X?abc?=", "=?utf-8?X?abc?=", ""},
        {"=?utf-8?B?", "=?utf-8?B?", ""},
        {"=?nocharsetend", "=?nocharsetend", ""},
        {"a =? b", "a =? b", ""},
        {"=?utf-8?B?YWJj", "abc", "utf-8"}, // no "?=": the text runs to the end
        {"=?utf-8?Q?=?=", "", "utf-8"},     // a lone "=" decodes to nothing
    };
    for (const Case& k : cases) {
        const Decoded d = DecodeWords(k.in);
        EXPECT_EQ(d.text, k.text) << k.in;
        EXPECT_EQ(d.charset, k.charset) << k.in;
    }
}

// The buffer is exactly the announced length with no spare byte, so an estimate one byte short
// breaks the round trip. The sizes sit around the 45 bytes of a B word.
TEST(MimeEncodedWord, EncodedLengthIsAnUpperBound) {
    for (int letter : {'B', 'Q'}) {
        for (size_t n : {1u, 44u, 45u, 46u, 200u, 1000u}) {
            std::string in;
            for (size_t i = 0; i < n; ++i)
                in.push_back(static_cast<char>(i * 37 + 1));
            CMimeEncodedWord coder;
            coder.SetEncoding(letter, "utf-8");
            coder.SetInput(in.data(), static_cast<int>(in.size()), 1);
            std::vector<char> out(static_cast<size_t>(coder.GetOutputLength()));
            const int written = coder.GetOutput(out.data(), static_cast<int>(out.size()));
            EXPECT_EQ(DecodeWords(std::string(out.data(), static_cast<size_t>(written))).text, in)
                << "letter " << char(letter) << " length " << n;
        }
    }
}

// The announced length sizes the buffers of the header: an estimate that falls short cuts the
// value. Charset names of every length up to far beyond a word's 75 characters, over inputs
// that fill each word in the least room (every byte escaped) and in the most.
TEST(MimeEncodedWord, EncodedLengthBoundsTheOutputForEveryCharsetLength) {
    // Uses every charset length from 1 to 80, then a few much larger ones: 100, 128, 255 and 1000.
    std::vector<size_t> charsetLengths;
    for (size_t c = 1; c <= 80; ++c)
        charsetLengths.push_back(c);
    for (size_t c : {100u, 128u, 255u, 1000u})
        charsetLengths.push_back(c);
    // The inputs are: all escaped (the least payload per Q word), all plain, all "=" (escaped in
    // Q), and a mix of specials that Q must escape.
    const std::string inputs[] = {
        std::string(1, '\xE9'),
        std::string(3, '\xE9'),
        std::string(50, '\xE9'),
        std::string(300, '\xE9'),
        std::string(300, 'a'),
        std::string(300, '='),
        "a\xE9" + std::string(40, '\xE9') + "b c_d?e",
    };
    for (int letter : {'B', 'Q'}) {
        for (size_t c : charsetLengths) {
            const std::string charset(c, 'c');
            for (const std::string& in : inputs) {
                CMimeEncodedWord coder;
                coder.SetEncoding(letter, charset.c_str());
                coder.SetInput(in.data(), static_cast<int>(in.size()), 1);
                const int announced = coder.GetOutputLength();
                // Room to spare, so the coder stops only where its input ends.
                std::vector<char> out(static_cast<size_t>(announced) + 4 * (c + 16) * in.size());
                const int written = coder.GetOutput(out.data(), static_cast<int>(out.size()));
                // ASSERT stops the test at the first underestimate rather than repeating it for
                // every case after it.
                ASSERT_LE(written, announced) << "letter " << char(letter) << ", charset length "
                                              << c << ", input length " << in.size();
                EXPECT_EQ(DecodeWords(std::string(out.data(), static_cast<size_t>(written))).text,
                          in)
                    << "letter " << char(letter) << ", charset length " << c;
            }
        }
    }
}
