/*
 * Writes the Date field of a message. The calendar form turns a local time into UTC seconds since
 * 1970 and passes them to the instant form. The instant form turns them back into the local clock
 * and the zone's offset at that instant and writes the text. Either form leaves the field unset
 * when a step fails.
 */
#include "mime/MimeMessage.h"

#include "platform/DateTime.h"

#include <cstdint>
#include <cstdio>

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

void CMimeMessage::SetDate(int year, int month, int day, int hour, int minute, int second) {
    // Fields past what a calendar field holds are no date (those in its range are checked by
    // the conversion).
    for (int field : {year, month, day, hour, minute, second}) {
        if (field < 0 || field > 0xFFFF)
            return;
    }
    SYSTEMTIME clock{};
    clock.wYear = static_cast<std::uint16_t>(year);
    clock.wMonth = static_cast<std::uint16_t>(month);
    clock.wDay = static_cast<std::uint16_t>(day);
    clock.wHour = static_cast<std::uint16_t>(hour);
    clock.wMinute = static_cast<std::uint16_t>(minute);
    clock.wSecond = static_cast<std::uint16_t>(second);
    FILETIME local = 0;
    FILETIME utc = 0;
    if (!SystemTimeToFileTime(clock, &local) || !LocalFileTimeToFileTime(local, &utc))
        return;
    // Dividing the UTC ticks by kFileTimeTicksPerSecond gives seconds since the FILETIME epoch;
    // subtracting kFileTimeEpochToUnixSeconds counts them from 1970.
    SetDate(static_cast<std::int64_t>(utc / kFileTimeTicksPerSecond) - kFileTimeEpochToUnixSeconds);
}

void CMimeMessage::SetDate(std::int64_t instant) {
    // Seconds since 1970 that a FILETIME can hold.
    constexpr std::int64_t kLastInstant =
        static_cast<std::int64_t>(0x7FFFFFFFFFFFFFFFull / kFileTimeTicksPerSecond) -
        kFileTimeEpochToUnixSeconds;
    // Outside this range, the tick count computed below would not fit a signed 64-bit FILETIME.
    if (instant < 0 || instant > kLastInstant)
        return;
    const FILETIME utc =
        static_cast<FILETIME>(instant + kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
    SYSTEMTIME shown{};
    long offsetSeconds = 0;
    if (!FileTimeToLocalSystemTime(utc, &shown, &offsetSeconds))
        return;
    // The offset in minutes, split into hours and minutes for the text: 19800 seconds gives 330,
    // and 330/60 = 5 and 330%60 = 30 give "+0530".
    const long long offset = offsetSeconds / 60;
    const long long absolute = offset < 0 ? -offset : offset;
    // Both name tables are indexed with these fields, so values outside them would read past the
    // arrays.
    if (shown.wDayOfWeek > 6 || shown.wMonth < 1 || shown.wMonth > 12)
        return;
    char text[64];
    // snprintf cuts the text at the 64-byte buffer rather than write past it.
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02lld%02lld",
                  kDayNames[shown.wDayOfWeek], shown.wDay, kMonthNames[shown.wMonth - 1],
                  shown.wYear, shown.wHour, shown.wMinute, shown.wSecond, offset < 0 ? '-' : '+',
                  absolute / 60, absolute % 60);
    SetFieldValue("Date", text, nullptr);
}
