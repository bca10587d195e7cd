/*
 * Reads the system's local time and formats it, zero-padded to fixed widths, for the log's
 * prefixes.
 */
#include "log_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sparvel {

LocalDateTime SystemLogClock::now() {
    using namespace std::chrono;
    auto stamp = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(stamp);
    // The epoch count modulo 1000 gives the milliseconds. A stamp before the epoch gives a
    // negative remainder, which is raised by 1000 below.
    auto ms = duration_cast<milliseconds>(stamp.time_since_epoch()).count() % 1000;
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    localtime_r(&seconds, &local);
    return LocalDateTime{local.tm_year + 1900,
                         local.tm_mon + 1,
                         local.tm_mday,
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec,
                         static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

std::string formatLogTime(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string formatLogDateTime(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::string text = buf;
    // Milliseconds count too, so 00:00:00.001 still gets its time written.
    bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
    if (!midnight)
        text += ' ' + formatLogTime(t);
    return text;
}

} // namespace sparvel
