// FILETIME / SYSTEMTIME conversions, local time, the date parse and the formatter.
#include "platform/DateTime.h"
#include "tests/platform/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Turns each UTF-16 code unit below 0x80 into one char and any other unit into '?', so a failing
// case can name its input in the test output.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Gives either the parsed value in one fixed layout or the word "fail", so successes and failures
// fit in the same table of expected strings.
std::string Parsed(const char16_t* text) {
    const std::optional<SYSTEMTIME> st = ParseDateTimeText(text);
    if (!st)
        return "fail";
    return FormatSystemTime(*st, "%Y-%m-%d %H:%M:%S");
}

TEST(DateTimeTest, ParsesTheFormsTheVariantConversionAccepts) {
    struct Case {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"2011-03-04 08:15:00", "2011-03-04 08:15:00"},
        {u"  2011-03-04   08:15:00  ", "2011-03-04 08:15:00"},
        {u"2011-03-04", "2011-03-04 00:00:00"},
        {u"2011/3/4 8:15", "2011-03-04 08:15:00"},
        {u"2011.03.04 23:59:59", "2011-03-04 23:59:59"},
        {u"3/4/2011 08:15 PM", "2011-03-04 20:15:00"},
        {u"3/4/2011 12:05:01 am", "2011-03-04 00:05:01"},
        {u"3-4-29", "2029-03-04 00:00:00"},
        {u"3/4/30", "1930-03-04 00:00:00"},
        {u"2012-02-29 00:00:00", "2012-02-29 00:00:00"},
        {u"08:15", "1899-12-30 08:15:00"},
        // Failures: out-of-range fields, foreign text, a zone designator, trailing junk.
        {u"2011-13-45 99", "fail"},
        {u"2011-02-29", "fail"},
        {u"1900-02-29", "fail"},
        {u"2011-03-04 24:00:00", "fail"},
        {u"2011-03-04 08:60", "fail"},
        {u"2011-03-04 13:00 PM", "fail"},
        {u"2011-03-04 08:15:00Z", "fail"},
        {u"2011-03-04 08:15:00.5", "fail"},
        {u"2011-03-04x", "fail"},
        {u"0099-01-01", "fail"},
        {u"", "fail"},
        {u"not a date", "fail"},
        {u"2011\u20130304", "fail"},
        {u"20110-03-04", "fail"},
    };
    // Each case reports its own input on failure, so one bad row does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.text), c.expected) << Narrow(c.text);
}

TEST(DateTimeTest, FileTimeCountsHundredNanosecondsSince1601) {
    // Zero ticks is midnight at the start of 1 January 1601.
    EXPECT_EQ(FileTimeOf(1601, 1, 1, 0, 0, 0), 0u);
    // The Unix epoch.
    EXPECT_EQ(FileTimeOf(1970, 1, 1, 0, 0, 0), 116444736000000000ull);
    EXPECT_EQ(FileTimeOf(2011, 3, 4, 8, 15, 0), 129437001000000000ull);

    SYSTEMTIME st{};
    // The 1234567 extra ticks of 100 ns are 0.1234567 s, so the seconds stay at 00 and the
    // milliseconds are cut to 123, not rounded.
    ASSERT_TRUE(FileTimeToSystemTime(129437001000000000ull + 1234567, &st));
    EXPECT_EQ(FormatSystemTime(st, "%Y-%m-%d %H:%M:%S"), "2011-03-04 08:15:00");
    EXPECT_EQ(st.wMilliseconds, 123);
    EXPECT_EQ(st.wDayOfWeek, 5); // a Friday

    // This is 31 December 1600, the day before tick zero, so it has no FILETIME; ft starts at 7 to
    // show that the failed call did not write to it.
    st = SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0};
    FILETIME ft = 7;
    EXPECT_FALSE(SystemTimeToFileTime(st, &ft));
    EXPECT_EQ(ft, 7u) << "a failed conversion leaves the value alone";
    // A value with the top bit set is outside the range FileTimeToSystemTime accepts.
    EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ull, &st));
}

TEST(DateTimeTest, LocalTimeUsesTheOffsetOfTheInstant) {
    // The expected values follow Berlin's rules: UTC+1 in January and UTC+2 in May.
    ScopedTimeZone zone("Europe/Berlin");
    FILETIME local = 0;
    // Winter: UTC+1; summer: UTC+2, whatever the season of the machine's clock.
    ASSERT_TRUE(FileTimeToLocalFileTime(FileTimeOf(2014, 1, 15, 10, 0, 0), &local));
    EXPECT_EQ(local, FileTimeOf(2014, 1, 15, 11, 0, 0));
    ASSERT_TRUE(FileTimeToLocalFileTime(FileTimeOf(2014, 5, 1, 10, 0, 0), &local));
    EXPECT_EQ(local, FileTimeOf(2014, 5, 1, 12, 0, 0));
    // 7200 seconds is the two hours between the 10:00 UTC and 12:00 local readings above.
    EXPECT_EQ(UtcOffsetSecondsAt(FileTimeOf(2014, 5, 1, 10, 0, 0)), 7200);

    FILETIME utc = 0;
    // The reverse conversion subtracts the same offset, giving back the UTC instants used above.
    ASSERT_TRUE(LocalFileTimeToFileTime(FileTimeOf(2014, 5, 1, 12, 0, 0), &utc));
    EXPECT_EQ(utc, FileTimeOf(2014, 5, 1, 10, 0, 0));
    ASSERT_TRUE(LocalFileTimeToFileTime(FileTimeOf(2014, 1, 15, 11, 0, 0), &utc));
    EXPECT_EQ(utc, FileTimeOf(2014, 1, 15, 10, 0, 0));
}

