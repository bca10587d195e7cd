// The SD-card exports: drive information, free space, listing, folders, files
// and the board's clock. They touch no MVCInfo: the Boolean says whether an
// answer came (where the answer's type decides, whether it was the expected
// one), the out flags whether the operation was done.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"
#include "controller_library/sd_crc.h"
#include "controller_library/sd_listing.h"
#include "controller_library/usb_link.h"

using namespace morvane;

namespace {

// Answer time-out of the card operations that may take the card a while.
constexpr uint32_t kLongAnswerMs = 4000;
// The answer buffer holds the type and 20483 payload bytes: 39 sectors of 514.
constexpr size_t kMaxReadSectors = (kAnswerBufferSize - 1) / kSectorWithCrc;
// The request buffer holds 64 KiB: 128 sectors of raw data, or a byte write of
// 65528 bytes with its 8 bytes of frame, handle and count.
constexpr size_t kMaxWriteSectors = kRequestBufferSize / kSectorSize;
constexpr size_t kMaxWriteBytes = kRequestBufferSize - 8;
// A byte read's answer carries the type, a 16-bit count and the bytes.
constexpr size_t kMaxReadBytes = kAnswerBufferSize - 3;

std::array<TDirEntry, kDirTableSize> dirTable{};

std::string_view view(const sparvel::ShortString* s) {
    return s ? std::string_view(s->text, s->length) : std::string_view();
}

// Raises the answer time-out for one operation and puts it back to 500 ms.
class AnswerTimeout {
public:
    explicit AnswerTimeout(uint32_t ms) { link().setAnswerTimeoutMs(ms); }
    ~AnswerTimeout() { link().setAnswerTimeoutMs(RX_TIMEOUT); }
    AnswerTimeout(const AnswerTimeout&) = delete;
    AnswerTimeout& operator=(const AnswerTimeout&) = delete;
};

// Sends one request and waits for its answer; true when an answer came.
bool exchange(uint8_t code, RequestFields values, uint32_t timeoutMs = RX_TIMEOUT) {
    if (!link().connected())
        return false;
    AnswerTimeout timeout(timeoutMs);
    if (sendCommand(code, values) != SendResult::Sent)
        return false;
    return link().waitAnswer();
}

// The same, for a long answer of about n bytes.
bool exchangeCounted(uint8_t code, RequestFields values, uint32_t n) {
    if (!link().connected())
        return false;
    AnswerTimeout timeout(RX_TIMEOUT);
    if (sendCommand(code, values) != SendResult::Sent)
        return false;
    return link().waitByteCount(n);
}

void setFlag(MVBoolean* flag, bool value) {
    if (flag)
        *flag = value ? 1 : 0;
}

bool answerIs(uint8_t type) {
    return link().answerType() == type;
}

MVBoolean listing(uint8_t code, PDirEntry* table, uint8_t* count, MVBoolean* more) {
    if (table)
        *table = dirTable.data();
    setFlag(more, false);
    if (!exchange(code, {}))
        return 0;
    size_t filled = 0;
    if (answerIs(SEND_SD_DIR) || answerIs(SEND_SD_END_DIR))
        filled = parseDirEntries(link().answerPayload(), dirTable);
    setFlag(more, answerIs(SEND_SD_DIR));
    if (count)
        *count = static_cast<uint8_t>(filled);
    return 1;
}

} // namespace

