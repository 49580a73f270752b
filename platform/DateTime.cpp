/*
 * Converts between SYSTEMTIME fields, FILETIME counts of 100-ns ticks since 1601-01-01 UTC, and
 * Unix time, using day-count arithmetic of the proleptic Gregorian calendar. The C library is
 * asked only for the local UTC offset of an instant and for the current clock. Local conversions
 * shift by the offset localtime_r reports for the instant concerned. ParseDateTimeText accepts a
 * date, a time or both in a few ASCII forms, and FormatSystemTime formats through strftime in the
 * C locale.
 */
#include "platform/DateTime.h"

#include "platform/TextConv.h"

#include <ctime>
#include <locale.h>
#include <time.h>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = kFileTimeEpochToUnixSeconds / kSecondsPerDay;
// The largest FILETIME the conversions accept; casting any accepted value to std::int64_t keeps it
// non-negative.
constexpr FILETIME kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Counts years from March so that the leap day ends the year: January and February belong to
    // the year before, and 146097 days make one 400-year cycle. Example: 1970-01-01 gives year
    // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Maps March..February to 0..11 and turns that into the days before the month, e.g. March 0,
    // April (153 + 2) / 5 = 31.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
    // The inverse of DaysFromCivil: it floors negative counts into the right era, takes the month
    // back from the March-based day of year, and raises the year by one for January and February.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

bool IsLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days before 1970 give a negative remainder; adding 7 keeps the result in 0..6 with 0 for Sunday,
// e.g. -1 gives (-1 + 11) % 7 = 3, a Wednesday.
std::uint16_t DayOfWeek(std::int64_t daysSince1970) {
    // 1970-01-01 was a Thursday.
    return static_cast<std::uint16_t>(((daysSince1970 % 7) + 7 + 4) % 7);
}

SYSTEMTIME FromTm(const std::tm& tm, unsigned milliseconds) {
    SYSTEMTIME st{};
    st.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    st.wDay = static_cast<std::uint16_t>(tm.tm_mday);
    st.wHour = static_cast<std::uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<std::uint16_t>(tm.tm_min);
    st.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
    st.wMilliseconds = static_cast<std::uint16_t>(milliseconds);
    return st;
}

// ---- the date parse ----

struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    std::size_t SkipBlanks() {
        const std::size_t start = pos;
        while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        return pos - start;
    }
    // Reads 1..maxDigits decimal digits; digits gets how many were read.
    bool Number(unsigned maxDigits, unsigned* value, unsigned* digits) {
        unsigned n = 0;
        unsigned count = 0;
        // Stops at the first non-digit; a run longer than maxDigits fails at once instead of being
        // split, so 20240 is no year.
        while (!AtEnd() && IsAsciiDigit(static_cast<unsigned char>(text[pos]))) {
            if (++count > maxDigits)
                return false;
            n = n * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        *value = n;
        *digits = count;
        return count > 0;
    }
};

bool ParseDatePart(Cursor& c, unsigned* year, unsigned* month, unsigned* day) {
    unsigned a, b, y, da, db, dy;
    if (!c.Number(4, &a, &da))
        return false;
    // The same separator must stand between both pairs of numbers: 2024-03/05 fails.
    const char separator = c.Peek();
    if (separator != '-' && separator != '/' && separator != '.')
        return false;
    ++c.pos;
    if (!c.Number(2, &b, &db) || c.Peek() != separator)
        return false;
    ++c.pos;
    if (!c.Number(4, &y, &dy))
        return false;
    // A four-digit first number means year, month, day, where the day has one or two digits:
    // 2024-3-5 is 5 March 2024.
    if (da == 4) { // year first
        *year = a;
        *month = b;
        *day = y;
        if (dy > 2)
            return false;
    } else { // the US order: month, day, year
        // Month-first dates take only '-' or '/' and a two- or four-digit year; two digits below
        // 30 land in the 2000s, others in the 1900s, so 3/5/24 is 2024-03-05 and 3/5/85 is
        // 1985-03-05.
        if (separator == '.' || (dy != 4 && dy != 2))
            return false;
        *month = a;
        *day = b;
        *year = dy == 2 ? (y < 30 ? 2000 + y : 1900 + y) : y;
    }
    // Checks the day against the real month length, so 2023-02-29 fails while 2024-02-29 passes.
    return *year >= 100 && *year <= 9999 && *month >= 1 && *month <= 12 && *day >= 1 &&
           *day <= DaysInMonth(*year, *month);
}

