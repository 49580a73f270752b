// The names pool: every name handed out keeps its text where it is while the pool grows, until
// the pool is emptied.
#include "olm/OlmNamePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Code units run from 1 to 0xFFFE, never zero, and differ by seed and position: seed 2 at position
// 1 gives 1 + (262 + 7) % 65534 = 270.
std::u16string Text(std::size_t length, std::size_t seed) {
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(1 + (seed * 131 + i * 7) % 0xFFFE);
    return text;
}

TEST(NamePoolTest, NamesKeepTheirTextAndPlaceWhileThePoolGrows) {
    // Lengths around and beyond a first page, between many short names: together several large
    // pages, and names that do not fit what is left of a page.
    const std::size_t lengths[] = {0, 1, 7, 8, 66, 16383, 16384, 16385, 1, 300000, 5, 2100000};
    COlmNamePool pool;
    std::vector<std::u16string> texts;
    std::vector<OlmEntryName> names;
    std::vector<const char16_t*> places;
    for (std::size_t round = 0; round < 5000; ++round) {
        // Every 400th round takes the next length from the list (round 0 gives 0, round 400 gives
        // 1, round 4800 wraps to 0); the other rounds give 20 to 109 units.
        const std::size_t length =
            round % 400 == 0 ? lengths[(round / 400) % std::size(lengths)] : 20 + round % 90;
        texts.push_back(Text(length, round));
        names.push_back(pool.Add(texts.back()));
        // The place is recorded right after each Add, so a later move of any earlier name shows up
        // in the checks below.
        places.push_back(names.back().data());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(names[i], texts[i]) << i;
        ASSERT_EQ(names[i].data(), places[i]) << i;
    }
    // The two largest names alone are 2,400,000 units, 4,800,000 bytes, which is above 4 MiB
    // (4,194,304 bytes).
    EXPECT_GT(pool.CapacityBytes(), 4u << 20);

    pool.Clear();
    EXPECT_EQ(pool.CapacityBytes(), 0u);
    const OlmEntryName again = pool.Add(u"Local/Inbox/");
    EXPECT_EQ(again, u"Local/Inbox/");
}

TEST(NamePoolTest, RoomNotKeptGoesToTheNextName) {
    COlmNamePool pool;
    // Room(10) lends space for ten units; Keep(3) keeps only the first three as a name, and the
    // other seven are reused by the next Add, which is why second starts at first.data() + 3.
    char16_t* room = pool.Room(10);
    const std::u16string written = u"abcdefghij";
    std::copy(written.begin(), written.end(), room);
    const OlmEntryName first = pool.Keep(3);
    const OlmEntryName second = pool.Add(u"xyz");
    const OlmEntryName empty = pool.Keep(0);
    EXPECT_EQ(first, u"abc");
    EXPECT_EQ(second, u"xyz");
    EXPECT_EQ(second.data(), first.data() + 3);
    EXPECT_TRUE(empty.empty());
}

TEST(NamePoolTest, NamesCompareAndSearchAsTheirText) {
    COlmNamePool pool;
    const OlmEntryName name = pool.Add(u"Local/com.microsoft.__Messages/Inbox/message_1.xml");
    // Adding the same text again gives an equal name at a different place: names compare by text,
    // not by address.
    const OlmEntryName same = pool.Add(std::u16string(name.data(), name.size()));
    EXPECT_EQ(name, same);
    EXPECT_NE(name.data(), same.data());
    EXPECT_EQ(name, std::u16string_view(u"Local/com.microsoft.__Messages/Inbox/message_1.xml"));
    EXPECT_NE(name, u"Local/");
    EXPECT_EQ(name.find(u".xml"), name.size() - 4);
    EXPECT_EQ(name.find(u".rels"), OlmEntryName::npos);
    EXPECT_EQ(name.str(), std::u16string(name.begin(), name.end()));
    EXPECT_EQ(OlmEntryName(), u"");
    // Even a default-constructed name has non-null data.
    EXPECT_NE(OlmEntryName().data(), nullptr);
}

} // namespace
