/*
 * Card request handlers for the simulated board. Each reads its request payload through a
 * ByteReader and fills an Answer's payload through a ByteWriter. Most handlers first return
 * nothing while the card's noAnswer fault is set. They then call the SdCard held by BoardProtocol
 * and turn its result into SEND_SD_EXEC, cardRefused() or a typed answer carrying data. Writing
 * sectors takes two calls: onWriteSectors arms the protocol, and finishSectorUpload writes the
 * bytes that arrive after it.
 */
#include "board_sim/card_requests.h"

#include "board_sim/board_config.h"
#include "board_sim/card_program.h"
#include "controller_library/sd_crc.h"
#include "platform/text_file.h"

namespace sparvel::board {

namespace {

using morvane::ByteReader;
using morvane::ByteWriter;

Answer cardAnswer(uint8_t type) {
    return Answer{type, {}};
}

// Maps a plain card outcome to an answer: true gives an empty SEND_SD_EXEC, false gives the
// refusal.
Answer done(bool ok) {
    return ok ? cardAnswer(SEND_SD_EXEC) : cardRefused();
}

// Text up to its zero byte (or the end of the payload).
std::string textToZero(ByteReader& in, size_t max = SIZE_MAX) {
    std::string text;
    size_t n = 0;
    // The zero byte is consumed but not kept, and it counts towards max. With max 3 and the
    // payload "abcd", the result is "abc" and "d" stays unread.
    while (in.remaining() > 0 && n++ < max) {
        char c = static_cast<char>(in.u8());
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// An 8.3 name field: 12 bytes, zero-padded.
std::string name83Field(ByteReader& in) {
    uint8_t field[12];
    // All twelve bytes are taken even when the name ends early, so the reader always ends up just
    // past the field.
    in.bytes(field, sizeof field);
    std::string name;
    for (uint8_t c : field) {
        if (c == 0)
            break;
        name += static_cast<char>(c);
    }
    return name;
}

// A single count byte leads the entries. Each entry is the 12-byte name field, the long name cut
// to kMaxLongName and closed by a zero byte, the attribute byte, the u32 size, then creation and
// write time and date as u16s.
void writeEntries(ByteWriter& w, const std::vector<CardEntry>& entries) {
    w.u8(static_cast<uint8_t>(entries.size()));
    for (const CardEntry& e : entries) {
        w.bytes(encodeName83Field(e.name83));
        std::string lfn = e.longName.substr(0, kMaxLongName);
        w.bytes({reinterpret_cast<const uint8_t*>(lfn.data()), lfn.size()});
        w.u8(0);
        w.u8(e.attr);
        w.u32(e.size);
        w.u16(e.createTime);
        w.u16(e.createDate);
        w.u16(e.writeTime);
        w.u16(e.writeDate);
    }
}

// An empty listing still carries a count byte of zero, under SEND_SD_END_DIR instead of
// SEND_SD_DIR.
Answer listing(const std::vector<CardEntry>& entries) {
    Answer a = cardAnswer(entries.empty() ? SEND_SD_END_DIR : SEND_SD_DIR);
    ByteWriter w(a.payload);
    writeEntries(w, entries);
    return a;
}

// The card stays silent while told to; otherwise the handler answers.
bool silentCard(BoardProtocol& b) {
    return b.card().faults().noAnswer;
}

// A card file's blocks read as the program asks for them, the file opened
// anew each time as the board's own file system would find it.
CardProgram::Source cardFileBlocks(std::filesystem::path file) {
    // The path is moved into the closure, which keeps its own copy. Any outcome other than Read
    // gives nothing, which the Source contract treats as the file no longer being readable.
    return [file = std::move(file)](uint64_t offset,
                                    size_t count) -> std::optional<std::vector<uint8_t>> {
        RegularFileRead read =
            readRegularFile(file.string(), RegularFileReading::part(offset, count));
        if (read.outcome != RegularFileRead::Outcome::Read)
            return std::nullopt;
        return std::vector<uint8_t>(read.bytes.begin(), read.bytes.end());
    };
}

} // namespace

// Without a card, capacity and FAT type are sent as zero with a presence byte of 0; the answer is
// sent either way.
std::optional<Answer> onCardInfo(BoardProtocol& b, ByteReader&) {
    if (silentCard(b))
        return std::nullopt;
    SdCard& card = b.card();
    bool present = card.present();
    Answer a = cardAnswer(SEND_SD_DRIVE_INFO);
    ByteWriter w(a.payload);
    w.u32(present ? card.capacity() : 0);
    w.u8(present ? card.fatType() : 0);
    w.u8(present ? 1 : 0);
    return a;
}

std::optional<Answer> onFindFirst(BoardProtocol& b, ByteReader&) {
    if (silentCard(b))
        return std::nullopt;
    return listing(b.card().findFirst());
}

std::optional<Answer> onFindNext(BoardProtocol& b, ByteReader&) {
    if (silentCard(b))
        return std::nullopt;
    bool more = false;
    return listing(b.card().findNext(more));
}

std::optional<Answer> onChangeFolder(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    return done(b.card().changeFolder(textToZero(in)));
}

std::optional<Answer> onOpenFile(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    // The payload order is the mode byte, the 12-byte 8.3 name, one byte read and dropped, then
    // the zero-ended long name. The handle returns as the answer's single payload byte.
    uint8_t mode = in.u8();
    std::string name83 = name83Field(in);
    in.u8();
    std::string longName = textToZero(in);
    auto handle = b.card().open(longName, name83, mode, b.machine().nowMs());
    if (!handle)
        return cardRefused();
    Answer a = cardAnswer(SEND_SD_EXEC);
    a.payload.push_back(*handle);
    return a;
}

std::optional<Answer> onCloseFile(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    return done(b.card().close(in.u8(), b.machine().nowMs()));
}

std::optional<Answer> onReadBytes(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    uint8_t handle = in.u8();
    // The answer puts a u16 length before the data, so the data is capped two bytes under the
    // payload limit. A request for 65535 bytes yields at most 20481.
    size_t wanted = std::min<size_t>(in.u16(), kMaxAnswerPayload - 2);
    auto data = b.card().read(handle, wanted);
    if (!data)
        return cardRefused();
    Answer a = cardAnswer(SEND_SD_FILEDATA);
    ByteWriter w(a.payload);
    w.u16(static_cast<uint16_t>(data->size()));
    w.bytes(*data);
    return a;
}

std::optional<Answer> onReadSectors(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    uint8_t handle = in.u8();
    size_t sectors = in.u8();
    if (sectors * morvane::kSectorWithCrc > kMaxAnswerPayload)
        return cardRefused(); // more than the link's answer can carry
    uint32_t first = 0;
    auto data = b.card().readSectors(handle, sectors, first);
    if (!data)
        return cardRefused();
    // When crcErrorSector names one of the returned sectors, counted from the first sector number
    // that readSectors reports, that sector's CRC has its low bit flipped. Each sector is sent
    // with its CRC-16/XMODEM after it, high byte first.
    const auto& crcFault = b.card().faults().crcErrorSector;
    Answer a = cardAnswer(SEND_SD_FILESEC);
    ByteWriter w(a.payload);
    for (size_t i = 0; i < sectors; ++i) {
        std::span<const uint8_t> sector(data->data() + i * kCardSectorSize, kCardSectorSize);
        uint16_t crc = morvane::crc16Xmodem(sector);
        if (crcFault && *crcFault == first + i)
            crc ^= 0x0001;
        w.bytes(sector);
        w.u8(static_cast<uint8_t>(crc >> 8));
        w.u8(static_cast<uint8_t>(crc));
    }
    return a;
}

std::optional<Answer> onFreeSpace(BoardProtocol& b, ByteReader&) {
    if (silentCard(b))
        return std::nullopt;
    Answer a = cardAnswer(SEND_SD_FREE_DISK);
    ByteWriter w(a.payload);
    w.u32(b.card().freeBytes());
    return a;
}

std::optional<Answer> onRemove(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    return done(b.card().remove(textToZero(in)));
}

std::optional<Answer> onMakeFolder(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    std::string name83 = name83Field(in);
    in.u8();
    std::string longName = textToZero(in);
    return done(b.card().makeFolder(longName, name83, b.machine().nowMs()));
}

std::optional<Answer> onSetClock(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    TControllerTimeDate t{};
    t.hour = in.u8();
    t.minute = in.u8();
    t.second = in.u8();
    t.day = in.u8();
    t.month = in.u8();
    t.year = in.u16();
    if (!b.card().clock().set(t, b.machine().nowMs()))
        return cardRefused();
    return commandAccepted(b.machine());
}

std::optional<Answer> onWriteBytes(BoardProtocol& b, ByteReader& in) {
    uint8_t handle = in.u8();
    size_t count = in.u16();
    // The length check comes before the silence check, so a write whose stated count differs from
    // the bytes it carries goes unanswered either way.
    if (in.remaining() != count)
        return std::nullopt; // the byte count does not match the request: not understood
    if (silentCard(b))
        return std::nullopt;
    std::vector<uint8_t> data(count);
    in.bytes(data.data(), count);
    return done(b.card().write(handle, data));
}

std::optional<Answer> onWriteSectors(BoardProtocol& b, ByteReader& in) {
    if (silentCard(b))
        return std::nullopt;
    uint8_t handle = in.u8();
    uint8_t sectors = in.u8();
    // A zero count or an unwritable handle is refused at once. Otherwise expectSectorData makes
    // the protocol collect the sector data that follows.
    if (sectors == 0 || !b.card().writable(handle))
        return cardRefused();
    b.expectSectorData(handle, sectors);
    return cardAnswer(SEND_SD_WRITEFSEC);
}

// The silence fault is checked again at this second step, so a card made silent after the
// announcement leaves the upload unanswered.
std::optional<Answer> finishSectorUpload(BoardProtocol& b, uint8_t handle,
                                         std::span<const uint8_t> data) {
    if (silentCard(b))
        return std::nullopt;
    return done(b.card().write(handle, data));
}

std::optional<Answer> onStartFromCard(BoardProtocol& b, ByteReader& in) {
    std::string name = name83Field(in);
    BoardMachine& m = b.machine();
    // There is no silence check here. The machine must be idle, and while it is busy the answer is
    // the BUFFER_FULL a queued command gets.
    if (m.state() != TControllerStatus::csIdle)
        return bufferFull(m);
    // No card, no host file for the name, a file that is not a card program, or a machine that
    // refuses to start it: each of these ends in NULL_MOVE.
    const auto file = b.card().present() ? b.card().hostFile(name) : std::nullopt;
    auto program = file ? CardProgram::open(cardFileBlocks(*file)) : std::nullopt;
    if (!program || !m.startCardProgram(std::move(*program)))
        return Answer{NULL_MOVE, {}};
    return commandAccepted(m);
}

std::optional<Answer> onReprogram(BoardProtocol& b, ByteReader& in) {
    // The guard word arrives high byte first. Only a matching guard restarts the board, and no
    // answer is sent in either case.
    uint16_t guard = static_cast<uint16_t>(in.u8() << 8);
    guard = static_cast<uint16_t>(guard | in.u8());
    if (guard == kConfigGuardWord)
        b.beginRestart();
    return std::nullopt; // the board answers nothing: it restarts
}

} // namespace sparvel::board
