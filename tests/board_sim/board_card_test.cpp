// The board's SD card, card programs and firmware reprogramming, through the
// board's end of the link.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board_sim/board_control.h"
#include "board_sim/board_protocol.h"
#include "board_sim/simulated_board.h"
#include "controller_library/byte_order.h"
#include "controller_library/link_frame.h"
#include "controller_library/sd_crc.h"
#include "platform/text_file.h"
#include "tests/board_sim/board_test_support.h"
#include "tests/support/temp_folder.h"

#include <sys/resource.h>

using namespace sparvel::board;
using namespace sparvel::board::testing;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Parsed answer frame. The type 0xFF stands for "no answer", because request hands back a default
// Reply when the board produced no frame, and answered() tests exactly that.
struct Reply {
    uint8_t type = 0xFF; // none
    Bytes payload;
    bool answered() const { return type != 0xFF; }
};

using sparvel::test_support::TempFolder;

// Reads the whole host file in binary mode, so the test can compare what the card wrote byte for
// byte.
Bytes readHostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Builds a string payload ending in a zero byte, as the folder, make-folder and open requests take
// names. Pass zero=false for raw data, such as the "abc" given to a byte write.
Bytes text(std::string_view s, bool zero = true) {
    Bytes b(s.begin(), s.end());
    if (zero)
        b.push_back(0);
    return b;
}

// Pads or cuts a name to the fixed 12-byte 8.3 field; "A.TXT" becomes its 5 characters plus 7
// zeros. Callers append the 13th, terminating zero byte themselves, as in cat({name83(...), {0}}).
Bytes name83(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.resize(12, 0);
    return b;
}

// Joins the parts in the order given, so requests can be built field by field.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Deterministic data, so a readback can be compared with what was written. Each byte is
// i*7+seed+i/251 cut to 8 bits. With seed 1, byte 0 is 1. Byte 251 is 1757+1+1=1759, which is 223,
// where the term i*7+seed alone would give 222.
Bytes pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
    return b;
}

// Wires a bare machine, a card and the protocol together directly, without a simulated board.
// Members are built in declaration order. So the temp folder exists before withFolder reads its
// path, and the card and firmware options exist before the protocol is built from them.
struct CardLink {
    TempFolder folder;
    BoardMachine machine = bareMachine();
    SdCard card;
    FirmwareOptions firmware;
    BoardProtocol protocol;

    explicit CardLink(CardOptions options = {}, FirmwareOptions fw = {})
        : card(withFolder(options)), firmware(fw), protocol(machine, card, firmware) {}

    // Points the card at this link's temp folder, replacing any folder the caller set in the
    // options.
    CardOptions withFolder(CardOptions options) {
        options.folder = folder.path();
        return options;
    }

    // Sends raw bytes; parses the answers they produce.
    std::vector<Reply> send(const Bytes& bytes) {
        // The protocol may return no bytes for its input, as it does for the first part of a raw
        // sector upload that it is still waiting to complete.
        Bytes out = protocol.receive(bytes);
        // A fresh receiver for each call, so no partly gathered frame carries over from one send
        // to the next.
        morvane::FrameReceiver rx(0xFF, 0x10000);
        std::vector<Reply> replies;
        std::span<const uint8_t> rest(out);
        // feed reports how many bytes it consumed; the loop advances past them until the output is
        // used up. Each frame completed on the way becomes one Reply, so a single output can yield
        // several.
        while (!rest.empty()) {
            rest = rest.subspan(rx.feed(rest));
            if (rx.frameComplete()) {
                auto p = rx.payload();
                replies.push_back({rx.type(), Bytes(p.begin(), p.end())});
                // Clears the complete flag so the receiver starts gathering the next frame in the
                // same output.
                rx.clearFrameComplete();
            }
        }
        return replies;
    }
    // Only the last frame counts as the answer; with no frames, the default Reply reports "not
    // answered".
    Reply request(uint8_t code, const Bytes& payload = {}) {
        auto replies = send(morvane::buildFrame(code, payload));
        return replies.empty() ? Reply{} : replies.back();
    }

