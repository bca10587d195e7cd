// Programs the board runs from its card, and firmware reprogramming from the card.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board_sim/firmware_image.h"
#include "board_sim/simulated_board.h"
#include "controller_library/byte_order.h"
#include "controller_library/link_frame.h"
#include "machine/sd_program_writer.h"
#include "tests/board_sim/board_test_support.h"
#include "tests/support/temp_folder.h"

using namespace sparvel;
using namespace sparvel::board;
using namespace sparvel::board::testing;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds a card program by hand: block 0 with "V02", records that never
// straddle a block, the end byte 127.
class SpvBuilder {
public:
    SpvBuilder() {
        bytes_.assign(512, 0);
        bytes_[0] = 'V';
        bytes_[1] = '0';
        bytes_[2] = '2';
        startBlock();
    }
    SpvBuilder& move(int32_t x, int32_t y, int32_t z, int32_t speed, bool stop = true) {
        Bytes r;
        morvane::ByteWriter w(r);
        w.u8(CM_MOVE);
        for (int32_t v : {x, y, z, 0, 0})
            w.i32(v);
        w.i32(speed);
        w.i32(stop ? 0 : speed);
        w.u8(0);
        return add(r);
    }
    SpvBuilder& outputs(uint8_t bits, uint8_t mask) { return add({CM_SET_OUTPUT, bits, mask}); }
    SpvBuilder& delay(int32_t ms) {
        Bytes r{CM_DELAY};
        morvane::ByteWriter(r).i32(ms);
        return add(r);
    }
    SpvBuilder& pause() { return add({CM_PRG_PAUSE}); }
    SpvBuilder& raw(const Bytes& r) { return add(r); }
    Bytes finish() {
        add({127});
        return bytes_;
    }

private:
    void startBlock() {
        block_ = bytes_.size();
        bytes_.resize(bytes_.size() + 512, 0);
        used_ = 0;
    }
    SpvBuilder& add(const Bytes& r) {
        if (used_ + r.size() >= 512)
            startBlock();
        std::copy(r.begin(), r.end(), bytes_.begin() + block_ + used_);
        used_ += r.size();
        return *this;
    }
    Bytes bytes_;
    size_t block_ = 0;
    size_t used_ = 0;
};

using sparvel::test_support::TempFolder;

// The start request's name: 8.3 and its zero byte.
Bytes startName(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.resize(13, 0);
    return b;
}

struct Board {
    TempFolder folder;
    SimulatedBoard board;

    explicit Board(BoardOptions options = {}, FirmwareOptions fw = {})
        : board(std::move(options), cardIn(folder), fw) {
        board.withMachine([](BoardMachine& m) { m.setSurface(nullptr); });
    }
    static CardOptions cardIn(const TempFolder& f) {
        CardOptions c;
        c.folder = f.path();
        return c;
    }

    // The answer's type, or -1 when none came.
    int request(uint8_t code, const Bytes& payload = {}) {
        Bytes out = board.exchange(morvane::buildFrame(code, payload));
        return out.size() > 1 ? out[1] : -1;
    }
    int start(std::string_view file) { return request(CM_START_FROM_SD, startName(file)); }
    BoardStatus status() {
        return board.withMachine([](BoardMachine& m) { return m.status(); });
    }
    std::string version() {
        Bytes out = board.exchange(morvane::buildFrame(CM_GET_VERSION, {}));
        return out.size() == 9 ? std::string(out.begin() + 4, out.begin() + 8) : "";
    }
    // Runs machine time until the state leaves csExecuteSD (or a limit passes).
    double runProgram(double limitMs = 600000) {
        return board.withMachine([&](BoardMachine& m) {
            return runUntil(
                m, [&] { return m.state() != csExecuteSD; }, limitMs);
        });
    }
};

} // namespace

