#pragma once
// Wall-clock time for the prefixes of the event log. The log asks a LogClock
// rather than the system, so that tests can write lines at a fixed moment.

#include <string>

namespace sparvel {

// A moment in local time, to the millisecond.
struct LocalDateTime {
    int year = 0;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class LogClock {
public:
    virtual ~LogClock() = default;
    virtual LocalDateTime now() = 0;
};

// The system's local time.
class SystemLogClock final : public LogClock {
public:
    LocalDateTime now() override;
};

// A clock that always answers the moment it was given; tests move it by hand.
class FixedLogClock final : public LogClock {
public:
    explicit FixedLogClock(LocalDateTime moment) : moment_(moment) {}
    LocalDateTime now() override { return moment_; }
    void set(LocalDateTime moment) { moment_ = moment; }

private:
    LocalDateTime moment_;
};

// "yyyy-mm-dd hh:mm:ss", but only "yyyy-mm-dd" at exactly midnight: the date
// alone then stands for 00:00:00.000, as the program has always written it.
// The date is ISO ordered so the log reads the same whatever the desktop's locale.
std::string formatLogDateTime(const LocalDateTime& t);
// "hh:mm:ss", 24-hour.
std::string formatLogTime(const LocalDateTime& t);

} // namespace sparvel