extern "C" {

MVBoolean MVGetDriveInfo(uint32_t* size, uint8_t* fatType, MVBoolean* present) {
    if (!exchange(CM_GET_SD_INFO, {}))
        return 0;
    auto payload = link().answerPayload();
    if (answerIs(SEND_SD_DRIVE_INFO) && payload.size() >= 6) {
        ByteReader in(payload);
        uint32_t bytes = in.u32();
        uint8_t fat = in.u8();
        bool inSlot = in.u8() != 0;
        if (size)
            *size = inSlot ? bytes : 0;
        if (fatType)
            *fatType = inSlot ? fat : 0;
        setFlag(present, inSlot);
    }
    return 1;
}

MVBoolean MVGetFreeDisk(uint32_t* freeBytes) {
    if (!exchange(CM_FREE_DISK, {}, kLongAnswerMs))
        return 0;
    auto payload = link().answerPayload();
    if (freeBytes)
        *freeBytes =
            answerIs(SEND_SD_FREE_DISK) && payload.size() >= 4 ? ByteReader(payload).u32() : 0;
    return 1;
}

MVBoolean MVFindFirst(PDirEntry* table, uint8_t* count, MVBoolean* more) {
    return listing(CM_FIND_FIRST, table, count, more);
}

MVBoolean MVFindNext(PDirEntry* table, uint8_t* count, MVBoolean* more) {
    return listing(CM_FIND_NEXT, table, count, more);
}

// True only when the board says it changed folder: after a refusal the caller
// must not go on as if it were in the folder it asked for.
MVBoolean MVChangeDir(const sparvel::ShortString* name) {
    std::string_view folder = view(name);
    return exchange(CM_CHDIR, {folder}) && answerIs(SEND_SD_EXEC) ? 1 : 0;
}

MVBoolean MVMDir(const sparvel::ShortString* longName, const sparvel::ShortString* name83,
                 MVBoolean* done) {
    setFlag(done, false);
    std::string_view shortName = view(name83);
    if (shortName.size() > kName83Size)
        return 0; // no 8.3 name: refused before anything is sent
    std::string_view lfn = view(longName);
    if (!exchange(CM_MDIR, {shortName, lfn}, kLongAnswerMs))
        return 0;
    setFlag(done, answerIs(SEND_SD_EXEC));
    return 1;
}

MVBoolean MVRemove(const sparvel::ShortString* name, MVBoolean* done) {
    setFlag(done, false);
    std::string_view entry = view(name);
    if (!exchange(CM_REMOVE, {entry}))
        return 0;
    setFlag(done, answerIs(SEND_SD_EXEC));
    return 1;
}

// True only when the board answered with the open file's handle; otherwise the
// handle is set to 0xFF, which no open file has (negative as a signed byte).
MVBoolean MVFopen(const sparvel::ShortString* longName, const sparvel::ShortString* name83,
                  uint8_t mode, uint8_t* handle) {
    std::string_view shortName = view(name83);
    if (shortName.size() > kName83Size) {
        if (handle)
            *handle = 0xFF;
        return 0;
    }
    std::string_view lfn = view(longName);
    bool opened = exchange(CM_FOPEN, {mode, shortName, lfn}, kLongAnswerMs) &&
                  answerIs(SEND_SD_EXEC) && !link().answerPayload().empty();
    if (handle)
        *handle = opened ? link().answerPayload()[0] : 0xFF;
    return opened ? 1 : 0;
}

MVBoolean MVFclose(uint8_t handle) {
    return exchange(CM_FCLOSE, {handle}) && answerIs(SEND_SD_EXEC) ? 1 : 0;
}

MVBoolean MVFread(uint8_t handle, void* buffer, uint16_t* count) {
    uint16_t wanted = count ? *count : 0;
    // An answer too long for the answer buffer would be dropped after the board
    // had already moved on in the file, so those bytes would be lost unseen:
    // such a read is refused before anything is sent.
    if (wanted > kMaxReadBytes)
        return 0;
    if (!exchangeCounted(CM_FREAD, {handle, wanted}, uint32_t(wanted) + 7))
        return 0;
    auto payload = link().answerPayload();
    if (answerIs(SEND_SD_FILEDATA) && payload.size() >= 2) {
        // Never more than was asked for, nor more than the answer holds.
        size_t n = std::min<size_t>({ByteReader(payload).u16(), wanted, payload.size() - 2});
        if (buffer && n > 0)
            std::memcpy(buffer, payload.data() + 2, n);
        if (count)
            *count = static_cast<uint16_t>(buffer ? n : 0);
    }
    return 1;
}

MVBoolean MVReadFileSectors(uint8_t handle, void* buffer, uint8_t sectorCount,
                            MVBoolean* crcError) {
    // More sectors than one answer can carry are refused, never read past the
    // answer buffer.
    if (sectorCount > kMaxReadSectors)
        return 0;
    if (!exchangeCounted(CM_READFSEC, {handle, sectorCount},
                         uint32_t(sectorCount) * kSectorWithCrc + 5))
        return 0;
    if (!answerIs(SEND_SD_FILESEC))
        return 1;
    auto payload = link().answerPayload();
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < sectorCount; ++i) {
        if (payload.size() < (i + 1) * kSectorWithCrc) {
            // The answer ended early: the missing sectors count as bad.
            setFlag(crcError, true);
            break;
        }
        auto sector = payload.subspan(i * kSectorWithCrc, kSectorWithCrc);
        if (out)
            std::memcpy(out + i * kSectorSize, sector.data(), kSectorSize);
        if (crc16Xmodem(sector) != 0) {
            setFlag(crcError, true);
            break;
        }
    }
    return 1;
}

// A count above what one request can carry is sent in several writes, each
// answered, rather than cut to 16 bits; the first refusal ends the write.
MVBoolean MVFWrite(const void* data, uint32_t count, uint8_t handle, MVBoolean* done) {
    setFlag(done, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes && count > 0)
        return 0;
    uint32_t sent = 0;
    do {
        uint32_t n = std::min<uint32_t>(count - sent, kMaxWriteBytes);
        const std::span<const uint8_t> chunk(bytes + sent, n);
        if (!exchange(CM_FWRITE, {handle, n, chunk}, kLongAnswerMs))
            return 0;
        if (!answerIs(SEND_SD_EXEC))
            return 1;
        sent += n;
    } while (sent < count);
    setFlag(done, true);
    return 1;
}

MVBoolean MVFWriteSectors(const void* data, uint8_t sectorCount, uint8_t handle, MVBoolean* done) {
    setFlag(done, false);
    UsbLink& l = link();
    if (!l.connected() || sectorCount > kMaxWriteSectors || (!data && sectorCount > 0))
        return 0;
    // Restored in every case: driver time-outs 500 / 500, answer time-out 500.
    struct Restore {
        ~Restore() { link().setDriverTimeouts(kDriverTimeoutMs, kDriverTimeoutMs); }
    } restore;
    AnswerTimeout timeout(kLongAnswerMs);
    l.setDriverTimeouts(kDriverTimeoutMs, kLongAnswerMs);
    SendResult sent = sendCommand(CM_FWRITEFSEC, {handle, sectorCount});
    if (sent == SendResult::NotOpen)
        return 0;
    if (sent == SendResult::ShortWrite) {
        l.waitAnswer(); // whatever comes is not this request's answer
        return 0;
    }
    if (!l.waitAnswer())
        return 0;
    if (!answerIs(SEND_SD_WRITEFSEC))
        return 1;
    if (!l.writeRaw({static_cast<const uint8_t*>(data), size_t(sectorCount) * kSectorSize}))
        return 0;
    if (!l.waitAnswer())
        return 0;
    setFlag(done, answerIs(SEND_SD_EXEC));
    return 1;
}

MVBoolean MVSetClock(TControllerTimeDate time, MVBoolean* done) {
    setFlag(done, false);
    if (!exchange(CM_SETCLOCK,
                  {time.hour, time.minute, time.second, time.day, time.month, time.year}))
        return 0;
    setFlag(done, answerIs(COMMAND_ACCEPTED));
    return 1;
}

} // extern "C"