TEST(BoardCardProgram, AHandBuiltProgramMovesTheMachineToItsPositions) {
    Board b;
    Bytes program = SpvBuilder()
                        .outputs(0x01, 0x01)
                        .move(1000, 0, 0, 5000, false)
                        .move(1000, 2000, -300, 5000)
                        .delay(100)
                        .move(-500, 2000, -300, 8000)
                        .outputs(0x00, 0x01)
                        .finish();
    writeHostFile(b.folder.path() / "Sparvel" / "Work" / "Job 1.spv", program);
    ASSERT_EQ(
        b.request(CM_CHDIR, {'/', 'S', 'P', 'A', 'R', 'V', 'E', 'L', '/', 'W', 'O', 'R', 'K', 0}),
        SEND_SD_EXEC);
    // The file got an 8.3 name when the board first looked at its folder.
    b.board.withCard([](SdCard& c) { return c.list(); });

    // Its C axis stays where it was: records carry five axes.
    b.board.withMachine([](BoardMachine& m) { m.queue(SetPositionCommand{{0, 0, 0, 0, 0, 77}}); });
    ASSERT_EQ(b.start("JOB1~1.SPV"), COMMAND_ACCEPTED);
    BoardStatus s = b.status();
    EXPECT_EQ(s.state, csExecuteSD);
    EXPECT_EQ(s.outputs & 1, 1);
    // While the card program runs, streamed commands and a second start are refused.
    EXPECT_EQ(b.request(CM_DELAY, {1, 0, 0, 0}), BUFFER_FULL);
    EXPECT_EQ(b.start("JOB1~1.SPV"), BUFFER_FULL);

    ASSERT_GT(b.runProgram(), 0);
    s = b.status();
    EXPECT_EQ(s.state, csIdle);
    EXPECT_EQ(s.position, (StepVector{-500, 2000, -300, 0, 0, 77}));
    EXPECT_EQ(s.outputs & 1, 0);
    EXPECT_EQ(s.commandsInBuffer, 0);
}

TEST(BoardCardProgram, AProgramFromTheWriterRunsAcrossManyBlocks) {
    Board b;
    fs::path file = b.folder.path() / "Sparvel" / "Work" / "LONG.SPV";
    fs::create_directories(file.parent_path());
    SdProgramWriter writer;
    writer.InitSDOutputFile(file.string(), 24000);
    // 300 short moves of 30 bytes (17 to a block), then a spindle speed.
    for (int i = 1; i <= 300; ++i) {
        TSparvelCommand c;
        c.CMD = TCCommand::cmLinearF;
        c.x = i * 10;
        c.y = (i % 2) * 5;
        c.speed = 20000;
        c.stop = i == 300;
        writer.SaveCommandToFile(c);
    }
    TSparvelCommand spindle;
    spindle.CMD = TCCommand::cmSetSpindleSpeed;
    spindle.speed = 12000;
    writer.SaveCommandToFile(spindle);
    writer.CloseSDFile();
    ASSERT_GE(fs::file_size(file), 512u * 18);

    ASSERT_EQ(b.request(CM_CHDIR, {'S', 'P', 'A', 'R', 'V', 'E', 'L', 0}), SEND_SD_EXEC);
    ASSERT_EQ(b.request(CM_CHDIR, {'W', 'O', 'R', 'K', 0}), SEND_SD_EXEC);
    ASSERT_EQ(b.start("LONG.SPV"), COMMAND_ACCEPTED);
    ASSERT_GT(b.runProgram(), 0);
    BoardStatus s = b.status();
    EXPECT_EQ(s.state, csIdle);
    EXPECT_EQ(s.position[0], 3000);
    EXPECT_EQ(s.position[1], 0);
    EXPECT_EQ(s.analogOutput, 128); // 12000 of 24000 on the 0-255 scale
}

