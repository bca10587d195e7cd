/*
 * Checks the card program writer at two levels: the bytes `encodeRecord` makes for each command,
 * and the `.spv` files built through `InitSDOutputFile`, `SaveCommandToFile` and `CloseSDFile`. A
 * file is a 512-byte header block that starts with "V02", then records packed into zero-padded
 * 512-byte blocks, then an end byte of 127. A record goes into the current block only if it leaves
 * at least one byte of that block free; otherwise it opens the next block. The end byte follows
 * the same rule, so every file is a whole number of blocks.
 */
#include "machine/sd_program_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace sparvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Spindle speeds are scaled against this value to one byte, as the spindle cases show.
constexpr double kSpindleMax = 24000;

TSparvelCommand record(TCCommand code) {
    TSparvelCommand r;
    r.CMD = code;
    return r;
}

// The x to b values are chosen to differ so that axis order and sign show in the bytes; `z` shows
// the little-endian byte order.
TSparvelCommand move(TCCommand code, bool stop) {
    TSparvelCommand r = record(code);
    r.x = 1;
    r.y = -2;
    r.z = 0x01020304;
    r.a = 5;
    r.b = 6;
    r.c = 7; // never reaches a card file
    r.speed = 1000;
    r.stop = stop;
    r.AxisFlags = 0x15;
    return r;
}

// Writes the value low byte first; negative values go through `uint32_t` so their two's-complement
// bytes appear.
Bytes le32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct EncodeCase {
    const char* name;
    TSparvelCommand input;
    Bytes expected;
};

TEST(SdProgramRecords, EncodingTable) {
    // Only x, y, z, a and b are encoded, 20 bytes, and `c` is left out.
    const Bytes fiveAxes = cat({le32(1), le32(-2), le32(0x01020304), le32(5), le32(6)});

    TSparvelCommand home = record(TCCommand::cmHome);
    home.bits = 0x07;
    home.probedir = 0x02;
    home.speed = 3000;
    home.maxis = 4;

    TSparvelCommand dwell = record(TCCommand::cmDelay);
    dwell.speed = 1500;

    TSparvelCommand tool = record(TCCommand::cmToolSel);
    tool.toolID = 0x1234;

    TSparvelCommand flood = record(TCCommand::cmFloodOn);
    flood.bits = 0x04;
    flood.mask = 0x0C;

    TSparvelCommand probe = record(TCCommand::cmProbe);
    probe.x = 10;
    probe.y = 20;
    probe.z = -30;
    probe.speed = 400;
    probe.probedir = 1;

    TSparvelCommand wait = record(TCCommand::cmWaitInput);
    wait.bits = 0x80;
    wait.mask = 0x81;

    TSparvelCommand origin = record(TCCommand::cmSetOrigin);
    origin.Origin = {1.0, -2.5, 0.1, 90.0, 0.0, 45.0};

    TSparvelCommand backlash = move(TCCommand::cmBacklashMove, false);

    auto spindle = [](int32_t speed) {
        TSparvelCommand r = record(TCCommand::cmSetSpindleSpeed);
        r.speed = speed;
        return r;
    };

    // A feed move is 1 + 20 + 4 + 4 + 1 = 30 bytes. The second speed word is the speed only for a
    // feed move that does not stop; a stopping feed move and any rapid move write 0 there. The
    // spindle byte is speed * 255 / max, rounded and capped: 12000 gives 127.5, which becomes 128;
    // 30000 is capped at 255. The origin words are the single-precision bit patterns of the first
    // five `Origin` values, and the sixth is not written.
    const std::vector<EncodeCase> cases = {
        {"feed move carries its speed on", move(TCCommand::cmLinearF, false),
         cat({{1}, fiveAxes, le32(1000), le32(1000), {0x15}})},
        {"feed move that stops", move(TCCommand::cmLinearF, true),
         cat({{1}, fiveAxes, le32(1000), le32(0), {0x15}})},
        {"rapid move always stops", move(TCCommand::cmLinearT, false),
         cat({{1}, fiveAxes, le32(1000), le32(0), {0x15}})},
        {"home with the fixed delay", home, cat({{4, 0x07, 0x02}, le32(3000), {4, 200}})},
        {"dwell", dwell, cat({{8}, le32(1500)})},
        {"tool select", tool, {44, 0x34, 0x12}},
        {"outputs", flood, {2, 0x04, 0x0C}},
        {"spindle off", record(TCCommand::cmSetSpindleOff), {2, 0, 0}},
        {"pause", record(TCCommand::cmPauseProg), {39}},
        {"spindle at half", spindle(12000), {6, 128}},
        {"spindle at the maximum", spindle(24000), {6, 255}},
        {"spindle above the maximum", spindle(30000), {6, 255}},
        {"spindle zero", spindle(0), {6, 0}},
        {"probe", probe, cat({{42}, le32(10), le32(20), le32(-30), le32(400), {1}})},
        {"wait input", wait, {45, 0x80, 0x81}},
        {"origin as singles", origin,
         cat({{47},
              le32(0x3F800000),
              le32(static_cast<int32_t>(0xC0200000)),
              le32(0x3DCCCCCD),
              le32(0x42B40000),
              le32(0)})},
        {"backlash move", backlash, cat({{48}, fiveAxes, le32(1000)})},
    };
    // `SCOPED_TRACE` tags any failure with the case name, because all the cases share one
    // `EXPECT_EQ`.
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SdProgramWriter::encodeRecord(c.input, kSpindleMax), c.expected);
    }
    // Record sizes follow from the fields.
    EXPECT_EQ(SdProgramWriter::encodeRecord(move(TCCommand::cmLinearF, false), kSpindleMax).size(),
              30u);
    // 9 = opcode, bits, probedir, four speed bytes, maxis and the fixed 200.
    EXPECT_EQ(SdProgramWriter::encodeRecord(home, kSpindleMax).size(), 9u);
    EXPECT_EQ(SdProgramWriter::encodeRecord(probe, kSpindleMax).size(), 18u);
    // 21 = opcode plus five 4-byte singles.
    EXPECT_EQ(SdProgramWriter::encodeRecord(origin, kSpindleMax).size(), 21u);
    // 25 = opcode, five axes and one speed word, with no flags byte.
    EXPECT_EQ(SdProgramWriter::encodeRecord(backlash, kSpindleMax).size(), 25u);
}