    // The open payload is the mode byte, the 12-byte 8.3 name, a zero, then the zero-terminated
    // long name. The handle comes back in the first payload byte. 0xFF is returned when the
    // payload is empty, the same byte a refused open carries.
    uint8_t open(std::string_view lfn, std::string_view n83, uint8_t mode) {
        Reply r = request(CM_FOPEN, cat({{mode}, name83(n83), {0}, text(lfn)}));
        EXPECT_EQ(r.type, SEND_SD_EXEC) << lfn;
        return r.payload.empty() ? 0xFF : r.payload[0];
    }
    bool ok(uint8_t code, const Bytes& payload) {
        return request(code, payload).type == SEND_SD_EXEC;
    }
};

// One listing entry. The time and date fields hold the packed FAT form the listing test checks:
// date is year-1980 shifted left 9, month shifted left 5, then the day; time is hour shifted left
// 11, minute shifted left 5, then seconds halved.
struct Listed {
    std::string name83, lfn;
    uint8_t attr = 0;
    uint32_t size = 0;
    uint16_t crtTime = 0, crtDate = 0, wrtTime = 0, wrtDate = 0;
};

// Decodes a count byte and then, for each entry: a 13-byte name field (its first 12 bytes kept), a
// zero-terminated long name, the attribute, a u32 size and four u16 time/date fields. The checks
// at the end fail on a short payload or on leftover bytes, so any field-size mismatch shows up.
std::vector<Listed> parseListing(const Reply& r) {
    std::vector<Listed> out;
    morvane::ByteReader in(r.payload);
    int count = in.u8();
    for (int i = 0; i < count; ++i) {
        Listed e;
        uint8_t field[13];
        in.bytes(field, 13);
        e.name83.assign(reinterpret_cast<char*>(field), 12);
        for (char c; (c = char(in.u8())) != 0;)
            e.lfn += c;
        e.attr = in.u8();
        e.size = in.u32();
        e.crtTime = in.u16();
        e.crtDate = in.u16();
        e.wrtTime = in.u16();
        e.wrtDate = in.u16();
        out.push_back(e);
    }
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.remaining(), 0u);
    return out;
}

// Every entry of the current folder, as the program's file manager collects them.
std::vector<Listed> listAll(CardLink& link, int* answers = nullptr) {
    // Sends find-first, then find-next until an answer is not a directory batch. That last answer
    // must be the end-of-listing type with zero entries. answers counts every request sent,
    // including that last one. When the first answer is not a batch, as on an empty slot, the
    // result is empty.
    std::vector<Listed> all;
    Reply first = link.request(CM_FIND_FIRST);
    if (answers)
        *answers = 1;
    if (first.type != SEND_SD_DIR)
        return all;
    all = parseListing(first);
    for (;;) {
        Reply next = link.request(CM_FIND_NEXT);
        if (answers)
            ++*answers;
        if (next.type != SEND_SD_DIR) {
            EXPECT_EQ(next.type, SEND_SD_END_DIR);
            EXPECT_TRUE(parseListing(next).empty());
            return all;
        }
        auto batch = parseListing(next);
        all.insert(all.end(), batch.begin(), batch.end());
    }
}

// Returns a pointer into the given vector, valid only while that vector lives; null when no long
// name matches.
const Listed* findListed(const std::vector<Listed>& all, std::string_view lfn) {
    for (const auto& e : all)
        if (e.lfn == lfn)
            return &e;
    return nullptr;
}

} // namespace

