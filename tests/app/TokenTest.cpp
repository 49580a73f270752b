/*
 * Tests how CToken splits UTF-16 text. Each delimiter splits off the text before it, so delimiters
 * at either end or side by side give empty tokens. Text without any delimiter yields no token at
 * all. HasMoreTokens(true) counts a token only when a delimiter follows it.
 */
#include "app/Token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uses HasMoreTokens(false), so the last token after the final delimiter is still taken. For
// example, "a/b" gives "a" and then "b".
std::vector<std::u16string> Split(const std::u16string& text, const std::u16string& delimiter) {
    CToken token(text);
    token.SetDelimiter(delimiter);
    std::vector<std::u16string> tokens;
    while (token.HasMoreTokens(false)) {
        tokens.push_back(token.NextToken());
        if (tokens.size() > 100)
            break; // a splitting fault must not hang the test
    }
    return tokens;
}

struct SplitCase {
    std::u16string text;
    std::vector<std::u16string> tokens;
};

TEST(TokenTest, SplitsPathsAtSlash) {
    // "abc" gives no tokens, not {"abc"}, since a first token needs a delimiter. "/" gives two
    // empty tokens, one on each side.
    const SplitCase cases[] = {
        {u"a/b/c", {u"a", u"b", u"c"}},
        {u"a/b/", {u"a", u"b", u""}},
        {u"/a", {u"", u"a"}},
        {u"a//b", {u"a", u"", u"b"}},
        {u"/", {u"", u""}},
        {u"abc", {}},
        {u"", {}},
        {u"Local/Inbox/", {u"Local", u"Inbox", u""}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.text, u"/"), c.tokens) << std::string(c.text.begin(), c.text.end());
}

TEST(TokenTest, DelimiterStartsAsOneBlank) {
    CToken token(u"one two");
    ASSERT_TRUE(token.HasMoreTokens());
    EXPECT_EQ(token.NextToken(), u"one");
    ASSERT_TRUE(token.HasMoreTokens());
    EXPECT_EQ(token.NextToken(), u"two");
    EXPECT_FALSE(token.HasMoreTokens());
}

TEST(TokenTest, EndingOnlyCountsTokensFollowedByADelimiter) {
    CToken token(u"a/b");
    token.SetDelimiter(u"/");
    EXPECT_TRUE(token.HasMoreTokens(true));
    EXPECT_EQ(token.NextToken(), u"a");
    // "b" is still to come, but no delimiter follows it.
    EXPECT_FALSE(token.HasMoreTokens(true));
    EXPECT_TRUE(token.HasMoreTokens(false));
    EXPECT_EQ(token.NextToken(), u"b");
    EXPECT_FALSE(token.HasMoreTokens(false));
}

TEST(TokenTest, LongerDelimiterDropsOnlyItsFirstUnit) {
    // The rest after a match begins with the delimiter's tail.
    EXPECT_EQ(Split(u"a::b", u"::"), (std::vector<std::u16string>{u"a", u":b"}));
}

TEST(TokenTest, EmptyDelimiterYieldsNoToken) {
    EXPECT_TRUE(Split(u"a/b", u"").empty());
}

} // namespace
