#include "mime/MimeMessage.h"

#include <cstdio>
#include <ctime>

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

void CMimeMessage::SetDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // the runtime decides whether daylight saving applies
    const std::time_t seconds = std::mktime(&local);
    if (seconds < 0)
        return;
    SetDate(static_cast<std::int64_t>(seconds));
}

void CMimeMessage::SetDate(std::int64_t instant) {
    if (instant < 0)
        return;
    const std::time_t seconds = static_cast<std::time_t>(instant);
    std::tm shown{};
    if (!localtime_r(&seconds, &shown))
        return;
    // The offset of this instant, daylight saving included: the local clock read as if it were
    // UTC, less the instant itself.
    std::tm asUtc = shown;
    const long long offset = (static_cast<long long>(timegm(&asUtc)) - seconds) / 60;
    const long long absolute = offset < 0 ? -offset : offset;
    if (shown.tm_wday < 0 || shown.tm_wday > 6 || shown.tm_mon < 0 || shown.tm_mon > 11)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02lld%02lld",
                  kDayNames[shown.tm_wday], shown.tm_mday, kMonthNames[shown.tm_mon],
                  shown.tm_year + 1900, shown.tm_hour, shown.tm_min, shown.tm_sec,
                  offset < 0 ? '-' : '+', absolute / 60, absolute % 60);
    SetFieldValue("Date", text, nullptr);
}
