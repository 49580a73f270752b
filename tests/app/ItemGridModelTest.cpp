/*
 * Checks how CItemGridModel orders, numbers and filters rows. Row ids follow the shown order:
 * sorting through ClickHeader or SortBy renumbers them, and each row's data moves with it. A
 * filter on To, From or Subject hides rows but keeps them, still found by id. Rows built by
 * MakeRow carry their number both as the S.No. text and as the data pointer, so a test can follow
 * a row through every resort. Two randomized tests check that precomputed sort keys agree with
 * CompareText, and that rows added in batches between draws end as if added at once.
 */
#include "app/ItemGridModel.h"

#include <gtest/gtest.h>

namespace {

// The number is stored twice, as the S.No. text and in data. The digits are ASCII, so copying the
// chars widens each one into a UTF-16 code unit.
CItemGridModel::Row MakeRow(int number, const std::u16string& from, const std::u16string& subject,
                            const std::u16string& date = u"") {
    CItemGridModel::Row row;
    std::string text = std::to_string(number);
    row.cells[CItemGridModel::kColNumber].text.assign(text.begin(), text.end());
    row.cells[CItemGridModel::kColFrom].text = from;
    row.cells[CItemGridModel::kColSubject].text = subject;
    row.cells[CItemGridModel::kColDateTime].text = date;
    // data is never dereferenced. Tests only compare it, and it keeps the order in which rows were
    // added.
    row.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
    return row;
}

// The S.No. texts of the shown rows, top to bottom.
std::vector<std::u16string> ShownNumbers(const CItemGridModel& model) {
    std::vector<std::u16string> numbers;
    for (std::size_t i = 0; i < model.GetShownCount(); ++i) {
        numbers.push_back(
            model.FindRowById(model.ShownToRowId(i))->cells[CItemGridModel::kColNumber].text);
    }
    return numbers;
}

// Every case is checked both ways, and swapping the arguments must negate the result. CompareText
// therefore has to return exactly −1, 0 or 1, not just any value with the right sign.
TEST(ItemGridCompareText, OrdersLikeACaseSensitiveWordSort) {
    struct Case {
        std::u16string a, b;
        int expected;
    } cases[] = {
        {u"10", u"9", -1},                  // digits compare as text
        {u"01/05/2014", u"02/01/2013", -1}, // dates order from their day
        {u"apple", u"Banana", -1},          // letters first without case
        {u"apple", u"Apple", -1},           // then lower case first
        {u"Apple", u"apple", 1},
        {u"apple", u"apple", 0},
        {u"app", u"apple", -1},        // a prefix sorts first
        {u"Zeta", u"\u00e9clair", -1}, // Latin-1 letters after ASCII ones
        {u"\u00c9clair", u"\u00e9clair", 1},
        {u"\u0416\u0443\u043a", u"\u0436\u0443\u043a", 1}, // Cyrillic case pairs
        {u"", u"a", -1},
    };
    for (const Case& c : cases) {
        // The failure label narrows each code unit to a char, which is readable only for the ASCII
        // cases.
        EXPECT_EQ(CItemGridModel::CompareText(c.a, c.b), c.expected)
            << std::string(c.a.begin(), c.a.end());
        EXPECT_EQ(CItemGridModel::CompareText(c.b, c.a), -c.expected);
    }
}

// Sorting S.No. as text puts "10" right after "1", so row id 1 holds "10" and the record numbered
// 10.
TEST(ItemGridModel, HeaderClicksSortAscendingThenDescendingAndRenumberRowIds) {
    CItemGridModel model;
    for (int i = 1; i <= 10; ++i) {
        model.AddRow(MakeRow(i, u"", u""));
    }
    EXPECT_EQ(model.FindRowById(0)->cells[0].text, u"1"); // order of adding
    model.ClickHeader(CItemGridModel::kColNumber);
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"1", u"10", u"2", u"3", u"4", u"5",
                                                                u"6", u"7", u"8", u"9"}));
    // Row id 1 is the second row of the sorted order, and its record comes with it.
    EXPECT_EQ(model.FindRowById(1)->cells[0].text, u"10");
    EXPECT_EQ(model.FindRowById(1)->data, reinterpret_cast<void*>(10));
    // A second click on the same column turns the order descending, and id 0 then holds "9", the
    // greatest text.
    model.ClickHeader(CItemGridModel::kColNumber);
    EXPECT_FALSE(model.IsSortAscending());
    EXPECT_EQ(model.FindRowById(0)->cells[0].text, u"9");
    // Clicking another column starts that column ascending.
    model.ClickHeader(CItemGridModel::kColSubject);
    EXPECT_EQ(model.GetSortColumn(), CItemGridModel::kColSubject);
    EXPECT_TRUE(model.IsSortAscending());
    // Ten rows have ids 0 to 9, so 10 and −1 both find nothing.
    EXPECT_EQ(model.FindRowById(10), nullptr);
    EXPECT_EQ(model.FindRowById(-1), nullptr);
}

