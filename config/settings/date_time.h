#pragma once
// Dates as the settings files store them: a day count from 30 December 1899,
// the fraction being the time of day (local time).

#include <functional>

namespace sparvel {

// Day count of a local calendar date and time.
double dayCountOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  int millisecond = 0);
// The current local date and time as a day count.
double nowDayCount();

// Where a model takes "now" from; tests hand in a fixed or stepped one.
using DateTimeSource = std::function<double()>;

} // namespace sparvel
