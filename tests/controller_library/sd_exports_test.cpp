// The SD-card exports against a scripted board: the request bytes, the answer
// rules, the time-outs, and the limits of the library's buffers.

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "controller_library/sd_crc.h"
#include "controller_library/sd_listing.h"
#include "tests/controller_library/scripted_board.h"

using namespace morvane::testing;
using sparvel::makeShortString;

namespace {

using SdExports = ScriptedBoardTest;

// A name as the board takes it, NUL-terminated: "WORK" becomes 5 bytes.
Bytes text(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// An 8.3 name in a fixed 13-byte field: the name, zeros up to 12 bytes, then a terminating zero,
// so "WORK" is followed by 9 zeros.
Bytes padded83(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.resize(12, 0);
    b.push_back(0);
    return b;
}

// One listed entry as the board sends it.
Bytes entry(std::string_view field83, std::string_view lfn, uint8_t attr, uint32_t size) {
    // The entry's layout: the 12-character space-padded 8.3 field and a zero, the NUL-terminated
    // long name, one attribute byte, a little-endian 32-bit size, then four 16-bit words that the
    // listing test reads back as created time, created date, written time and written date.
    Bytes f(field83.begin(), field83.end());
    f.push_back(0);
    return cat(
        {f, text(lfn), {attr}, le32(size), le16(0x7A0F), le16(0x5865), le16(0x7A10), le16(0x5866)});
}

// A sector as it comes from the board: data, then its CRC high byte first.
Bytes sectorWithCrc(uint8_t fill, bool corrupt = false) {
    Bytes s(512, fill);
    // The CRC covers the 512 data bytes only.
    uint16_t crc = morvane::crc16Xmodem(s);
    // Flipping the top bit gives a CRC that cannot match, so the sector must count as bad.
    if (corrupt)
        crc ^= 0x8000;
    // High byte first: sent this way, the CRC taken over data and CRC together comes to zero.
    s.push_back(uint8_t(crc >> 8));
    s.push_back(uint8_t(crc));
    return s;
}

} // namespace

TEST(SdCrc, KnownValuesAndTheZeroOverDataAndCrc) {
    // 0x31C3 is the standard check value of CRC-16/XMODEM for "123456789"; empty input keeps the
    // starting value 0.
    EXPECT_EQ(morvane::crc16Xmodem(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x31C3);
    EXPECT_EQ(morvane::crc16Xmodem(Bytes{}), 0);
    Bytes s = sectorWithCrc(0xA7);
    // A sector followed by its own CRC, high byte first, has a CRC of zero over all 514 bytes.
    EXPECT_EQ(morvane::crc16Xmodem(s), 0);
    // One flipped data bit is enough to make the total nonzero.
    s[100] ^= 1;
    EXPECT_NE(morvane::crc16Xmodem(s), 0);
}

// The board's 8.3 field has 8 name characters, a dot and 3 extension characters, each part padded
// with spaces. The spaces are dropped, and so is the dot when the extension is empty: "DATA    .
// " becomes "DATA", while "." and ".." stay as they are.
TEST(SdListing, EightThreeFieldsBecomeNames) {
    struct Case {
        const char* field;
        const char* name;
    } cases[] = {
        {"README  .TXT", "README.TXT"},   {"DATA    .   ", "DATA"}, {"A       .C  ", "A.C"},
        {"SPARVE~1.ROM", "SPARVE~1.ROM"}, {".       .   ", "."},    {"..      .   ", ".."},
    };
    for (const auto& c : cases) {
        // The array is zeroed and only 12 bytes are copied in, so the 13th stays the terminating
        // zero.
        std::array<uint8_t, 13> f{};
        std::memcpy(f.data(), c.field, 12);
        EXPECT_EQ(morvane::name83FromField(f), c.name) << c.field;
    }
}

// Each SD export is called on a silent board and must write exactly one frame with the expected
// code and payload, whether or not an answer comes.
TEST_F(SdExports, EveryExportWritesItsFrame) {
    struct Case {
        const char* name;
        std::function<void()> call;
        uint8_t code;
        Bytes payload;
    };
    MVBoolean flag = 0;
    uint8_t handle = 0, count = 0, fat = 0;
    uint16_t wanted = 300;
    uint32_t value = 0;
    PDirEntry table = nullptr;
    std::array<uint8_t, 4096> buffer{};
    Bytes data = {1, 2, 3, 4, 5};
    Bytes sectors(1024, 0x33);
    auto lfn = makeShortString("Long name.txt");
    auto n83 = makeShortString("LONGNA~1.TXT");
    auto folder = makeShortString("WORK");
    const std::vector<Case> cases = {
        {"drive info", [&] { MVGetDriveInfo(&value, &fat, &flag); }, CM_GET_SD_INFO, {}},
        {"find first", [&] { MVFindFirst(&table, &count, &flag); }, CM_FIND_FIRST, {}},
        {"find next", [&] { MVFindNext(&table, &count, &flag); }, CM_FIND_NEXT, {}},
        {"change folder", [&] { MVChangeDir(&folder); }, CM_CHDIR, text("WORK")},
        {"open", [&] { MVFopen(&lfn, &n83, F_WRITE, &handle); }, CM_FOPEN,
         cat({{F_WRITE}, padded83("LONGNA~1.TXT"), text("Long name.txt")})},
        {"close", [&] { MVFclose(3); }, CM_FCLOSE, {3}},
        {"read bytes", [&] { MVFread(2, buffer.data(), &wanted); }, CM_FREAD, {2, 0x2C, 0x01}},
        {"read sectors",
         [&] { MVReadFileSectors(2, buffer.data(), 7, &flag); },
         CM_READFSEC,
         {2, 7}},
        {"free space", [&] { MVGetFreeDisk(&value); }, CM_FREE_DISK, {}},
        {"remove", [&] { MVRemove(&n83, &flag); }, CM_REMOVE, text("LONGNA~1.TXT")},
        {"make folder", [&] { MVMDir(&lfn, &folder, &flag); }, CM_MDIR,
         cat({padded83("WORK"), text("Long name.txt")})},
        {"clock",
         [&] {
             // Hour, minute, second, day and month take one byte each; the year 2024 = 0x07E8 goes
             // low byte first as 0xE8, 0x07.
             MVSetClock({14, 30, 20, 5, 3, 2024}, &flag);
         },
         CM_SETCLOCK,
         {14, 30, 20, 5, 3, 0xE8, 0x07}},
        {"write bytes", [&] { MVFWrite(data.data(), 5, 4, &flag); }, CM_FWRITE,
         cat({{4}, le16(5), data})},
        {"write sectors",
         [&] { MVFWriteSectors(sectors.data(), 2, 4, &flag); },
         CM_FWRITEFSEC,
         {4, 2}},
    };
    for (const auto& c : cases) {
        // With no answer, a sector write stops after its request frame, so even that case writes a
        // single frame.
        board().silence();
        size_t before = writeCount();
        c.call();
        ASSERT_EQ(writeCount(), before + 1) << c.name;
        EXPECT_EQ(lastWrite(), frame(c.code, c.payload)) << c.name;
    }
}

// For each export, an answer 60 ms before its time-out must be taken and one 60 ms after it must
// not. Most exports wait 500 ms; free space, open, make folder and a byte write wait 4000 ms.
TEST_F(SdExports, TimeOutsOf500And4000Milliseconds) {
    struct Case {
        const char* name;
        std::function<MVBoolean()> call;
        uint32_t timeoutMs;
        // The long answers are read a byte count at a time, each read waiting up
        // to the driver's 500 ms: their wait can end up to one read later.
        uint32_t lastReadMs = 0;
    };
    MVBoolean flag = 0;
    uint8_t handle = 0, count = 0, fat = 0;
    uint32_t value = 0;
    uint16_t wanted = 4;
    PDirEntry table = nullptr;
    std::array<uint8_t, 1024> buffer{};
    auto name = makeShortString("A.TXT");
    const std::vector<Case> cases = {
        {"drive info", [&] { return MVGetDriveInfo(&value, &fat, &flag); }, 500},
        {"find first", [&] { return MVFindFirst(&table, &count, &flag); }, 500},
        {"find next", [&] { return MVFindNext(&table, &count, &flag); }, 500},
        {"change folder", [&] { return MVChangeDir(&name); }, 500},
        {"remove", [&] { return MVRemove(&name, &flag); }, 500},
        {"read bytes", [&] { return MVFread(1, buffer.data(), &wanted); }, 500, 500},
        {"read sectors", [&] { return MVReadFileSectors(1, buffer.data(), 1, &flag); }, 500, 500},
        {"clock",
         [&] {
             return MVSetClock({1, 2, 3, 4, 5, 2024}, &flag);
         },
         500},
        {"close", [&] { return MVFclose(1); }, 500},
        {"free space", [&] { return MVGetFreeDisk(&value); }, 4000},
        {"open", [&] { return MVFopen(&name, &name, F_READ, &handle); }, 4000},
        {"make folder", [&] { return MVMDir(&name, &name, &flag); }, 4000},
        {"write bytes", [&] { return MVFWrite(buffer.data(), 4, 1, &flag); }, 4000},
    };
    // An answer of the operation's expected kind, so that only the time decides.
    auto answerFor = [](const std::string& n) {
        // Each operation gets an answer it counts as success, so the result depends only on the
        // delay.
        if (n == "drive info")
            return frame(SEND_SD_DRIVE_INFO, cat({le32(100), {FAT_16, 1}}));
        // An end-of-listing answer with zero entries.
        if (n == "find first" || n == "find next")
            return frame(SEND_SD_END_DIR, {0});
        if (n == "read bytes")
            return frame(SEND_SD_FILEDATA, cat({le16(4), {1, 2, 3, 4}}));
        if (n == "read sectors")
            return frame(SEND_SD_FILESEC, sectorWithCrc(1));
        if (n == "clock")
            return accepted();
        if (n == "free space")
            return frame(SEND_SD_FREE_DISK, le32(5));
        // An open needs the handle byte in its answer to succeed.
        if (n == "open")
            return frame(SEND_SD_EXEC, {1});
        // The remaining operations succeed on an empty SD_EXEC answer.
        return frame(SEND_SD_EXEC);
    };
    for (const auto& c : cases) {
        // For example, a byte read is answered after 440 ms and then after 500 + 500 + 60 = 1060
        // ms; free space after 3940 ms and then after 4060 ms.
        for (uint32_t delay : {c.timeoutMs - 60, c.timeoutMs + c.lastReadMs + 60}) {
            board().answer(answerFor(c.name), delay);
            EXPECT_EQ(c.call(), delay < c.timeoutMs ? 1 : 0) << c.name << " after " << delay;
            // The 4000 ms waits must not leave the link's default answer time-out changed for
            // later calls.
            EXPECT_EQ(morvane::link().answerTimeoutMs(), 500u) << c.name;
            clock_.advance(200); // the late answer is gone before the next case
            morvane::link().purge();
        }
    }
}

TEST_F(SdExports, DriveInfoAndFreeSpace) {
    uint32_t size = 7;
    uint8_t fat = 7;
    MVBoolean present = 7;
    // The size field is 0x40000000, little-endian, followed by the FAT type and the present byte.
    board().answer(frame(SEND_SD_DRIVE_INFO, cat({le32(0x40000000), {FAT_32, 1}})));
    EXPECT_EQ(MVGetDriveInfo(&size, &fat, &present), 1);
    EXPECT_EQ(size, 0x40000000u);
    EXPECT_EQ(fat, FAT_32);
    EXPECT_EQ(present, 1);
    // With the present byte 0, size and FAT type are reported as 0 even though the answer carries
    // values.
    board().answer(frame(SEND_SD_DRIVE_INFO, cat({le32(0x40000000), {FAT_32, 0}})));
    EXPECT_EQ(MVGetDriveInfo(&size, &fat, &present), 1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(fat, 0);
    EXPECT_EQ(present, 0);
    // Another answer leaves the outputs as the caller set them.
    size = 9, fat = 9, present = 9;
    // An answer of another type still counts as answered and returns 1, but each output keeps its
    // 9, so the sum is 27.
    board().answer(frame(SEND_SD_EXEC));
    EXPECT_EQ(MVGetDriveInfo(&size, &fat, &present), 1);
    EXPECT_EQ(size + fat + present, 27u);

    uint32_t freeBytes = 5;
    board().answer(frame(SEND_SD_FREE_DISK, le32(123456)));
    EXPECT_EQ(MVGetFreeDisk(&freeBytes), 1);
    EXPECT_EQ(freeBytes, 123456u);
    // Unlike drive info, free space reports 0 on an answer of another type.
    board().answer(frame(SEND_SD_EXEC));
    EXPECT_EQ(MVGetFreeDisk(&freeBytes), 1);
    EXPECT_EQ(freeBytes, 0u);
}

TEST_F(SdExports, ListingAnswers) {
    PDirEntry table = nullptr;
    uint8_t count = 99;
    MVBoolean more = 1;
    // An end-of-listing answer with a count of zero still hands out the table, with count 0 and no
    // more to come.
    board().answer(frame(SEND_SD_END_DIR, {0}));
    EXPECT_EQ(MVFindFirst(&table, &count, &more), 1);
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(more, 0);

    // SEND_SD_DIR marks a listing with more entries to come, so more becomes 1; the first byte of
    // the payload is the entry count.
    board().answer(frame(SEND_SD_DIR, cat({{3},
                                           entry("README  .TXT", "readme.txt", 32, 1234),
                                           entry("DATA    .   ", "Data", 16, 0),
                                           entry("..      .   ", "..", 16, 0)})));
    EXPECT_EQ(MVFindNext(&table, &count, &more), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(sparvel::toStdString(table[0].fn83), "README.TXT");
    EXPECT_EQ(sparvel::toStdString(table[0].lfn), "readme.txt");
    EXPECT_EQ(table[0].attr, 32);
    EXPECT_EQ(table[0].fsize, 1234u);
    EXPECT_EQ(table[0].fcrtTime, 0x7A0F);
    EXPECT_EQ(table[0].fcrtDate, 0x5865);
    EXPECT_EQ(table[0].fWrtTime, 0x7A10);
    EXPECT_EQ(table[0].fWrtDate, 0x5866);
    EXPECT_EQ(sparvel::toStdString(table[1].fn83), "DATA");
    EXPECT_EQ(sparvel::toStdString(table[2].fn83), "..");

    // Without a link: nothing sent, but the table's address is handed out.
    MVCloseUSB();
    table = nullptr;
    size_t writes = writeCount();
    EXPECT_EQ(MVFindFirst(&table, &count, &more), 0);
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(writeCount(), writes);
}

// The listing never stores more entries than the table holds, never reads beyond the answer's end,
// and cuts a long name that is too long.
TEST_F(SdExports, ListingNeverWritesPastTheTableNorReadsPastTheAnswer) {
    PDirEntry table = nullptr;
    uint8_t count = 0;
    MVBoolean more = 0;
    // 80 entries announced and sent: the table takes 71.
    Bytes many = {80};
    for (int i = 0; i < 80; ++i)
        many = cat({many, entry("F       .   ", "f" + std::to_string(i), 0, uint32_t(i))});
    board().answer(frame(SEND_SD_DIR, many));
    EXPECT_EQ(MVFindNext(&table, &count, &more), 1);
    EXPECT_EQ(count, 71);
    EXPECT_EQ(table[70].fsize, 70u);

    // Five announced, two and a half sent: two taken.
    Bytes cut = cat({{5}, entry("A       .   ", "a", 0, 1), entry("B       .   ", "b", 0, 2)});
    Bytes half = entry("C       .   ", "c", 0, 3);
    half.resize(half.size() / 2);
    board().answer(frame(SEND_SD_END_DIR, cat({cut, half})));
    EXPECT_EQ(MVFindNext(&table, &count, &more), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(more, 0);

    // A long name of 300 characters keeps its first 255.
    std::string longName(300, 'n');
    board().answer(frame(SEND_SD_DIR, cat({{1}, entry("N       .   ", longName, 0, 1)})));
    EXPECT_EQ(MVFindNext(&table, &count, &more), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(table[0].lfn.length, 255);
    EXPECT_EQ(table[0].fsize, 1u);
}

// Change folder succeeds only on SEND_SD_EXEC; another answer type or silence gives 0.
TEST_F(SdExports, FolderFileOpenAndCloseSucceedOnlyOnTheirAnswer) {
    auto name = makeShortString("WORK");
    board().answer(frame(SEND_SD_EXEC));
    EXPECT_EQ(MVChangeDir(&name), 1);
    board().answer(frame(COMMAND_EXEC, {0xFF}));
    EXPECT_EQ(MVChangeDir(&name), 0);
    board().silence();
    EXPECT_EQ(MVChangeDir(&name), 0);

    uint8_t handle = 0;
    // The open handle is the answer's one payload byte.
    board().answer(frame(SEND_SD_EXEC, {2}));
    EXPECT_EQ(MVFopen(&name, &name, F_READ, &handle), 1);
    EXPECT_EQ(handle, 2);
    board().answer(frame(COMMAND_EXEC, {3}));
    EXPECT_EQ(MVFopen(&name, &name, F_READ, &handle), 0);
    // A failed open sets the handle to 0xFF.
    EXPECT_EQ(handle, 0xFF);
    board().answer(frame(SEND_SD_EXEC));
    // SEND_SD_EXEC without a handle byte is not a successful open.
    EXPECT_EQ(MVFopen(&name, &name, F_READ, &handle), 0);

    board().answer(frame(SEND_SD_EXEC));
    EXPECT_EQ(MVFclose(2), 1);
    board().answer(frame(SEND_SD_DIR, {0}));
    EXPECT_EQ(MVFclose(2), 0);

    // An 8.3 name of more than 12 characters is refused before anything is sent.
    auto tooLong = makeShortString("ABCDEFGHI.TXT");
    size_t writes = writeCount();
    MVBoolean done = 1;
    EXPECT_EQ(MVFopen(&name, &tooLong, F_WRITE, &handle), 0);
    EXPECT_EQ(handle, 0xFF);
    EXPECT_EQ(MVMDir(&name, &tooLong, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(writeCount(), writes);
}

// For remove, make folder, byte write and the clock, done is set only by the expected answer type.
// Another type counts as answered but not done, and silence gives 0 and clears done.
TEST_F(SdExports, DoneFlagsFollowTheAnswerType) {
    struct Case {
        const char* name;
        std::function<MVBoolean(MVBoolean*)> call;
        uint8_t doneType;
    };
    auto name = makeShortString("A.TXT");
    Bytes data(10, 1);
    const std::vector<Case> cases = {
        {"remove", [&](MVBoolean* d) { return MVRemove(&name, d); }, SEND_SD_EXEC},
        {"make folder", [&](MVBoolean* d) { return MVMDir(&name, &name, d); }, SEND_SD_EXEC},
        {"write bytes", [&](MVBoolean* d) { return MVFWrite(data.data(), 10, 1, d); },
         SEND_SD_EXEC},
        {"clock",
         [&](MVBoolean* d) {
             return MVSetClock({1, 2, 3, 4, 5, 2024}, d);
         },
         COMMAND_ACCEPTED},
    };
    for (const auto& c : cases) {
        MVBoolean done = 0;
        board().answer(
            frame(c.doneType, c.doneType == COMMAND_ACCEPTED ? Bytes{0, 0, 0, 100} : Bytes{}));
        EXPECT_EQ(c.call(&done), 1) << c.name;
        EXPECT_EQ(done, 1) << c.name;
        // A BUFFER_FULL answer of 29 zero bytes is answered but not done.
        board().answer(frame(BUFFER_FULL, Bytes(29, 0)));
        EXPECT_EQ(c.call(&done), 1) << c.name;
        EXPECT_EQ(done, 0) << c.name;
        // No answer: False, and no True left over from before.
        done = 1;
        board().silence();
        EXPECT_EQ(c.call(&done), 0) << c.name;
        EXPECT_EQ(done, 0) << c.name;
    }
}

// A byte read copies at most the bytes asked for and at most the bytes the answer holds, and it
// reports the count it actually took.
TEST_F(SdExports, ByteReadsTakeNoMoreThanAskedNorMoreThanCame) {
    std::array<uint8_t, 8> buffer{};
    buffer.fill(0xEE);
    uint16_t count = 4;
    board().answer(frame(SEND_SD_FILEDATA, cat({le16(4), {1, 2, 3, 4}})));
    EXPECT_EQ(MVFread(1, buffer.data(), &count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(buffer[3], 4);
    // Only 4 bytes are copied; the fifth keeps its fill.
    EXPECT_EQ(buffer[4], 0xEE);

    // More than asked: the wait ends at the bytes asked for, without a whole
    // answer, and nothing reaches the buffer.
    buffer.fill(0xEE);
    board().answer(frame(SEND_SD_FILEDATA, cat({le16(6), {1, 2, 3, 4, 5, 6}})));
    EXPECT_EQ(MVFread(1, buffer.data(), &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(buffer[0], 0xEE);

    count = 8;
    board().answer(frame(SEND_SD_FILEDATA, cat({le16(8), {9, 9}})));
    EXPECT_EQ(MVFread(1, buffer.data(), &count), 1);
    // The answer announces 8 bytes but holds 2, so the count becomes the 2 that came.
    EXPECT_EQ(count, 2);

    count = 8;
    board().answer(frame(COMMAND_EXEC, {0xFF}));
    // Another answer type counts as answered, copies nothing and leaves the count at 8.
    EXPECT_EQ(MVFread(1, buffer.data(), &count), 1);
    EXPECT_EQ(count, 8);
}

// Each 514-byte sector is copied as its 512 data bytes, and its CRC is checked against the data.
TEST_F(SdExports, SectorReadsCheckEachSectorsCrc) {
    std::array<uint8_t, 3 * 512> buffer{};
    MVBoolean crcError = 0;
    board().answer(frame(SEND_SD_FILESEC, cat({sectorWithCrc(0x11), sectorWithCrc(0x22)})));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 2, &crcError), 1);
    EXPECT_EQ(crcError, 0);
    EXPECT_EQ(buffer[511], 0x11);
    EXPECT_EQ(buffer[512], 0x22);

    // The second sector's CRC is wrong: both sectors copied, the flag set.
    buffer.fill(0);
    board().answer(frame(SEND_SD_FILESEC, cat({sectorWithCrc(0x11), sectorWithCrc(0x22, true)})));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 2, &crcError), 1);
    EXPECT_EQ(crcError, 1);
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[1023], 0x22);

    // The first is wrong: the reading stops there, the later sectors are not copied.
    crcError = 0;
    buffer.fill(0);
    board().answer(frame(SEND_SD_FILESEC, cat({sectorWithCrc(0x11, true), sectorWithCrc(0x22)})));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 2, &crcError), 1);
    EXPECT_EQ(crcError, 1);
    // The second sector's place keeps the 0 it was filled with.
    EXPECT_EQ(buffer[512], 0);

    // An answer that ends early counts as bad; the flag is only ever set.
    crcError = 0;
    // Three sectors asked for but only one sent counts as a CRC error.
    board().answer(frame(SEND_SD_FILESEC, sectorWithCrc(0x33)));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 3, &crcError), 1);
    EXPECT_EQ(crcError, 1);
    board().answer(frame(SEND_SD_FILESEC, sectorWithCrc(0x33)));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 1, &crcError), 1);
    EXPECT_EQ(crcError, 1);

    // Another answer copies nothing.
    crcError = 0;
    buffer.fill(0);
    board().answer(frame(COMMAND_EXEC, {0xFF}));
    // Another answer type returns 1 and leaves both the buffer and the flag untouched.
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 1, &crcError), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(crcError, 0);
}