// A capacity of 1000000 is 0x000F4240, sent as a little-endian u32, followed by the FAT type and a
// 1. Free space is 1000000 minus the 1000-byte file, which gives 999000.
TEST(BoardCard, DriveInfoFreeSpaceAndTheEmptySlot) {
    CardOptions options;
    options.capacityBytes = 1000000;
    CardLink link(options);
    writeHostFile(link.folder.path() / "a.bin", Bytes(1000, 1));

    Reply info = link.request(CM_GET_SD_INFO);
    ASSERT_EQ(info.type, SEND_SD_DRIVE_INFO);
    EXPECT_EQ(info.payload, cat({{0x40, 0x42, 0x0F, 0x00}, {FAT_32, 1}}));
    Reply space = link.request(CM_FREE_DISK);
    ASSERT_EQ(space.type, SEND_SD_FREE_DISK);
    EXPECT_EQ(morvane::ByteReader(space.payload).u32(), 999000u);

    // A second protocol over a card built with no options, so no card is in the slot. answer
    // yields the reply type, or 0 when nothing came back.
    BoardMachine machine = bareMachine();
    SdCard none; // no card in the slot
    BoardProtocol empty(machine, none);
    auto answer = [&](uint8_t code, const Bytes& payload = {}) {
        Bytes out = empty.receive(morvane::buildFrame(code, payload));
        return out.size() > 1 ? out[1] : 0;
    };
    EXPECT_EQ(empty.receive(morvane::buildFrame(CM_GET_SD_INFO, {})),
              morvane::buildFrame(SEND_SD_DRIVE_INFO, Bytes(6, 0)));
    EXPECT_EQ(answer(CM_FIND_FIRST), SEND_SD_END_DIR);
    EXPECT_EQ(answer(CM_CHDIR, text("/")), COMMAND_EXEC);
    EXPECT_EQ(answer(CM_FOPEN, cat({{F_WRITE}, name83("A.TXT"), {0}, text("a.txt")})),
              COMMAND_EXEC);
    EXPECT_EQ(answer(CM_START_FROM_SD, cat({name83("JOB.SPV"), {0}})), NULL_MOVE);
}

// 40000 bytes are 78 full sectors (32+32+14) plus a 64-byte tail, which is why the uploads and the
// final byte write are sized as they are.
TEST(BoardCard, FilesWrittenInSectorsAndBytesReadBackWithTheirCrc) {
    CardLink link;
    ASSERT_TRUE(link.ok(CM_MDIR, cat({name83("MYFOLD~1"), {0}, text("My folder")})));
    ASSERT_TRUE(link.ok(CM_CHDIR, text("MYFOLD~1")));
    uint8_t h = link.open("Data file.bin", "DATAFI~1.BIN", F_WRITE);

    Bytes data = pattern(40000);
    // Two uploads of 32 sectors and one of 14, then 64 bytes in one write.
    size_t at = 0;
    // Each sector upload is a request, a ready answer, then the raw sector bytes with no frame
    // around them.
    for (uint8_t sectors : {32, 32, 14}) {
        Reply ready = link.request(CM_FWRITEFSEC, {h, sectors});
        ASSERT_EQ(ready.type, SEND_SD_WRITEFSEC);
        Bytes chunk(data.begin() + at, data.begin() + at + sectors * 512);
        // The data comes raw, in two pieces here: the board waits for all of it.
        Bytes first(chunk.begin(), chunk.begin() + 700), rest(chunk.begin() + 700, chunk.end());
        // 700 bytes is less than one 32-sector chunk, so the board stays silent until the rest
        // arrives; then exactly one answer comes.
        EXPECT_TRUE(link.send(first).empty());
        auto replies = link.send(rest);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].type, SEND_SD_EXEC);
        at += chunk.size();
    }
    Bytes tail(data.begin() + at, data.end());
    ASSERT_EQ(tail.size(), 64u);
    // Byte write payload: the handle, a little-endian u16 count (64,0), then the data.
    EXPECT_TRUE(link.ok(CM_FWRITE, cat({{h, 64, 0}, tail})));
    EXPECT_TRUE(link.ok(CM_FCLOSE, {h}));
    EXPECT_EQ(readHostFile(link.folder.path() / "My folder" / "Data file.bin"), data);

    // Read back: 32 sectors at a time, each sector's CRC over 514 bytes is zero.
    h = link.open("", "datafi~1.bin", F_READ);
    Bytes back;
    // 32+32+15 is 79 sectors, one more than the data fills. So the last sector read back is
    // padded, and the padding past byte 40000 must be zeros.
    for (uint8_t sectors : {32, 32, 15}) {
        Reply r = link.request(CM_READFSEC, {h, sectors});
        ASSERT_EQ(r.type, SEND_SD_FILESEC);
        // Each sector comes as 512 data bytes plus two CRC bytes. The CRC run over all 514 bytes
        // is zero when the two CRC bytes match the data.
        ASSERT_EQ(r.payload.size(), sectors * morvane::kSectorWithCrc);
        for (size_t s = 0; s < sectors; ++s) {
            std::span<const uint8_t> sector(r.payload.data() + s * 514, 514);
            EXPECT_EQ(morvane::crc16Xmodem(sector), 0) << "sector " << s;
            back.insert(back.end(), sector.begin(), sector.begin() + 512);
        }
    }
    ASSERT_GE(back.size(), data.size());
    EXPECT_TRUE(std::all_of(back.begin() + 40000, back.end(), [](uint8_t b) { return b == 0; }));
    back.resize(data.size());
    EXPECT_EQ(back, data);
    EXPECT_TRUE(link.ok(CM_FCLOSE, {h}));

    // Byte reads: what is left, at most what was asked.
    h = link.open("", "DATAFI~1.BIN", F_READ);
    // Asks for 0x0010, that is 16 bytes. The answer starts with the little-endian count actually
    // read (16,0), then the bytes.
    Reply bytes = link.request(CM_FREAD, {h, 0x10, 0x00});
    ASSERT_EQ(bytes.type, SEND_SD_FILEDATA);
    EXPECT_EQ(bytes.payload, cat({{16, 0}, Bytes(data.begin(), data.begin() + 16)}));
    EXPECT_TRUE(link.ok(CM_FCLOSE, {h}));
    // A closed handle is refused.
    EXPECT_EQ(link.request(CM_FREAD, {h, 1, 0}).type, COMMAND_EXEC);
    // Closing a handle that is already closed is refused with the same generic answer as a read on
    // it.
    EXPECT_EQ(link.request(CM_FCLOSE, {h}).type, COMMAND_EXEC);
}

