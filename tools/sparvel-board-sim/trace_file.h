#pragma once
// The request trace of the tool: each request the board receives, as a line
// of its own in a file, written through at once so that a board that is
// killed, or a machine that crashes, still leaves every request it read.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "board_sim/request_trace.h"

namespace sparvel::board {

class TraceFile {
public:
    // Creates or empties `path`; false with a reason when it cannot.
    bool open(const std::filesystem::path& path, std::string& error);

    // "2026-12-13T02:40:01.123Z 1234.500 CM_HOME axisBits=0x01 ...": the wall
    // clock in UTC, the board's own time in ms, the request.
    RequestTrace sink();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace sparvel::board