bool ParseTimePart(Cursor& c, unsigned* hour, unsigned* minute, unsigned* second) {
    unsigned h, m, s = 0, dh, dm, ds;
    if (!c.Number(2, &h, &dh) || c.Peek() != ':')
        return false;
    ++c.pos;
    if (!c.Number(2, &m, &dm))
        return false;
    if (c.Peek() == ':') {
        ++c.pos;
        if (!c.Number(2, &s, &ds))
            return false;
    }
    // The blanks before a possible AM or PM are given back when neither follows, so the caller
    // still sees them and can check for trailing text.
    const std::size_t beforeBlanks = c.pos;
    c.SkipBlanks();
    const char first = FoldAsciiCase(c.Peek());
    if ((first == 'a' || first == 'p') && c.pos + 1 < c.text.size() &&
        FoldAsciiCase(c.text[c.pos + 1]) == 'm') {
        c.pos += 2;
        if (h < 1 || h > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; hours of 0 or above 12 with AM or
        // PM were refused just above.
        h = (h % 12) + (first == 'p' ? 12 : 0);
    } else {
        c.pos = beforeBlanks;
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    *hour = h;
    *minute = m;
    *second = s;
    return true;
}

} // namespace

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* fileTime) {
    // Accepted years run from 1601 to 30827, and the day is checked against its month so that
    // DaysFromCivil sees only real dates.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    // Adding kEpochDays counts from 1601 instead of 1970, so 1601-01-01 00:00 is tick 0;
    // milliseconds are 10000 ticks each.
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kEpochDays;
    const std::int64_t seconds =
        days * kSecondsPerDay + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    *fileTime = static_cast<FILETIME>(seconds) * kFileTimeTicksPerSecond +
                static_cast<FILETIME>(st.wMilliseconds) * 10000;
    return true;
}

bool FileTimeToSystemTime(FILETIME fileTime, SYSTEMTIME* st) {
    // Values above the signed 64-bit range are refused; days turns negative only for instants
    // before 1970, which CivilFromDays handles.
    if (fileTime > kMaxFileTime)
        return false;
    const std::uint64_t totalSeconds = fileTime / kFileTimeTicksPerSecond;
    const std::int64_t days = static_cast<std::int64_t>(totalSeconds / kSecondsPerDay) - kEpochDays;
    const std::uint64_t secondOfDay = totalSeconds % kSecondsPerDay;
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    st->wYear = static_cast<std::uint16_t>(year);
    st->wMonth = static_cast<std::uint16_t>(month);
    st->wDay = static_cast<std::uint16_t>(day);
    st->wDayOfWeek = DayOfWeek(days);
    st->wHour = static_cast<std::uint16_t>(secondOfDay / 3600);
    st->wMinute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    st->wSecond = static_cast<std::uint16_t>(secondOfDay % 60);
    // The ticks left after whole seconds, divided by 10000 ticks per millisecond, give 0..999.
    st->wMilliseconds = static_cast<std::uint16_t>(fileTime % kFileTimeTicksPerSecond / 10000);
    return true;
}

long UtcOffsetSecondsAt(FILETIME utc) {
    const std::time_t t = static_cast<std::time_t>(
        static_cast<std::int64_t>(utc / kFileTimeTicksPerSecond) - kFileTimeEpochToUnixSeconds);
    std::tm tm{};
    // When the instant cannot be converted, the offset is taken as 0, as for UTC.
    if (!localtime_r(&t, &tm))
        return 0;
    return tm.tm_gmtoff;
}

namespace {

// utc shifted by offsetSeconds; false when that leaves the FILETIME range.
bool ShiftFileTime(FILETIME utc, long offsetSeconds, FILETIME* local) {
    if (utc > kMaxFileTime)
        return false;
    const std::int64_t shift = static_cast<std::int64_t>(offsetSeconds) *
                               static_cast<std::int64_t>(kFileTimeTicksPerSecond);
    const std::int64_t value = static_cast<std::int64_t>(utc) + shift;
    // A result before 1601 cannot be a FILETIME and is refused.
    if (value < 0)
        return false;
    *local = static_cast<FILETIME>(value);
    return true;
}

} // namespace

bool FileTimeToLocalFileTime(FILETIME utc, FILETIME* local) {
    return ShiftFileTime(utc, UtcOffsetSecondsAt(utc), local);
}

bool FileTimeToLocalSystemTime(FILETIME utc, SYSTEMTIME* local, long* utcOffsetSeconds) {
    const long offset = UtcOffsetSecondsAt(utc);
    FILETIME clock = 0;
    if (!ShiftFileTime(utc, offset, &clock) || !FileTimeToSystemTime(clock, local))
        return false;
    *utcOffsetSeconds = offset;
    return true;
}

