#pragma once
// The SD program file ngc-trace writes with --spv. The records go to a hidden
// file beside the one asked for, which takes its name only once the whole
// program compiled and every block reached the disk: a failed compile or write
// leaves no file behind, and an older file of that name as it was.

#include <string>

#include "machine/sd_program_writer.h"
#include "toolpath/command_record.h"

namespace sparvel::ngctrace {

class SpvOutput {
public:
    // Creates the hidden file and writes its first block. `spindleSpeedMax` is
    // the configured full scale of the spindle records. Throws
    // std::system_error, naming `path`, when the file cannot be made.
    SpvOutput(std::string path, double spindleSpeedMax);
    // Removes the hidden file unless it was put in place.
    ~SpvOutput();
    SpvOutput(const SpvOutput&) = delete;
    SpvOutput& operator=(const SpvOutput&) = delete;

    void add(const TSparvelCommand& record) { writer_.SaveCommandToFile(record); }
    // Ends the program and gives the file its name. Throws std::system_error,
    // naming the file, when a write failed; nothing is left behind then.
    void commit();

    const std::string& path() const { return path_; }

private:
    void discard() noexcept;

    std::string path_;
    std::string temp_;
    SdProgramWriter writer_;
    bool committed_ = false;
};

} // namespace sparvel::ngctrace