TEST(BoardCardProgram, AHugeCardFileIsReadAsItRunsWhilePollsAreAnswered) {
    Board b;
    // 256 MiB, sparse: the mark, a move, then empty blocks without an end mark.
    Bytes head = SpvBuilder().move(4000, 0, 0, 5000).finish();
    ASSERT_EQ(head[512 + 30], kCardProgramEnd);
    head[512 + 30] = 0;
    const fs::path file = b.folder.path() / "BIG.SPV";
    writeHostFile(file, head);
    fs::resize_file(file, uint64_t{256} << 20);

    ASSERT_EQ(b.start("BIG.SPV"), COMMAND_ACCEPTED);
    // The move runs while the card is read on behind it; the link is served.
    b.board.advance(200);
    EXPECT_EQ(b.status().state, csExecuteSD);
    EXPECT_GT(b.status().position[0], 0);
    EXPECT_GE(b.request(CM_GETPOS), 0) << "a poll is answered while the file streams";

    // Its end without an end mark still stops the machine.
    b.runProgram();
    EXPECT_EQ(b.status().state, csStop);
    EXPECT_EQ(b.status().position[0], 4000);
}

TEST(BoardCardProgram, PauseAndStopActAsOnAStreamedProgram) {
    Board b;
    writeHostFile(b.folder.path() / "P.SPV", SpvBuilder().move(20000, 0, 0, 5000).finish());
    ASSERT_EQ(b.start("P.SPV"), COMMAND_ACCEPTED);
    b.board.advance(500);
    ASSERT_EQ(b.request(CM_PAUSE), COMMAND_ACCEPTED);
    b.board.advance(2000);
    EXPECT_EQ(b.status().state, csPause);
    int32_t held = b.status().position[0];
    b.board.advance(500);
    EXPECT_EQ(b.status().position[0], held);
    ASSERT_EQ(b.request(CM_RESTART), COMMAND_ACCEPTED);
    b.board.advance(10);
    EXPECT_EQ(b.status().state, csExecuteSD);

    ASSERT_EQ(b.request(CM_STOP), COMMAND_ACCEPTED);
    b.board.advance(2000);
    EXPECT_EQ(b.status().state, csStop);
    EXPECT_LT(b.status().position[0], 20000);
    ASSERT_EQ(b.request(CM_RESET), COMMAND_ACCEPTED);
    EXPECT_EQ(b.status().state, csIdle);

    // A pause record in the program holds it until the restart.
    writeHostFile(b.folder.path() / "Q.SPV", SpvBuilder().pause().move(100, 0, 0, 5000).finish());
    ASSERT_EQ(b.start("Q.SPV"), COMMAND_ACCEPTED);
    b.board.advance(100);
    EXPECT_EQ(b.status().state, csPause);
    ASSERT_EQ(b.request(CM_RESTART), COMMAND_ACCEPTED);
    ASSERT_GT(b.runProgram(), 0);
    EXPECT_EQ(b.status().position[0], 100);
}

TEST(BoardCardProgram, FilesThatAreNoProgramsAndUnreadableRecords) {
    Board b;
    Bytes good = SpvBuilder().move(100, 0, 0, 5000).finish();
    Bytes badMark = good;
    badMark[2] = '1';
    Bytes noEnd = good;
    noEnd.resize(1024);
    noEnd[512 + 30] = 0; // the end byte is gone, and nothing follows
    Bytes unknown =
        SpvBuilder().move(100, 0, 0, 5000).raw({99, 1, 2}).move(900, 0, 0, 5000).finish();
    // 161 output records fill 483 bytes of block 1; a 30-byte move after them
    // would cross into the next block.
    Bytes straddling(1024, 0);
    std::copy(good.begin(), good.begin() + 3, straddling.begin());
    for (int i = 0; i < 161; ++i)
        straddling[512 + 3 * i] = CM_SET_OUTPUT;
    straddling[512 + 483] = CM_MOVE;
    writeHostFile(b.folder.path() / "BADMARK.SPV", badMark);
    writeHostFile(b.folder.path() / "SHORT.SPV", Bytes{'V', '0', '2'});
    writeHostFile(b.folder.path() / "NOEND.SPV", noEnd);
    writeHostFile(b.folder.path() / "UNKNOWN.SPV", unknown);
    writeHostFile(b.folder.path() / "STRADDLE.SPV", straddling);

    EXPECT_EQ(b.start("MISSING.SPV"), NULL_MOVE);
    EXPECT_EQ(b.start("BADMARK.SPV"), NULL_MOVE);
    EXPECT_EQ(b.start("SHORT.SPV"), NULL_MOVE);
    EXPECT_EQ(b.status().state, csIdle);

    // Records the board cannot read stop the machine where the program got to.
    for (const char* file : {"NOEND.SPV", "UNKNOWN.SPV", "STRADDLE.SPV"}) {
        ASSERT_EQ(b.start(file), COMMAND_ACCEPTED) << file;
        b.runProgram();
        b.board.advance(2000);
        EXPECT_EQ(b.status().state, csStop) << file;
        EXPECT_NE(b.status().position[0], 900) << file;
        ASSERT_EQ(b.request(CM_RESET), COMMAND_ACCEPTED);
    }
}

