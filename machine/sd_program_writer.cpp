/*
 * Turns command records into opcode records and packs them into 512-byte zero-filled blocks
 * written to a card program file. InitSDOutputFile truncates the file and writes block 0 with the
 * format mark. SaveCommandToFile encodes each record through encodeRecord and queues it with
 * addRecord, which flushes the current block through writeBlock when the record would not fit.
 * CloseSDFile appends the end mark and writes the last block. A write failure sets failed_, which
 * stays set until the next InitSDOutputFile and is thrown only there or at close.
 */
#include "machine/sd_program_writer.h"

#include "controller_library/byte_order.h"
#include "platform/numbers.h"

#include <cerrno>
#include <system_error>

namespace sparvel {

namespace {

// Opcodes: the board's request codes for the same commands over USB.
constexpr uint8_t kOpLinear = 1;
constexpr uint8_t kOpOutputs = 2;
constexpr uint8_t kOpHome = 4;
constexpr uint8_t kOpSpindleSpeed = 6;
constexpr uint8_t kOpDelay = 8;
constexpr uint8_t kOpPause = 39;
constexpr uint8_t kOpProbe = 42;
constexpr uint8_t kOpToolSel = 44;
constexpr uint8_t kOpWaitInput = 45;
constexpr uint8_t kOpSetOrigin = 47;
constexpr uint8_t kOpBacklashMove = 48;

// Moves on a card carry five axes: the board runs no C axis from a card.
void fiveAxes(morvane::ByteWriter& w, const TSparvelCommand& r) {
    w.i32(r.x);
    w.i32(r.y);
    w.i32(r.z);
    w.i32(r.a);
    w.i32(r.b);
}

std::system_error fileError(const std::string& what, const std::string& filename) {
    // A failed stream write need not set errno, so a zero errno becomes EIO; callers clear errno
    // before the operation so that an older value is not reported.
    int code = errno != 0 ? errno : EIO;
    return std::system_error(code, std::generic_category(), what + " " + filename);
}

} // namespace

std::vector<uint8_t> SdProgramWriter::encodeRecord(const TSparvelCommand& r,
                                                   double spindleSpeedMax) {
    std::vector<uint8_t> bytes;
    morvane::ByteWriter w(bytes);
    switch (r.CMD) {
    case TCCommand::cmLinearF:
    case TCCommand::cmLinearT: {
        w.u8(kOpLinear);
        fiveAxes(w, r);
        w.i32(r.speed);
        // A stopping move or a cmLinearT move must end at rest, so its end speed is 0; otherwise
        // the move passes its own speed on to the next one. The whole record is 1 + 5*4 + 4 + 4 +
        // 1 = 30 bytes.
        bool rests = r.stop || r.CMD == TCCommand::cmLinearT;
        w.i32(rests ? 0 : r.speed); // end speed
        w.u8(r.AxisFlags);
        break;
    }
    case TCCommand::cmHome:
        w.u8(kOpHome);
        w.u8(r.bits);
        w.u8(r.probedir);
        w.i32(r.speed);
        w.u8(r.maxis);
        w.u8(kFileHomeDelay);
        break;
    case TCCommand::cmDelay:
        w.u8(kOpDelay);
        w.i32(r.speed);
        break;
    case TCCommand::cmToolSel:
        w.u8(kOpToolSel);
        w.u16(static_cast<uint16_t>(r.toolID));
        break;
    case TCCommand::cmSetSpindleCW:
    case TCCommand::cmSetSpindleCCW:
    case TCCommand::cmSetSpindleOff:
    case TCCommand::cmMistOn:
    case TCCommand::cmFloodOn:
    case TCCommand::cmMistOFF:
    case TCCommand::cmFloodOFF:
    case TCCommand::cmAuxON:
    case TCCommand::cmAuxOFF:
        w.u8(kOpOutputs);
        w.u8(r.bits);
        w.u8(r.mask);
        break;
    case TCCommand::cmPauseProg:
        w.u8(kOpPause);
        break;
    case TCCommand::cmSetSpindleSpeed:
        w.u8(kOpSpindleSpeed);
        w.u8(spindleAnalogValue(r.speed, spindleSpeedMax));
        break;
    case TCCommand::cmProbe:
        w.u8(kOpProbe);
        w.i32(r.x);
        w.i32(r.y);
        w.i32(r.z);
        w.i32(r.speed);
        w.u8(r.probedir);
        break;
    case TCCommand::cmWaitInput:
        w.u8(kOpWaitInput);
        w.u8(r.bits);
        w.u8(r.mask);
        break;
    case TCCommand::cmSetOrigin:
        w.u8(kOpSetOrigin);
        // Origins go out as 4-byte floats, so this record is 1 + 5*4 = 21 bytes.
        w.f32(static_cast<float>(r.Origin.x));
        w.f32(static_cast<float>(r.Origin.y));
        w.f32(static_cast<float>(r.Origin.z));
        w.f32(static_cast<float>(r.Origin.a));
        w.f32(static_cast<float>(r.Origin.b));
        break;
    case TCCommand::cmBacklashMove:
        w.u8(kOpBacklashMove);
        fiveAxes(w, r);
        w.i32(r.speed);
        break;
    // An empty vector here makes SaveCommandToFile add nothing.
    default: // handled by the program itself, or not run from a card
        break;
    }
    return bytes;
}

bool SdProgramWriter::isWholeProgram(std::string_view bytes) {
    if (bytes.size() < kBlockSize || bytes.size() % kBlockSize != 0 || bytes.substr(0, 3) != "V02")
        return false;
    // Trailing zeros are block padding, so the last non-zero byte is where the program ended. It
    // must lie past block 0, so a file holding only the header block fails. For example, 1024
    // bytes with 127 at index 600 and zeros after it pass.
    const size_t last = bytes.find_last_not_of('\0');
    return last != std::string_view::npos && last >= kBlockSize &&
           static_cast<uint8_t>(bytes[last]) == kEndOfProgram;
}

void SdProgramWriter::InitSDOutputFile(const std::string& filename, double spindleSpeedMax) {
    if (file_.is_open())
        file_.close();
    filename_ = filename;
    spindleSpeedMax_ = spindleSpeedMax;
    failed_ = false;
    SDOutBuffer.fill(0);
    SDBufferCount = 0;
    // Cleared so that fileError reports the errno of this open, not an older one.
    errno = 0;
    file_.open(filename, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file_)
        throw fileError("cannot create", filename);
    addRecord({'V', '0', '2'});
    // Block 0 goes out at once, so the first command record starts block 1.
    writeBlock();
    if (failed_) {
        file_.close();
        throw fileError("cannot write", filename);
    }
}

void SdProgramWriter::SaveCommandToFile(const TSparvelCommand& record) {
    if (!file_.is_open())
        return;
    std::vector<uint8_t> bytes = encodeRecord(record, spindleSpeedMax_);
    if (!bytes.empty())
        addRecord(bytes);
}

void SdProgramWriter::CloseSDFile() {
    if (!file_.is_open())
        return;
    addRecord({kEndOfProgram});
    if (SDBufferCount > 0)
        writeBlock();
    file_.close();
    // Closing flushes the stream, and that flush can fail too.
    if (file_.fail())
        failed_ = true;
    if (failed_)
        throw fileError("cannot write", filename_);
}

// Example: with 490 bytes used, a 30-byte linear record gives 520 >= 512, so the block is written
// and the record starts at offset 0 of a fresh one.
void SdProgramWriter::addRecord(const std::vector<uint8_t>& bytes) {
    // A block keeps its last byte 0: a record that would fill it to the end goes
    // to the next block.
    if (SDBufferCount + bytes.size() >= kBlockSize)
        writeBlock();
    std::copy(bytes.begin(), bytes.end(), SDOutBuffer.begin() + SDBufferCount);
    SDBufferCount += bytes.size();
}

void SdProgramWriter::writeBlock() {
    errno = 0;
    // All 512 bytes are written whatever SDBufferCount is; the unused tail is the zeros left by
    // fill.
    file_.write(reinterpret_cast<const char*>(SDOutBuffer.data()), kBlockSize);
    if (!file_)
        failed_ = true;
    // The buffer is reset even after a failed write, so later records keep being packed and only
    // failed_ keeps the failure.
    SDOutBuffer.fill(0);
    SDBufferCount = 0;
}

SdProgramWriter& sdProgramWriter() {
    // Function-local static: built on the first call and shared by every caller after it.
    static SdProgramWriter writer;
    return writer;
}

} // namespace sparvel
