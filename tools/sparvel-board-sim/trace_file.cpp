/*
 * Turns each request handed to the sink into one line of the trace file: the UTC wall time with
 * milliseconds, the board's time with three decimals, then the request. open must succeed before
 * sink is taken, since the sink captures the FILE pointer that file_ holds at that moment.
 */
#include "trace_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/numbers.h"

namespace sparvel::board {

namespace {

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The millisecond part of the same instant whose whole seconds went to to_time_t: a count
    // ending in 1234 ms gives 234, always 0 to 999.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms));
    return text;
}

} // namespace

bool TraceFile::open(const std::filesystem::path& path, std::string& error) {
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        error = "cannot write the trace " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

RequestTrace TraceFile::sink() {
    // The lambda keeps the bare pointer, not its owner, so the sink must not be called after this
    // TraceFile is destroyed or opened again.
    return [file = file_.get()](double machineMs, const std::string& request) {
        const std::string line = utcNow() + ' ' + formatFixed(machineMs, 3) + ' ' + request + '\n';
        std::fputs(line.c_str(), file);
        std::fflush(file);
    };
}

} // namespace sparvel::board