// Sets the clock, then makes nine files with a listing batch of 4, so both the batching and the
// dates can be checked.
TEST(BoardCard, ListingInBatchesWithNamesAttributesSizesAndClockDates) {
    CardOptions options;
    options.listingBatch = 4;
    CardLink link(options);
    // 14:30:20 on 5 March 2024; one minute of machine time later the files are closed.
    ASSERT_EQ(link.request(CM_SETCLOCK, {14, 30, 20, 5, 3, 0xE8, 0x07}).type, COMMAND_ACCEPTED);
    ASSERT_TRUE(link.ok(CM_MDIR, cat({name83("WORK"), {0}, text("Work")})));
    ASSERT_TRUE(link.ok(CM_CHDIR, text("WORK")));
    for (int i = 0; i < 9; ++i) {
        std::string n = "FILE" + std::to_string(i) + ".TXT";
        uint8_t h = link.open(n, n, F_WRITE);
        // Sixty seconds pass between each open and close, so file i is written at 14:31:20 plus i
        // minutes. File 0 shows 14:31, file 8 shows 14:39, and file 0 was created at 14:30:20.
        link.machine.advance(60000);
        ASSERT_TRUE(link.ok(CM_FWRITE, cat({{h, 3, 0}, text("abc", false)})));
        ASSERT_TRUE(link.ok(CM_FCLOSE, {h}));
    }
    int answers = 0;
    auto all = listAll(link, &answers);
    // ".", "..", nine files: one entry first, then batches of four, then the end.
    ASSERT_EQ(all.size(), 11u);
    // Eleven entries, "." and ".." plus nine files. The first answer carries 1 entry, three
    // find-next answers carry 4, 4 and 2, and one end answer follows: 5 answers in all.
    EXPECT_EQ(answers, 1 + 3 + 1);
    EXPECT_EQ(all[0].name83, ".           ");
    EXPECT_EQ(all[1].name83, "..          ");
    EXPECT_EQ(all[0].attr, kAttrFolder);
    const Listed* f0 = findListed(all, "FILE0.TXT");
    ASSERT_NE(f0, nullptr);
    // The listed 8.3 name is space-padded to eight characters, then the dot, then the extension.
    EXPECT_EQ(f0->name83, "FILE0   .TXT");
    EXPECT_EQ(f0->size, 3u);
    EXPECT_EQ(f0->crtDate, ((2024 - 1980) << 9) | (3 << 5) | 5);
    EXPECT_EQ(f0->crtTime, (14 << 11) | (30 << 5) | (20 / 2));
    EXPECT_EQ(f0->wrtTime, (14 << 11) | (31 << 5) | (20 / 2));
    const Listed* f8 = findListed(all, "FILE8.TXT");
    ASSERT_NE(f8, nullptr);
    EXPECT_EQ(f8->wrtTime, (14 << 11) | (39 << 5) | (20 / 2));

    // The top level has no dot entries; the folder shows with its two names.
    ASSERT_TRUE(link.ok(CM_CHDIR, text("..")));
    auto top = listAll(link);
    ASSERT_EQ(top.size(), 1u);
    // A folder with no extension still shows its dot, padded on both sides.
    EXPECT_EQ(top[0].name83, "WORK    .   ");
    EXPECT_EQ(top[0].lfn, "Work");
    EXPECT_EQ(top[0].attr, kAttrFolder);
    EXPECT_EQ(top[0].size, 0u);
    // A date that does not exist leaves the clock alone.
    EXPECT_EQ(link.request(CM_SETCLOCK, {10, 0, 0, 30, 2, 0xE8, 0x07}).type, COMMAND_EXEC);
}

