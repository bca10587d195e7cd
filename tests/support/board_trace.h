#pragma once
// The requests a simulated board read, in the order it read them, as its trace
// tells them: heard from a board in the test's process, or read back from the
// file a board's process writes. Safe to read while the board runs.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board_sim/request_trace.h"

namespace sparvel::test_support {

struct TracedRequest {
    // The wall-clock time the board read it; a trace file has it to the ms.
    std::chrono::system_clock::time_point at;
    // "CM_HOME axisBits=0x01 directionBits=0x00 speed=2000 divider=2 homeDelay=50"
    std::string text;
};

// The value of `field` in a traced request ("homeDelay" in "CM_HOME ...
// homeDelay=50" is "50"), empty when it has none.
inline std::string fieldOf(const std::string& line, std::string_view field) {
    const std::string key = " " + std::string(field) + "=";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    return line.substr(at, line.find(' ', at) - at);
}

// A line of a board's trace file ("2026-12-13T17:05:00.123Z 12.000 CM_STOP"):
// false for one it does not hold whole yet.
inline bool parseTraceLine(const std::string& line, TracedRequest& out) {
    if (line.size() < 26 || line[10] != 'T' || line[23] != 'Z' || line[24] != ' ')
        return false;
    const size_t request = line.find(' ', 25);
    if (request == std::string::npos)
        return false;
    std::tm utc{};
    utc.tm_year = std::stoi(line.substr(0, 4)) - 1900;
    utc.tm_mon = std::stoi(line.substr(5, 2)) - 1;
    utc.tm_mday = std::stoi(line.substr(8, 2));
    utc.tm_hour = std::stoi(line.substr(11, 2));
    utc.tm_min = std::stoi(line.substr(14, 2));
    utc.tm_sec = std::stoi(line.substr(17, 2));
    out.at = std::chrono::system_clock::from_time_t(::timegm(&utc)) +
             std::chrono::milliseconds(std::stoi(line.substr(20, 3)));
    out.text = line.substr(request + 1);
    return true;
}

class TraceRecorder {
public:
    // What the board in the test's process tells its trace.
    board::RequestTrace sink() {
        return [this](double, const std::string& line) {
            std::lock_guard lock(mutex_);
            requests_.push_back({std::chrono::system_clock::now(), line});
        };
    }
    // From now on the requests are those of the trace file at `path`.
    void readFrom(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        file_ = path;
        fileOffset_ = 0;
        requests_.clear();
    }

    // Every request from the `from`th on.
    std::vector<TracedRequest> requests(size_t from = 0) const {
        std::vector<TracedRequest> out;
        each(from, [&](const TracedRequest& r) { out.push_back(r); });
        return out;
    }
    // The texts of the requests read at or after `t`, to the trace's millisecond.
    std::vector<std::string> since(std::chrono::system_clock::time_point t) const {
        const auto ms = std::chrono::floor<std::chrono::milliseconds>(t);
        std::vector<std::string> out;
        each(0, [&](const TracedRequest& r) {
            if (r.at >= ms)
                out.push_back(r.text);
        });
        return out;
    }
    // Where the next request will land.
    size_t mark() const {
        std::lock_guard lock(mutex_);
        refresh();
        return requests_.size();
    }
    // The operator's requests from `from` on: the status reads that the
    // polling thread and every wait make all the time are left out.
    std::vector<std::string> acts(size_t from = 0) const {
        std::vector<std::string> out;
        each(from, [&](const TracedRequest& r) {
            if (!isStatusRead(r.text))
                out.push_back(r.text);
        });
        return out;
    }
    // How many status reads the board has answered so far.
    size_t statusReads() const {
        size_t n = 0;
        each(0, [&](const TracedRequest& r) { n += r.text == "CM_GETPOS"; });
        return n;
    }
    // How many requests from `from` on begin with `prefix`.
    size_t count(std::string_view prefix, size_t from = 0) const {
        size_t n = 0;
        each(from, [&](const TracedRequest& r) { n += r.text.starts_with(prefix); });
        return n;
    }
    // The operator's requests from `from` on whose name is `name`.
    std::vector<std::string> named(std::string_view name, size_t from = 0) const {
        std::vector<std::string> out;
        for (const std::string& line : acts(from))
            if (line.compare(0, line.find(' '), name) == 0)
                out.push_back(line);
        return out;
    }

private:
    static bool isStatusRead(const std::string& line) {
        return line == "CM_GETPOS" || line == "CM_READ_INPUT" || line == "CM_READ_SPINDLE";
    }
    template <class F> void each(size_t from, F&& f) const {
        std::lock_guard lock(mutex_);
        refresh();
        for (size_t i = from; i < requests_.size(); ++i)
            f(requests_[i]);
    }
    // Reads the lines the board's process added to its file since last time.
    void refresh() const {
        if (file_.empty())
            return;
        std::ifstream in(file_);
        in.seekg(fileOffset_);
        for (std::string line; std::getline(in, line);) {
            TracedRequest request;
            if (in.eof() || !parseTraceLine(line, request))
                break; // a line still being written: read it whole next time
            requests_.push_back(std::move(request));
            fileOffset_ = in.tellg();
        }
    }

    mutable std::mutex mutex_; // guards everything below
    mutable std::vector<TracedRequest> requests_;
    std::filesystem::path file_;
    mutable std::streamoff fileOffset_ = 0;
};

} // namespace sparvel::test_support
