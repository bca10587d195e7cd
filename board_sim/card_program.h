#pragma once
// A program the board runs from its card (an SPV file): 512-byte blocks, block 0
// holding the format mark "V02", then opcode records that never straddle two
// blocks (the zero bytes after a block's last record are skipped), ended by the
// byte 127. Records are decoded one at a time, as the command buffer has room,
// from blocks read as the board streams them off its card: a few at a time, so
// that a program of gigabytes keeps no request of the link waiting.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board_sim/board_commands.h"

namespace sparvel::board {

inline constexpr size_t kCardProgramBlock = 512;
inline constexpr uint8_t kCardProgramEnd = 127;

class CardProgram {
public:
    struct End {};
    // A record the board cannot read: the program must not go on.
    struct Fault {
        std::string reason;
    };
    // A stretch read off the card without a record in it: the next call goes on.
    struct Reading {};
    using Step = std::variant<BoardCommand, End, Fault, Reading>;

    // At most `count` bytes of the file from `offset`: fewer at its end,
    // nothing when the file can no longer be read.
    using Source =
        std::function<std::optional<std::vector<uint8_t>>(uint64_t offset, size_t count)>;
    // The blocks one call reads at most.
    static constexpr size_t kBlocksPerRead = 64;

    // Checks the first block; nothing when the file is no card program.
    static std::optional<CardProgram> open(Source source);

    // The next command, the end of the program or the fault that stops it, or
    // Reading when the blocks read this time held no record.
    Step next();

    // Moves and origins carry five axes: C is left where it stands.
    static constexpr uint8_t kKeepC = 1 << 5;

private:
    explicit CardProgram(Source source) : source_(std::move(source)) {}

    Source source_;
    std::vector<uint8_t> blocks_; // read from the file at blocksAt_
    uint64_t blocksAt_ = 0;
    uint64_t position_ = kCardProgramBlock; // in the file
};

} // namespace sparvel::board