TEST(SdProgramRecords, CommandsTheCardDoesNotRunAreSkipped) {
    for (TCCommand code :
         {TCCommand::cmNone, TCCommand::cmAcceleration, TCCommand::cmSetPosition, TCCommand::cmFeed,
          TCCommand::cmReadProbe, TCCommand::cmToolChange, TCCommand::cmEndToolChange,
          TCCommand::cmInternalCMD, TCCommand::cmUseToolOffset, TCCommand::cmEnableTHC}) {
        // An empty result means the command adds nothing to a file, which
        // `EmptyProgramIsHeaderAndEndByte` relies on.
        EXPECT_TRUE(SdProgramWriter::encodeRecord(record(code), kSpindleMax).empty())
            << commandName(code);
    }
}

// One whole block starting with the given bytes.
Bytes block(Bytes start) {
    // Pads with zeros to a whole block, the same fill the writer leaves after the last record of a
    // block.
    start.resize(SdProgramWriter::kBlockSize, 0);
    return start;
}

class SdProgramFile : public ::testing::Test {
protected:
    // The process id and the test name keep each test's file apart from those of parallel runs and
    // other tests.
    fs::path path = fs::temp_directory_path() /
                    ("sparvel-spv-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".spv");
    void TearDown() override {
        std::error_code ec;
        // Takes the error-code overload so that a test that never created the file does not throw
        // in teardown.
        fs::remove(path, ec);
    }
    Bytes contents() const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // A dwell is 5 bytes, a pause 1: together they fill a block to any count.
    void fill(SdProgramWriter& writer, size_t used) {
        // A dwell encodes as 1 + 4 bytes and a pause as 1 byte. For example, 481 is 96 dwells and
        // 1 pause.
        for (; used >= 5; used -= 5)
            writer.SaveCommandToFile(record(TCCommand::cmDelay));
        for (; used > 0; --used)
            writer.SaveCommandToFile(record(TCCommand::cmPauseProg));
    }
};

const Bytes kHeader = block({'V', '0', '2'});

TEST_F(SdProgramFile, OneFeedMove) {
    SdProgramWriter writer;
    writer.InitSDOutputFile(path.string(), kSpindleMax);
    TSparvelCommand m = move(TCCommand::cmLinearF, true);
    writer.SaveCommandToFile(m);
    writer.CloseSDFile();
    Bytes expected = kHeader;
    Bytes second = SdProgramWriter::encodeRecord(m, kSpindleMax);
    second.push_back(127);
    Bytes b = block(second);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(contents(), expected);
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(SdProgramFile, EmptyProgramIsHeaderAndEndByte) {
    SdProgramWriter writer;
    writer.InitSDOutputFile(path.string(), kSpindleMax);
    writer.SaveCommandToFile(record(TCCommand::cmToolChange)); // not written
    writer.CloseSDFile();
    Bytes expected = kHeader;
    Bytes end = block({127});
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(contents(), expected);
}

TEST_F(SdProgramFile, RecordThatWouldFillTheBlockToItsEndStartsANewOne) {
    struct Case {
        size_t used;        // bytes of records already in block 1
        size_t moveAtBlock; // block that receives the 30-byte move
    };
    // 481 + 30 = 511 still leaves one byte free, so the move stays in block 1. 482 + 30 = 512
    // would fill the block, so the move starts block 2 at offset 1024.
    for (const Case& c : {Case{481, 1}, Case{482, 2}}) {
        SCOPED_TRACE(c.used);
        SdProgramWriter writer;
        writer.InitSDOutputFile(path.string(), kSpindleMax);
        fill(writer, c.used);
        writer.SaveCommandToFile(move(TCCommand::cmLinearF, false));
        writer.CloseSDFile();
        Bytes file = contents();
        ASSERT_EQ(file.size() % 512, 0u);
        // Block 1 of the records begins at file offset 512, after the header block.
        const size_t start = c.moveAtBlock == 1 ? 512 + c.used : 1024;
        EXPECT_EQ(file[start], 1) << "move opcode";
        if (c.moveAtBlock == 1) {
            // 481 + 30 = 511 bytes used; the last byte stays 0, the end byte moves on.
            EXPECT_EQ(file[1023], 0);
            EXPECT_EQ(file[1024], 127);
            EXPECT_EQ(file.size(), 1536u);
        } else {
            EXPECT_EQ(file[512 + c.used], 0) << "block 1 ends with zeros";
            EXPECT_EQ(file[1024 + 30], 127);
            EXPECT_EQ(file.size(), 1536u);
        }
    }
}

TEST_F(SdProgramFile, EndByteFollowsTheSameRule) {
    // 511 bytes used: one more byte would reach 512, so the end byte opens block 2.
    SdProgramWriter writer;
    writer.InitSDOutputFile(path.string(), kSpindleMax);
    fill(writer, 511);
    writer.CloseSDFile();
    Bytes file = contents();
    ASSERT_EQ(file.size(), 1536u);
    // 511 pauses fill offsets 512 to 1022.
    EXPECT_EQ(file[1022], 39);
    EXPECT_EQ(file[1023], 0);
    EXPECT_EQ(file[1024], 127);
}

TEST_F(SdProgramFile, ReplacesAnExistingFile) {
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(5000, 'x');
    }
    SdProgramWriter writer;
    writer.InitSDOutputFile(path.string(), kSpindleMax);
    writer.CloseSDFile();
    // Only the header block and the end-byte block remain, so the old 5000 bytes were truncated
    // rather than overwritten in place.
    EXPECT_EQ(contents().size(), 1024u);
}

TEST(SdProgramFileErrors, UncreatableFileThrowsAndLeavesTheWriterClosed) {
    SdProgramWriter writer;
    EXPECT_THROW(writer.InitSDOutputFile("/nonexistent-folder/x.spv", kSpindleMax),
                 std::system_error);
    EXPECT_FALSE(writer.isOpen());
    // After a failed open, saving and closing must do nothing and must not throw.
    writer.SaveCommandToFile(record(TCCommand::cmPauseProg)); // harmless without a file
    EXPECT_NO_THROW(writer.CloseSDFile());
}

TEST(SdProgramFileErrors, FailedWritesAreReportedAtClose) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full";
    SdProgramWriter writer;
    try {
        // Writes to `/dev/full` fail. The open may already throw on the header block, and that
        // outcome also passes.
        writer.InitSDOutputFile("/dev/full", kSpindleMax);
    } catch (const std::system_error&) {
        SUCCEED() << "the first block already failed";
        return;
    }
    // 2000 moves of 30 bytes are about 60000 bytes, many blocks' worth, so the writes go well past
    // the header before the close, which must throw and still leave the writer closed.
    for (int i = 0; i < 2000; ++i)
        writer.SaveCommandToFile(move(TCCommand::cmLinearF, false));
    EXPECT_THROW(writer.CloseSDFile(), std::system_error);
    EXPECT_FALSE(writer.isOpen());
}

} // namespace
} // namespace sparvel