// Files placed straight into the host folder receive 8.3 names from the card. Keypad.ini fits and
// is only uppercased. "a b.c.txt" loses its space and inner dot to become ABC~1. The 255-character
// name keeps six characters and a ~1 tail, with an empty extension.
TEST(BoardCard, LongNamesAndNamesGivenToFilesDroppedIntoTheFolder) {
    CardLink link;
    std::string longName(255, 'x');
    writeHostFile(link.folder.path() / "Sparvel" / longName, {1});
    writeHostFile(link.folder.path() / "Sparvel" / "Keypad.ini", {2});
    writeHostFile(link.folder.path() / "Sparvel" / "a b.c.txt", {3});
    ASSERT_TRUE(link.ok(CM_CHDIR, text("/Sparvel")));
    auto all = listAll(link);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(findListed(all, "Keypad.ini")->name83, "KEYPAD  .INI");
    EXPECT_EQ(findListed(all, "a b.c.txt")->name83, "ABC~1   .TXT");
    EXPECT_EQ(findListed(all, longName)->name83, "XXXXXX~1.   ");
    // The names stay what they were given, also in the next listing.
    auto again = listAll(link);
    EXPECT_EQ(findListed(again, "a b.c.txt")->name83, "ABC~1   .TXT");
    uint8_t h = link.open("", "ABC~1.TXT", F_READ);
    // Nine bytes are asked for, but the file holds one. The answer is the count 1 as (1,0)
    // followed by that byte, 3.
    Reply r = link.request(CM_FREAD, {h, 9, 0});
    EXPECT_EQ(r.payload, Bytes({1, 0, 3}));
}