// Requests whose answer or data would overflow the library's buffers are refused before sending,
// and a large byte write is sent in parts.
TEST_F(SdExports, TransfersBeyondTheBuffersAreRefusedOrSplit) {
    std::vector<uint8_t> buffer(256 * 514);
    MVBoolean flag = 0;
    size_t writes = writeCount();
    // 39 sectors fit the answer buffer, 40 do not.
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 40, &flag), 0);
    EXPECT_EQ(writeCount(), writes);
    Bytes sectors;
    for (int i = 0; i < 39; ++i)
        sectors = cat({sectors, sectorWithCrc(uint8_t(i))});
    board().answer(frame(SEND_SD_FILESEC, sectors));
    EXPECT_EQ(MVReadFileSectors(1, buffer.data(), 39, &flag), 1);
    EXPECT_EQ(flag, 0);
    // Sector 38 was filled with 38 and lands at 38 * 512, so the CRCs are removed and the sectors
    // packed together.
    EXPECT_EQ(buffer[38 * 512], 38);

    // A byte read of 20481 bytes fits the answer buffer with its count; one
    // more would be dropped after the board moved on in the file: refused unsent.
    uint16_t wanted = 20482;
    writes = writeCount();
    EXPECT_EQ(MVFread(1, buffer.data(), &wanted), 0);
    // A refused read leaves the count as asked.
    EXPECT_EQ(wanted, 20482);
    EXPECT_EQ(writeCount(), writes);
    Bytes bytes(20481, 0x6B);
    board().answer(frame(SEND_SD_FILEDATA, cat({le16(20481), bytes})));
    wanted = 20481;
    EXPECT_EQ(MVFread(1, buffer.data(), &wanted), 1);
    EXPECT_EQ(wanted, 20481);
    EXPECT_EQ(buffer[20480], 0x6B);

    // 128 sectors fit the request buffer, 129 do not.
    writes = writeCount();
    // 128 sectors are 65536 bytes; 129 sectors are refused with nothing sent.
    EXPECT_EQ(MVFWriteSectors(buffer.data(), 129, 1, &flag), 0);
    EXPECT_EQ(writeCount(), writes);

    // A byte write of 70000 bytes goes as 65528 and 4472, each answered.
    Bytes data(70000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i % 253);
    // One SEND_SD_EXEC answer for each part.
    board().answer(frame(SEND_SD_EXEC));
    board().answer(frame(SEND_SD_EXEC));
    writes = writeCount();
    EXPECT_EQ(MVFWrite(data.data(), 70000, 5, &flag), 1);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(writeCount(), writes + 2);
    const auto& w = board().writes();
    EXPECT_EQ(w[writes],
              frame(CM_FWRITE, cat({{5}, le16(65528), Bytes(data.begin(), data.begin() + 65528)})));
    EXPECT_EQ(w[writes + 1],
              frame(CM_FWRITE, cat({{5}, le16(4472), Bytes(data.begin() + 65528, data.end())})));

    // A refusal of the first part ends the write.
    board().answer(frame(COMMAND_EXEC, {0xFF}));
    writes = writeCount();
    EXPECT_EQ(MVFWrite(data.data(), 70000, 5, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(writeCount(), writes + 1);
}

// A sector upload sends its request, waits for SEND_SD_WRITEFSEC, sends the sectors as raw bytes,
// then waits for SEND_SD_EXEC as the final answer.
TEST_F(SdExports, SectorUploadInTwoPhases) {
    Bytes data(2 * 512);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 3);
    MVBoolean done = 0;
    board().answer(frame(SEND_SD_WRITEFSEC));
    board().answer(frame(SEND_SD_EXEC));
    size_t writes = writeCount();
    EXPECT_EQ(MVFWriteSectors(data.data(), 2, 7, &done), 1);
    EXPECT_EQ(done, 1);
    ASSERT_EQ(writeCount(), writes + 2);
    EXPECT_EQ(board().writes()[writes + 1], data); // raw, without a frame
    // After the upload the device's read and write time-outs and the link's answer time-out are
    // all back at 500 ms.
    EXPECT_EQ(board().readTimeoutMs, 500u);
    EXPECT_EQ(board().writeTimeoutMs, 500u);
    EXPECT_EQ(morvane::link().answerTimeoutMs(), 500u);

    // Answered "done" where "ready" was expected: no data sent, True, not done.
    board().answer(frame(SEND_SD_EXEC));
    writes = writeCount();
    EXPECT_EQ(MVFWriteSectors(data.data(), 2, 7, &done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(writeCount(), writes + 1);

    // Ready, but the final answer never comes: False.
    board().answer(frame(SEND_SD_WRITEFSEC));
    board().silence();
    EXPECT_EQ(MVFWriteSectors(data.data(), 2, 7, &done), 0);
    EXPECT_EQ(done, 0);
    // The final answer may take up to 4000 ms.
    board().answer(frame(SEND_SD_WRITEFSEC), 3900);
    board().answer(frame(SEND_SD_EXEC), 3900);
    // Both answers arrive 3900 ms late and the upload still succeeds.
    EXPECT_EQ(MVFWriteSectors(data.data(), 2, 7, &done), 1);
    EXPECT_EQ(done, 1);
    // The longer wait does not leave the device's write time-out changed.
    EXPECT_EQ(board().writeTimeoutMs, 500u);
}