// Rows 1 and 3 both read "b" and stay 1 before 3 in both directions, so descending is not a plain
// reversal. A reversal would give 3, 1. "B" sorts after "b" because lower case comes first.
TEST(ItemGridModel, EqualTextsKeepTheOrderOfAddingInBothDirections) {
    CItemGridModel model;
    model.AddRow(MakeRow(1, u"b", u""));
    model.AddRow(MakeRow(2, u"a", u""));
    model.AddRow(MakeRow(3, u"b", u""));
    model.AddRow(MakeRow(4, u"B", u""));
    model.ClickHeader(CItemGridModel::kColFrom);
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"2", u"1", u"3", u"4"}));
    model.ClickHeader(CItemGridModel::kColFrom);
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"4", u"1", u"3", u"2"}));
}

TEST(ItemGridModel, SortedOrderAgreesWithCompareTextAndKeepsTiesInOrderOfAdding) {
    // The sort uses precomputed keys; they must order exactly as CompareText does.
    const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'\u00e9', u'\u00c9', u'1', u' '};
    CItemGridModel model;
    // A fixed seed makes the same 600 texts on every run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 600; ++i) {
        std::u16string text;
        seed = seed * 1103515245u + 12345u;
        // Each text is 0 to 4 characters long, so empty texts occur as well.
        for (std::uint32_t n = (seed >> 16) % 5; n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(alphabet[(seed >> 16) % 8]);
        }
        model.AddRow(MakeRow(i, text, u""));
    }
    for (bool ascending : {true, false}) {
        model.SortBy(CItemGridModel::kColFrom, ascending);
        // Checks neighbouring ids. Ascending needs CompareText ≤ 0 and descending needs ≥ 0, and
        // equal texts must keep rising data, which is the order of adding.
        for (int id = 1; id < 600; ++id) {
            const CItemGridModel::Row* before = model.FindRowById(id - 1);
            const CItemGridModel::Row* after = model.FindRowById(id);
            const int order =
                CItemGridModel::CompareText(before->cells[4].text, after->cells[4].text);
            ASSERT_LE(ascending ? order : -order, 0) << id;
            if (order == 0) {
                ASSERT_LT(before->data, after->data) << id; // the order of adding
            }
        }
    }
}

// The listing adds rows in batches and the window draws between them; what each batch adds is
// placed on its own. The ids, the order and the shown rows end as those of the same rows added
// at once and then sorted and filtered.
TEST(ItemGridModel, RowsAddedInBatchesBetweenDrawsEndAsIfAddedAtOnce) {
    const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'\u00e9', u'\u00c9', u'1', u' '};
    std::vector<std::u16string> texts;
    std::uint32_t seed = 777;
    // next(range) steps the seeded sequence and returns a value from 0 to range − 1.
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < 700; ++i) {
        std::u16string text;
        for (std::uint32_t n = next(5); n > 0; --n)
            text.push_back(alphabet[next(8)]);
        texts.push_back(text);
    }
    // A column of −1 means no sort at all. An empty filter hides nothing.
    const struct {
        int column;
        bool ascending;
        const char16_t* filter;
    } settings[] = {
        {-1, true, u""},
        {-1, true, u"a"},
        {CItemGridModel::kColFrom, true, u""},
        {CItemGridModel::kColFrom, false, u""},
        {CItemGridModel::kColFrom, true, u"b"},
        {CItemGridModel::kColSubject, false, u"1"},
    };
    // In the batched model, the sort and filter are set before any row arrives, and rows come in
    // batches of 1 to 40.
    for (const auto& setting : settings) {
        CItemGridModel batched;
        if (setting.column >= 0)
            batched.SortBy(setting.column, setting.ascending);
        batched.SetFilter(CItemGridModel::kColFrom, setting.filter);
        std::size_t added = 0;
        while (added < texts.size()) {
            for (std::uint32_t n = 1 + next(40); n > 0 && added < texts.size(); --n, ++added)
                batched.AddRow(MakeRow(int(added), texts[added], texts[texts.size() - 1 - added]));
            // A draw: the first and last shown rows.
            batched.FindRowById(batched.ShownToRowId(0));
            batched.ShownToRowId(batched.GetShownCount() - 1);
        }
        // The reference model adds every row first, then sorts, then filters.
        CItemGridModel atOnce;
        for (std::size_t i = 0; i < texts.size(); ++i)
            atOnce.AddRow(MakeRow(int(i), texts[i], texts[texts.size() - 1 - i]));
        if (setting.column >= 0)
            atOnce.SortBy(setting.column, setting.ascending);
        atOnce.SetFilter(CItemGridModel::kColFrom, setting.filter);

        // The label gives the column, the direction and the filter's length.
        const std::string what = std::to_string(setting.column) + " " +
                                 std::to_string(setting.ascending) + " filter " +
                                 std::to_string(std::u16string(setting.filter).size());
        ASSERT_EQ(batched.GetShownCount(), atOnce.GetShownCount()) << what;
        // Every id must carry the same record and have the same shown position, with kNoRow for
        // hidden rows.
        for (int id = 0; id < int(texts.size()); ++id) {
            ASSERT_EQ(batched.FindRowById(id)->data, atOnce.FindRowById(id)->data) << what << id;
            ASSERT_EQ(batched.RowIdToShown(id), atOnce.RowIdToShown(id)) << what << id;
        }
        for (std::size_t shown = 0; shown < atOnce.GetShownCount(); ++shown)
            ASSERT_EQ(batched.ShownToRowId(shown), atOnce.ShownToRowId(shown)) << what << shown;
    }
}

