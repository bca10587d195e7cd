/*
 * Turns a local date and time into the settings files' day count: whole days from the epoch plus
 * the time of day as a fraction. nowDayCount feeds it the current local time.
 */
#include "date_time.h"

#include <chrono>
#include <ctime>

namespace sparvel {

double dayCountOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    using namespace std::chrono;
    const sys_days epoch = sys_days(std::chrono::year(1899) / December / 30);
    const sys_days date = sys_days(std::chrono::year(year) / month / day);
    double days = static_cast<double>((date - epoch).count());
    // For example, 31 December 1899 at 06:00 gives 1 + 21600000 / 86400000 = 1.25.
    double fraction =
        (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the format has it.
    return days >= 0 ? days + fraction : days - fraction;
}

double nowDayCount() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Milliseconds come from the clock itself, since the tm structure holds only whole seconds.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return dayCountOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, ms);
}

} // namespace sparvel
