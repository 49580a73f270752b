// Calendar times without the Windows clock API: FILETIME and SYSTEMTIME with the conversions the
// program needs, local time from the C library's zone rules, the date parse the item records use
// and a formatter for what the grid, the log and the message writer show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A point in time as a count of 100-nanosecond intervals since 1 January 1601, 00:00:00. Whether
// it is UTC or local clock values depends on where it comes from; each function says.
using FILETIME = std::uint64_t;

constexpr FILETIME kFileTimeTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to the Unix epoch 1970-01-01.
constexpr std::int64_t kFileTimeEpochToUnixSeconds = 11644473600;

// A broken-down calendar time. wDayOfWeek: 0 Sunday ... 6 Saturday.
struct SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek;
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};

// Calendar fields to a FILETIME, no zone conversion. False (and *fileTime untouched) when a field
// is out of range (month 1..12, a day the month has, hour < 24, minute and second < 60,
// milliseconds < 1000) or the year lies outside 1601..30827. wDayOfWeek is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME* fileTime);

// The reverse, with wDayOfWeek filled. False for values beyond 0x7FFFFFFFFFFFFFFF.
bool FileTimeToSystemTime(FILETIME fileTime, SYSTEMTIME* systemTime);

// A UTC FILETIME to local clock values, with the offset from UTC that the local zone had at that
// instant (summer time included), so a date in July gets the July offset all year round.
bool FileTimeToLocalFileTime(FILETIME utc, FILETIME* local);
// Local clock values back to UTC (for a clock value that occurs twice when summer time ends, the
// first occurrence; for one that is skipped, the offset before the change).
bool LocalFileTimeToFileTime(FILETIME local, FILETIME* utc);

// Seconds east of UTC that the local zone had at the given UTC instant.
long UtcOffsetSecondsAt(FILETIME utc);
// The local clock of a UTC instant as calendar fields, with the offset (seconds east of UTC) that
// gave it: what a message's Date field shows.
bool FileTimeToLocalSystemTime(FILETIME utc, SYSTEMTIME* local, long* utcOffsetSeconds);

// The current time, as UTC or as local clock values.
void GetSystemTime(SYSTEMTIME* systemTime);
void GetLocalTime(SYSTEMTIME* systemTime);
FILETIME CurrentFileTime(); // UTC

// Reads a date and time the way the variant date conversion of the Windows platform reads it
// under the default (US English) locale, for the forms item files and people write:
//   date: YYYY-MM-DD, YYYY/MM/DD, YYYY.MM.DD, M/D/YYYY, M-D-YYYY (a two-digit year of M/D/YY is
//         1930..2029)
//   time: H:MM or H:MM:SS, optionally followed by AM or PM
//   either alone (a date alone is midnight; a time alone lies on 30 December 1899), or the date,
//   blanks, then the time.
// Blanks around the text are allowed; anything else fails. Years 100..9999.
std::optional<SYSTEMTIME> ParseDateTimeText(std::u16string_view text);

// Formats calendar fields with the C library's strftime conversions (%d %m %Y %H %M %S %b %I %p
// ...) under the "C" locale, whatever locale the program runs in, so month names and AM/PM are
// English. Empty text when the fields cannot be formatted.
std::string FormatSystemTime(const SYSTEMTIME& systemTime, const char* format);