TEST(BoardCard, RefusedNamesAndChangesOfFolderThatFailLeaveTheFolder) {
    CardLink link;
    ASSERT_TRUE(link.ok(CM_MDIR, cat({name83("A"), {0}, text("A")})));
    ASSERT_TRUE(link.ok(CM_CHDIR, text("A")));
    ASSERT_TRUE(link.ok(CM_MDIR, cat({name83("B"), {0}, text("B")})));

    // A path whose last step is missing changes nothing: we stay in A.
    EXPECT_EQ(link.request(CM_CHDIR, text("B/NOPE")).type, COMMAND_EXEC);
    EXPECT_EQ(link.request(CM_CHDIR, text("NOPE")).type, COMMAND_EXEC);
    // Both failed folder changes left the current folder at A.
    EXPECT_EQ(link.card.currentFolder(), std::vector<std::string>{"A"});
    // ".." inside a path is resolved, so B/../B lands in A/B.
    ASSERT_TRUE(link.ok(CM_CHDIR, text("B/../B")));
    EXPECT_EQ(link.card.currentFolder(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(link.ok(CM_CHDIR, text("/")));
    // ".." at the top level is refused.
    EXPECT_EQ(link.request(CM_CHDIR, text("..")).type, COMMAND_EXEC);

    struct Case {
        const char* n83;
        const char* lfn;
    } refused[] = {
        {"TOOLONGNAME.TXT", "x.txt"}, // not an 8.3 name
        {"A.TEXT", "a.text"},         // extension of four
        {"A*.TXT", "a.txt"},          // a character 8.3 names cannot hold
        {"OK.TXT", "../escape.txt"},  // a long name with a folder separator
        {"OK.TXT", ".."},
        {"A", "A"}, // an entry of that name exists (a folder)
    };
    for (const auto& c : refused) {
        Bytes n(c.n83, c.n83 + std::strlen(c.n83));
        // Short names are padded to 12 bytes and long ones are cut to 12. So "TOOLONGNAME.TXT" is
        // sent as "TOOLONGNAME.", which is still refused.
        n.resize(std::max<size_t>(n.size(), 12), 0);
        n.resize(12);
        Reply r = link.request(CM_FOPEN, cat({{F_WRITE}, n, {0}, text(c.lfn)}));
        EXPECT_EQ(r.type, COMMAND_EXEC) << c.n83 << " " << c.lfn;
        // A refused open answers the generic type and puts 0xFF where the handle would be.
        EXPECT_EQ(r.payload, Bytes{0xFF});
        // The same names are refused when making a folder.
        EXPECT_EQ(link.request(CM_MDIR, cat({n, {0}, text(c.lfn)})).type, COMMAND_EXEC);
    }
    // The ../escape.txt name created nothing beside the card's host folder.
    EXPECT_FALSE(fs::exists(link.folder.path().parent_path() / "escape.txt"));
    EXPECT_EQ(link.request(CM_FOPEN, cat({{F_READ}, name83("NONE.TXT"), {0}, text("")})).type,
              COMMAND_EXEC);

    // Removal: files, and folders with what they hold; not while a file is open.
    uint8_t h = link.open("f.txt", "F.TXT", F_WRITE);
    ASSERT_TRUE(link.ok(CM_CHDIR, text("A")));
    uint8_t inner = link.open("g.txt", "G.TXT", F_WRITE);
    ASSERT_TRUE(link.ok(CM_CHDIR, text("/")));
    // Folder A cannot be removed while G.TXT inside it is still open; once that file is closed,
    // the same removal succeeds.
    EXPECT_EQ(link.request(CM_REMOVE, text("A")).type, COMMAND_EXEC);
    ASSERT_TRUE(link.ok(CM_FCLOSE, {inner}));
    EXPECT_TRUE(link.ok(CM_REMOVE, text("A")));
    EXPECT_FALSE(fs::exists(link.folder.path() / "A"));
    ASSERT_TRUE(link.ok(CM_FCLOSE, {h}));
    // The file can be removed by its long name once its handle is closed.
    EXPECT_TRUE(link.ok(CM_REMOVE, text("f.txt")));
    EXPECT_EQ(link.request(CM_REMOVE, text("F.TXT")).type, COMMAND_EXEC);
    EXPECT_TRUE(listAll(link).empty());
}

TEST(BoardCard, InjectedFaults) {
    CardLink link;
    uint8_t h = link.open("big.bin", "BIG.BIN", F_WRITE);
    Bytes data = pattern(4 * 512);
    ASSERT_EQ(link.request(CM_FWRITEFSEC, {h, 4}).type, SEND_SD_WRITEFSEC);
    ASSERT_EQ(link.send(data).at(0).type, SEND_SD_EXEC);
    ASSERT_TRUE(link.ok(CM_FCLOSE, {h}));

    // A CRC error in sector 2 of the file: that sector's check fails, the others pass.
    link.card.faults().crcErrorSector = 2;
    h = link.open("", "BIG.BIN", F_READ);
    Reply r = link.request(CM_READFSEC, {h, 4});
    ASSERT_EQ(r.type, SEND_SD_FILESEC);
    // The fault corrupts only sector 2, so only that sector's CRC check over 514 bytes is nonzero.
    for (size_t s = 0; s < 4; ++s)
        EXPECT_EQ(morvane::crc16Xmodem({r.payload.data() + s * 514, 514}) != 0, s == 2) << s;
    // crcErrorSector is optional; reset switches the fault off.
    link.card.faults().crcErrorSector.reset();

    // More sectors than one answer of the link can carry are refused.
    EXPECT_EQ(link.request(CM_READFSEC, {h, 40}).type, COMMAND_EXEC);
    EXPECT_TRUE(link.ok(CM_FCLOSE, {h}));

    // A short write reports failure, in both kinds of write.
    link.card.faults().shortWrite = true;
    h = link.open("short.bin", "SHORT.BIN", F_WRITE);
    // With short writes injected, a byte write answers the generic type instead of SEND_SD_EXEC.
    EXPECT_EQ(link.request(CM_FWRITE, cat({{h, 4, 0}, {1, 2, 3, 4}})).type, COMMAND_EXEC);
    ASSERT_EQ(link.request(CM_FWRITEFSEC, {h, 1}).type, SEND_SD_WRITEFSEC);
    // A sector upload is still accepted as a request, but its data then fails the same way.
    EXPECT_EQ(link.send(Bytes(512, 9)).at(0).type, COMMAND_EXEC);
    link.card.faults().shortWrite = false;
    EXPECT_TRUE(link.ok(CM_FCLOSE, {h}));

    // No answer at all: the card's requests go unanswered, the machine's do not.
    link.card.faults().noAnswer = true;
    // A silent card leaves card requests unanswered, while a position poll, which the machine
    // handles, is still answered.
    EXPECT_FALSE(link.request(CM_GET_SD_INFO).answered());
    EXPECT_FALSE(link.request(CM_FIND_FIRST).answered());
    EXPECT_TRUE(link.request(CM_GETPOS).answered());
    link.card.faults().noAnswer = false;
    EXPECT_TRUE(link.request(CM_GET_SD_INFO).answered());

    // A write request whose byte count does not match its data is not understood.
    h = link.open("x.bin", "X.BIN", F_WRITE);
    // Count 5 with only 4 data bytes gets no answer at all, not a refusal.
    EXPECT_FALSE(link.request(CM_FWRITE, cat({{h, 5, 0}, {1, 2, 3, 4}})).answered());
    // A card that fills up refuses the write.
    CardOptions tiny;
    tiny.capacityBytes = 100;
    CardLink small(tiny);
    uint8_t hs = small.open("x.bin", "X.BIN", F_WRITE);
    // 200 bytes cannot fit on a 100-byte card, so the write is refused.
    EXPECT_EQ(small.request(CM_FWRITE, cat({{hs, 200, 0}, Bytes(200, 1)})).type, COMMAND_EXEC);
}

// The expected free space is the capacity left after what is used, never below zero, no larger
// than the host disk has free, and clamped to u32.
TEST(BoardCard, FreeSpaceNeverExceedsWhatTheHostDiskTakes) {
    struct Case {
        uint64_t capacity, used, host;
        uint32_t free;
    };
    // Case 4 uses more than the capacity and gives 0. Case 5 has 2^33 bytes free on a host with
    // 2^34 and saturates at UINT32_MAX.
    const Case cases[] = {
        {1000000, 1000, UINT64_MAX, 999000},
        {1000000, 1000, 0, 0}, // the host disk is full: so is the card
        {1000000, 1000, 5000, 5000},
        {1000000, 2000000, 5000, 0},
        {uint64_t{1} << 33, 0, uint64_t{1} << 34, UINT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardFreeBytes(c.capacity, c.used, c.host), c.free)
            << c.capacity << " " << c.used << " " << c.host;
}

// A one-byte file size limit makes any larger host write fail. SIGXFSZ is ignored so that the
// failed write returns an error instead of ending the process.
TEST(BoardCard, AFolderWhoseNameCannotBeRecordedIsNotMade) {
    TempFolder host;
    CardOptions options;
    options.folder = host.path();
    SdCard card(options);
    ASSERT_TRUE(card.present());
    {
        // The host disk takes no more bytes: the card's index cannot be written.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = old;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
        const bool made = card.makeFolder("Long folder name", "LONGFO~1", 0);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(made);
    }
    // The failed make-folder left no host folder and no listing entry, and the same call then
    // succeeds.
    EXPECT_FALSE(fs::exists(host.path() / "Long folder name"));
    EXPECT_TRUE(card.list().empty());
    EXPECT_TRUE(card.makeFolder("Long folder name", "LONGFO~1", 0));
}

// A card kept in an image file: it is reopened three times to show that writes and removals
// persist.
TEST(BoardCard, ACardKeptInAnImageFile) {
    TempFolder host;
    fs::path image = host.path() / "card.img";
    {
        CardOptions options;
        options.image = image;
        SdCard card(options);
        ASSERT_TRUE(card.present()) << card.imageError();
        ASSERT_TRUE(card.makeFolder("Sparvel", "SPARVEL", 0));
        ASSERT_TRUE(card.changeFolder("SPARVEL"));
        auto h = card.open("Keypad.ini", "KEYPAD.INI", F_WRITE, 0);
        ASSERT_TRUE(h);
        ASSERT_TRUE(card.write(*h, Bytes{'F', '3', '=', '1'}));
        ASSERT_TRUE(card.close(*h, 0));
        // Each change is in the image at once, not only when the card goes.
        ASSERT_TRUE(fs::exists(image));
        EXPECT_GT(fs::file_size(image), 8u);
    }
    {
        CardOptions options;
        options.image = image;
        SdCard card(options);
        ASSERT_TRUE(card.changeFolder("/SPARVEL"));
        auto entries = card.list();
        // Three entries: "." and ".." plus Keypad.ini. Here list() gives the 8.3 name unpadded.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[2].name83, "KEYPAD.INI");
        // Asked for with a lower-case name, the file kept in the image is still found and carries
        // the text that was written.
        const auto kept = card.hostFile("keypad.ini");
        ASSERT_TRUE(kept);
        EXPECT_EQ(sparvel::readTextFile(kept->string()), "F3=1");
        EXPECT_TRUE(card.remove("KEYPAD.INI"));
    }
    CardOptions options;
    options.image = image;
    SdCard again(options);
    ASSERT_TRUE(again.changeFolder("SPARVEL"));
    // After the removal, only the two dot entries remain.
    EXPECT_EQ(again.list().size(), 2u);

    // An empty file is a new card; a file that is no image, or one whose paths
    // would lead out of the card, is refused and left as it was.
    fs::path empty = host.path() / "new.img";
    writeHostFile(empty, {});
    options.image = empty;
    // An empty image file opens as a new, present card.
    EXPECT_TRUE(SdCard(options).present());
    fs::path other = host.path() / "other.img";
    Bytes escaping = {'S', 'P', 'V', 'C', 'A', 'R', 'D', '1', 2, 5,  0,
                      '.', '.', '/', 'x', 'y', 1,   0,   0,   0, 'z'};
    // A damaged size field must not make the board take gigabytes for one file.
    Bytes oversized = {'S', 'P', 'V', 'C',  'A',  'R',  'D',  '1', 2,
                       1,   0,   'x', 0xF0, 0xFF, 0xFF, 0xFF, 'z'};
    // Each bad image leaves the card absent, gives an error text, leaves the file's bytes as they
    // were, and creates nothing named "xy" on the host.
    for (const Bytes& content : {Bytes{'n', 'o', 'p', 'e'}, escaping, oversized}) {
        writeHostFile(other, content);
        options.image = other;
        {
            SdCard bad(options);
            EXPECT_FALSE(bad.present());
            EXPECT_FALSE(bad.imageError().empty());
        }
        EXPECT_EQ(readHostFile(other), content);
        EXPECT_FALSE(fs::exists(host.path() / "xy"));
    }
}

TEST(BoardCard, ControlLinesInjectFaults) {
    TempFolder host;
    CardOptions options;
    options.folder = host.path();
    SimulatedBoard board({}, options);
    // Reads the card's fault settings through the board each time, so every check sees the effect
    // of the control line just applied.
    auto faults = [&] { return board.withCard([](SdCard& c) { return c.faults(); }); };
    EXPECT_EQ(applyControlLine(board, "card crc 7"), "ok");
    EXPECT_EQ(faults().crcErrorSector, 7u);
    EXPECT_EQ(applyControlLine(board, "card crc off"), "ok");
    EXPECT_FALSE(faults().crcErrorSector);
    EXPECT_EQ(applyControlLine(board, "card short on"), "ok");
    EXPECT_TRUE(faults().shortWrite);
    EXPECT_EQ(applyControlLine(board, "card silent on"), "ok");
    EXPECT_TRUE(faults().noAnswer);
    EXPECT_EQ(applyControlLine(board, "card silent off"), "ok");
    EXPECT_FALSE(faults().noAnswer);
    // Missing arguments, a negative sector, an unknown on/off word and an unknown card command all
    // answer with a text starting "error:".
    for (const char* bad : {"card", "card crc", "card crc -1", "card short maybe", "card eject x"})
        EXPECT_TRUE(applyControlLine(board, bad).starts_with("error:")) << bad;
}