TEST(DateTimeTest, LocalSystemTimeComesWithTheOffsetThatGaveIt) {
    struct Case {
        const char* zone;
        FILETIME utc;
        const char* shown; // the local clock, and its weekday
        long offset;
    } cases[] = {
        {"UTC0", FileTimeOf(2014, 1, 1, 0, 0, 0), "2014-01-01 00:00:00 3", 0},
        {"IST-5:30", FileTimeOf(2014, 5, 20, 3, 35, 7), "2014-05-20 09:05:07 2", 19800},
        {"NST3:30", FileTimeOf(2020, 2, 29, 15, 30, 0), "2020-02-29 12:00:00 6", -12600},
        {"EST5", FileTimeOf(2014, 5, 21, 4, 59, 59), "2014-05-20 23:59:59 2", -18000},
        // The hour that occurs twice when summer time ends: each instant keeps its own offset.
        {"Europe/Berlin", FileTimeOf(2014, 10, 26, 0, 30, 0), "2014-10-26 02:30:00 0", 7200},
        {"Europe/Berlin", FileTimeOf(2014, 10, 26, 1, 30, 0), "2014-10-26 02:30:00 0", 3600},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", FileTimeOf(2014, 12, 24, 19, 0, 0),
         "2014-12-25 06:00:00 4", 39600},
    };
    // For example, EST5 moves 04:59:59 UTC on 21 May back across midnight to 23:59:59 on the 20th,
    // a Tuesday (2), with an offset of -18000 seconds, which is -5 hours.
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        SYSTEMTIME shown{};
        // The offset starts at 1, so the UTC0 case's expected 0 shows that the call wrote it.
        long offset = 1;
        ASSERT_TRUE(FileTimeToLocalSystemTime(c.utc, &shown, &offset)) << c.zone;
        EXPECT_EQ(FormatSystemTime(shown, "%Y-%m-%d %H:%M:%S ") + std::to_string(shown.wDayOfWeek),
                  c.shown)
            << c.zone;
        EXPECT_EQ(offset, c.offset) << c.zone;
    }
    // Even with a zero offset, an instant outside the range is refused.
    ScopedTimeZone zone("UTC0");
    SYSTEMTIME shown{};
    long offset = 0;
    EXPECT_FALSE(FileTimeToLocalSystemTime(0x8000000000000000ull, &shown, &offset));
}

TEST(DateTimeTest, CurrentTimeAgreesWithTheCLibrary) {
    ScopedTimeZone zone("UTC");
    // The two C library readings bracket every clock reading taken between them.
    const std::time_t before = std::time(nullptr);
    SYSTEMTIME local{}, system{};
    GetLocalTime(&local);
    GetSystemTime(&system);
    FILETIME now = CurrentFileTime();
    const std::time_t after = std::time(nullptr);
    // Ticks are divided down to whole seconds, which truncates, and then moved from the 1601 epoch
    // to the Unix one.
    const auto unixSeconds = [](FILETIME t) {
        return static_cast<std::int64_t>(t / kFileTimeTicksPerSecond) - kFileTimeEpochToUnixSeconds;
    };
    EXPECT_GE(unixSeconds(now), before);
    EXPECT_LE(unixSeconds(now), after);
    // Each reading falls between the C library's two, however long a loaded machine keeps the
    // test from running between them.
    FILETIME fromLocal = 0;
    // Only whole seconds are compared, so the milliseconds are dropped before the conversion.
    local.wMilliseconds = 0;
    ASSERT_TRUE(SystemTimeToFileTime(local, &fromLocal));
    EXPECT_GE(unixSeconds(fromLocal), before);
    EXPECT_LE(unixSeconds(fromLocal), after);
    // With the zone at UTC, the local and system readings describe the same clock.
    EXPECT_EQ(system.wYear, local.wYear);
}

TEST(DateTimeTest, FormatsWithEnglishNamesWhateverTheLocale) {
    // The fields are year, month, weekday, day, hour, minute, second and milliseconds, so this is
    // 1 May 2014 at 14:03:09; on the 12-hour clock that hour is 02 with PM.
    const SYSTEMTIME st{2014, 5, 4, 1, 14, 3, 9, 0};
    EXPECT_EQ(FormatSystemTime(st, "%b-%d-%Y(%I-%M-%S-%p)"), "May-01-2014(02-03-09-PM)");
    EXPECT_EQ(FormatSystemTime(st, "%d/%m/%Y %H:%M:%S"), "01/05/2014 14:03:09");
}

} // namespace