// The sort is set on an empty model, and each added row takes its place immediately. Row 3 ties
// with row 2 on "a" and goes after it, in the order of adding.
TEST(ItemGridModel, RowsAddedUnderASortTakeTheirSortedPlace) {
    CItemGridModel model;
    model.ClickHeader(CItemGridModel::kColSubject);
    model.AddRow(MakeRow(1, u"", u"b"));
    model.AddRow(MakeRow(2, u"", u"a"));
    EXPECT_EQ(model.FindRowById(0)->cells[CItemGridModel::kColSubject].text, u"a");
    model.AddRow(MakeRow(3, u"", u"a"));
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"2", u"3", u"1"}));
}

// The match is a substring match without case, so "alice" matches both "Alice" and "ALICE". Row 2
// (id 1) is hidden, and id 2 moves up to shown position 1.
TEST(ItemGridModel, FilterHidesRowsButKeepsTheirTextsAndIds) {
    CItemGridModel model;
    model.AddRow(MakeRow(1, u"Alice <alice@example.com>", u"Report"));
    model.AddRow(MakeRow(2, u"Bob <bob@example.com>", u"Lunch"));
    model.AddRow(MakeRow(3, u"ALICE <a@example.org>", u"Lunch too"));
    model.SetFilter(CItemGridModel::kColFrom, u"alice");
    EXPECT_EQ(model.GetRowCount(), 3u);
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"1", u"3"}));
    EXPECT_EQ(model.RowIdToShown(1), CItemGridModel::kNoRow);
    EXPECT_EQ(model.RowIdToShown(2), 1);
    EXPECT_EQ(model.FindRowById(1)->cells[0].text, u"2"); // hidden, still found by its id

    // Filters on two columns combine, and a row must match both. Only row 3 has alice in From and
    // LUNCH in Subject.
    model.SetFilter(CItemGridModel::kColSubject, u"LUNCH");
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"3"}));
    // An empty filter clears only its own column. The Subject filter stays.
    model.SetFilter(CItemGridModel::kColFrom, u"");
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"2", u"3"}));
    model.SetFilter(CItemGridModel::kColSubject, u"nothing like it");
    EXPECT_EQ(model.GetShownCount(), 0u);
}

// Columns 0, 1, 2 and 6 are not filter columns. SetFilter on them changes nothing, so HasFilter
// stays false and the row is still shown.
TEST(ItemGridModel, OnlyToFromAndSubjectFilter) {
    CItemGridModel model;
    model.AddRow(MakeRow(1, u"x", u"y", u"01/01/2020 10:00:00"));
    for (int column : {0, 1, 2, 6}) {
        model.SetFilter(column, u"zzz");
        EXPECT_FALSE(CItemGridModel::IsFilterColumn(column));
    }
    EXPECT_FALSE(model.HasFilter());
    EXPECT_EQ(model.GetShownCount(), 1u);
}

// RemoveAll drops the rows and starts ids again from 0, but keeps the From sort and the "a"
// filter. Both new rows contain "a", and they sort ascending: "aa" (row 8) before "ba" (row 7).
TEST(ItemGridModel, RemoveAllRestartsRowIdsAndKeepsSortAndFilter) {
    CItemGridModel model;
    model.AddRow(MakeRow(1, u"a", u""));
    model.ClickHeader(CItemGridModel::kColFrom);
    model.SetFilter(CItemGridModel::kColFrom, u"a");
    model.RemoveAll();
    EXPECT_EQ(model.GetRowCount(), 0u);
    EXPECT_EQ(model.GetShownCount(), 0u);
    EXPECT_EQ(model.FindRowById(0), nullptr);
    model.AddRow(MakeRow(7, u"ba", u""));
    model.AddRow(MakeRow(8, u"aa", u""));
    EXPECT_EQ(model.GetSortColumn(), CItemGridModel::kColFrom);
    EXPECT_EQ(ShownNumbers(model), (std::vector<std::u16string>{u"8", u"7"}));
}

} // namespace
