/*
 * Reads a card program through a Source callback in fixed-size blocks. open() accepts a source
 * only when its first block is complete and begins with "V02". next() hands out one decoded record
 * per call. It reads kBlocksPerRead blocks at a time, skips the zero fill to the next block
 * boundary and stops at the end mark. It returns Reading when one call would need a second read,
 * and Fault for unreadable, unknown or misplaced records.
 */
#include "board_sim/card_program.h"

#include <span>

#include "board_sim/command_fields.h"
#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"

namespace sparvel::board {

namespace {

using morvane::ByteReader;

// Records on a card carry five axes: the board runs no C axis from a card.
constexpr size_t kCardAxes = 5;

// Record sizes, opcode included.
size_t recordSize(uint8_t opcode) {
    // Zero marks an unknown opcode. Sizes include the opcode byte, so a move record is the opcode
    // plus 29 field bytes.
    switch (opcode) {
    case CM_MOVE:
        return 30;
    case CM_SET_OUTPUT:
        return 3;
    case CM_HOME:
        return 9;
    case CM_SET_DAC:
        return 2;
    case CM_DELAY:
        return 5;
    case CM_PRG_PAUSE:
        return 1;
    case CM_PROBE:
        return 18;
    case CM_SEL_TOOL:
        return 3;
    case CM_WAIT_INPUT:
        return 3;
    case CM_SET_ORIGIN:
        return 21;
    case CM_MOVE_BACKLASH:
        return 25;
    default:
        return 0;
    }
}

// Called only for an opcode with a non-zero size, so the default branch can only be the backlash
// record.
BoardCommand decode(uint8_t opcode, ByteReader& in) {
    switch (opcode) {
    case CM_MOVE: {
        MoveCommand c = readMove(in, kCardAxes);
        // Records carry five axes, so the command is told to keep the C axis where it is.
        c.keepAxes = CardProgram::kKeepC;
        return c;
    }
    case CM_SET_OUTPUT:
        return readOutputs(in);
    case CM_HOME:
        return readHome(in);
    case CM_SET_DAC:
        return AnalogOutputCommand{in.u8()};
    case CM_DELAY:
        return DelayCommand{in.i32()};
    case CM_PRG_PAUSE:
        return ProgramPauseCommand{};
    case CM_PROBE:
        return readProbe(in);
    case CM_SEL_TOOL:
        return ToolCommand{in.u16()};
    case CM_WAIT_INPUT:
        return readWaitInput(in);
    case CM_SET_ORIGIN: {
        OriginCommand c = readOrigin(in, kCardAxes);
        c.keepAxes = CardProgram::kKeepC;
        return c;
    }
    default: // CM_MOVE_BACKLASH
        return readBacklash(in, kCardAxes);
    }
}

} // namespace

std::optional<CardProgram> CardProgram::open(Source source) {
    // The first block must be read in full, not just its first three bytes.
    const std::optional<std::vector<uint8_t>> first = source(0, kCardProgramBlock);
    if (!first || first->size() < kCardProgramBlock || (*first)[0] != 'V' || (*first)[1] != '0' ||
        (*first)[2] != '2')
        return std::nullopt;
    return CardProgram(std::move(source));
}

CardProgram::Step CardProgram::next() {
    // This allows only one source read per call.
    bool readNow = false;
    for (;;) {
        if (position_ >= blocksAt_ + blocks_.size()) {
            // One read a call: a long run of empty blocks is crossed over
            // several, as the board reads on between its other work.
            if (readNow)
                return Reading{};
            readNow = true;
            // The read starts at the block holding position_: with blocks of B bytes, a position
            // of 2.5B reads from 2B.
            blocksAt_ = position_ / kCardProgramBlock * kCardProgramBlock;
            std::optional<std::vector<uint8_t>> read =
                source_(blocksAt_, kBlocksPerRead * kCardProgramBlock);
            if (!read)
                return Fault{"the card cannot be read"};
            blocks_ = std::move(*read);
            // A read that ends before position_ means the card ran out before an end mark was
            // found.
            if (position_ >= blocksAt_ + blocks_.size())
                return Fault{"the program has no end mark"};
        }
        const size_t at = static_cast<size_t>(position_ - blocksAt_);
        // The end of the current block: a position of 2.5B gives 3B.
        const uint64_t blockEnd = (position_ / kCardProgramBlock + 1) * kCardProgramBlock;
        const uint8_t opcode = blocks_[at];
        if (opcode == 0) {
            // The rest of a block after its last record is zero-filled.
            position_ = blockEnd;
            continue;
        }
        if (opcode == kCardProgramEnd)
            return End{};
        const size_t size = recordSize(opcode);
        if (size == 0)
            return Fault{"unknown record " + std::to_string(opcode)};
        // A record must fit inside both its own block and the bytes that were read.
        if (position_ + size > blockEnd || at + size > blocks_.size())
            return Fault{"a record crosses the end of its block"};
        // The reader skips the opcode and covers the record's fields only.
        ByteReader in(std::span<const uint8_t>(blocks_).subspan(at + 1, size - 1));
        // The position moves past the record before decoding, so the next call starts at the next
        // record.
        position_ += size;
        return decode(opcode, in);
    }
}

} // namespace sparvel::board