bool LocalFileTimeToFileTime(FILETIME local, FILETIME* utc) {
    if (local > kMaxFileTime)
        return false;
    const std::int64_t ticks = static_cast<std::int64_t>(kFileTimeTicksPerSecond);
    const std::int64_t value = static_cast<std::int64_t>(local);
    // The offset depends on the instant we look for: guess with the offset at the clock value
    // read as UTC, then take the offset at that guess.
    std::int64_t guess = value - UtcOffsetSecondsAt(local) * ticks;
    // A clock value near 1601 can give a negative guess; it is clamped so the offset is looked up
    // at tick 0.
    if (guess < 0)
        guess = 0;
    // Example: with a one-hour offset, local 12:00 guesses 11:00 UTC, and the offset at that guess
    // gives the result; the two lookups differ only near a change of the zone's offset.
    const std::int64_t result = value - UtcOffsetSecondsAt(static_cast<FILETIME>(guess)) * ticks;
    if (result < 0)
        return false;
    *utc = static_cast<FILETIME>(result);
    return true;
}

void GetSystemTime(SYSTEMTIME* st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    // The milliseconds come from the same clock reading as the fields, so all of them describe one
    // instant.
    gmtime_r(&now.tv_sec, &tm);
    *st = FromTm(tm, static_cast<unsigned>(now.tv_nsec / 1000000));
}

void GetLocalTime(SYSTEMTIME* st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    *st = FromTm(tm, static_cast<unsigned>(now.tv_nsec / 1000000));
}

FILETIME CurrentFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Unix seconds moved to the 1601 epoch and made ticks, plus the nanoseconds rounded down to
    // 100-ns ticks.
    return static_cast<FILETIME>(now.tv_sec + kFileTimeEpochToUnixSeconds) *
               kFileTimeTicksPerSecond +
           static_cast<FILETIME>(now.tv_nsec / 100);
}

std::optional<SYSTEMTIME> ParseDateTimeText(std::u16string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t unit : text) {
        // Any NUL or non-ASCII unit makes the whole text unparsable, so the parse below can treat
        // each char as one character.
        if (unit == 0 || unit > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(unit));
    }
    Cursor c{ascii};
    c.SkipBlanks();
    // A text with only a time gets the date 1899-12-30; a date without a time gets midnight.
    unsigned year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    const std::size_t start = c.pos;
    if (ParseDatePart(c, &year, &month, &day)) {
        // A time must follow the date after blanks: text right after the date fails at the end
        // check, while trailing blanks alone are allowed.
        if (c.SkipBlanks() > 0 && !c.AtEnd() && !ParseTimePart(c, &hour, &minute, &second))
            return std::nullopt;
    } else {
        // A failed date parse may have moved the cursor and written some fields, so both are reset
        // before a time is tried.
        c.pos = start;
        year = 1899, month = 12, day = 30;
        if (!ParseTimePart(c, &hour, &minute, &second))
            return std::nullopt;
    }
    c.SkipBlanks();
    if (!c.AtEnd())
        return std::nullopt;
    SYSTEMTIME st{};
    st.wYear = static_cast<std::uint16_t>(year);
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDay = static_cast<std::uint16_t>(day);
    st.wDayOfWeek = DayOfWeek(DaysFromCivil(year, month, day));
    st.wHour = static_cast<std::uint16_t>(hour);
    st.wMinute = static_cast<std::uint16_t>(minute);
    st.wSecond = static_cast<std::uint16_t>(second);
    return st;
}

std::string FormatSystemTime(const SYSTEMTIME& st, const char* format) {
    // The C locale, made once, keeps day and month names such as those of %a and %b the same
    // whatever the user's locale; if it cannot be made, the current locale is used.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_isdst = -1;
    // tm_yday, which formats such as %j use, is derived only for a valid month; otherwise it stays
    // 0.
    if (st.wMonth >= 1 && st.wMonth <= 12)
        tm.tm_yday = static_cast<int>(DaysFromCivil(st.wYear, st.wMonth, st.wDay) -
                                      DaysFromCivil(st.wYear, 1, 1));
    char buffer[512];
    // strftime returns 0 when the result does not fit in 512 bytes, which yields an empty string.
    const std::size_t length = cLocale ? strftime_l(buffer, sizeof buffer, format, &tm, cLocale)
                                       : std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}
