#pragma once
// Writes an SD program file (.spv), the board's own program format, from command
// records. The file is a sequence of 512-byte zero-filled blocks: block 0 holds
// the format mark "V02", the following blocks hold one opcode record per command,
// never split across two blocks, and the byte 127 ends the program.

#include "toolpath/command_record.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

class SdProgramWriter {
public:
    static constexpr size_t kBlockSize = 512;
    static constexpr uint8_t kEndOfProgram = 127;
    static constexpr uint8_t kFileHomeDelay = 200;

    // Creates the file, replacing one of that name, and writes block 0.
    // `spindleSpeedMax` is the configured maximum spindle speed, the full scale
    // of the spindle records. Throws std::system_error when the file cannot be made.
    void InitSDOutputFile(const std::string& filename, double spindleSpeedMax);
    // Adds one record; records the board does not run from a card are skipped.
    // Does nothing without an open file. A failed write is not thrown here, in
    // the middle of an interpretation: CloseSDFile reports it.
    void SaveCommandToFile(const TSparvelCommand& record);
    // Ends the program, writes the last block and closes the file. Throws
    // std::system_error when any write since InitSDOutputFile failed; the file
    // is closed either way. Does nothing when no file is open.
    void CloseSDFile();

    bool isOpen() const { return file_.is_open(); }

    // Whether `bytes` are a whole program file: whole blocks, the format mark
    // first and the end mark as the last byte before the zeros of the last
    // block. A copy cut short ends among the records, without its end mark.
    static bool isWholeProgram(std::string_view bytes);

    // The bytes of one record in the file, or nothing for a record that is not written.
    static std::vector<uint8_t> encodeRecord(const TSparvelCommand& record, double spindleSpeedMax);

private:
    void addRecord(const std::vector<uint8_t>& bytes);
    void writeBlock();

    std::ofstream file_;
    std::string filename_;
    double spindleSpeedMax_ = 0;
    std::array<uint8_t, kBlockSize> SDOutBuffer{};
    size_t SDBufferCount = 0; // bytes used in the current block
    bool failed_ = false;
};

// The program's one writer: the command generator hands it every record while
// the main window compiles into an SD program file. Used by one thread at a time.
SdProgramWriter& sdProgramWriter();

} // namespace sparvel
