#pragma once
// A program the board runs from its card (an SPV file): 512-byte blocks, block 0
// holding the format mark "V02", then opcode records that never straddle two
// blocks (the zero bytes after a block's last record are skipped), ended by the
// byte 127. Records are decoded one at a time, as the command buffer has room.

#include <cstdint>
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
    using Step = std::variant<BoardCommand, End, Fault>;

    // Checks the first block; nothing when the file is no card program.
    static std::optional<CardProgram> load(std::vector<uint8_t> bytes);

    // The next command, the end of the program or the fault that stops it.
    Step next();

    // Moves and origins carry five axes: C is left where it stands.
    static constexpr uint8_t kKeepC = 1 << 5;

private:
    explicit CardProgram(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::vector<uint8_t> bytes_;
    size_t position_ = kCardProgramBlock;
};

} // namespace sparvel::board