TEST(BoardFirmware, ReprogrammingGoesSilentThenAnswersTheCardImagesVersion) {
    BoardOptions options;
    options.version = "0048";
    FirmwareOptions fw;
    fw.restartSilenceMs = 3000;
    Board b(options, fw);
    writeHostFile(b.folder.path() / "Sparvel" / "SparvelFW0049.rom", Bytes(1000, 0x5A));
    writeHostFile(b.folder.path() / "Sparvel" / "OTHERFW.ROM", Bytes(10, 1));
    writeHostFile(b.folder.path() / "Sparvel" / "SparvelFW0050.txt", Bytes(10, 1));
    ASSERT_EQ(b.version(), "0048");

    // An active configuration that was never written to flash.
    TConfigData changed = factoryConfig();
    changed.MaxSpeed[0] = 1234;
    b.board.withMachine([&](BoardMachine& m) { m.configStore().store(changed, false); });

    // A wrong guard is ignored: no answer, nothing happens.
    EXPECT_EQ(b.request(CM_REPROGRAM_FIRMWARE, {0x5A, 0xA5}), -1);
    EXPECT_EQ(b.version(), "0048");

    b.board.withMachine([](BoardMachine& m) { m.queue(moveTo(100000)); });
    EXPECT_EQ(b.request(CM_REPROGRAM_FIRMWARE, {0xA5, 0x5A}), -1);
    EXPECT_EQ(b.version(), "");
    EXPECT_EQ(b.request(CM_GETPOS), -1);
    b.board.advance(2990);
    EXPECT_EQ(b.version(), "");
    b.board.advance(20);
    EXPECT_EQ(b.version(), "0049");
    b.board.withMachine([&](BoardMachine& m) {
        EXPECT_EQ(m.state(), csIdle);
        EXPECT_EQ(m.config().MaxSpeed[0], factoryConfig().MaxSpeed[0]);
    });

    // Without an image on the card the board comes back with the firmware it had.
    fs::remove_all(b.folder.path() / "Sparvel");
    EXPECT_EQ(b.request(CM_REPROGRAM_FIRMWARE, {0xA5, 0x5A}), -1);
    b.board.advance(3000);
    EXPECT_EQ(b.version(), "0049");
}

// The image the build makes for the program to carry: full size, the same
// bytes every time, enciphered (its name is not readable in it) and checked
// by its last four bytes.
TEST(BoardFirmware, TheImageIsFullSizeRepeatableAndChecked) {
    const Bytes image = makeFirmwareImage("0049");
    ASSERT_EQ(image.size(), 458772u);
    EXPECT_EQ(image, makeFirmwareImage("0049"));
    EXPECT_NE(image, makeFirmwareImage("0050"));
    EXPECT_TRUE(firmwareImageIntact(image));
    const std::string text(image.begin(), image.end());
    EXPECT_EQ(text.find("SparvelFW"), std::string::npos);

    Bytes damaged = image;
    damaged[200000] ^= 0x01;
    EXPECT_FALSE(firmwareImageIntact(damaged));
    EXPECT_FALSE(firmwareImageIntact(Bytes(1024, 0x5A)));
}
