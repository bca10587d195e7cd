// The SD-card exports against the simulated board through the board folder's
// socket: a file's round trip as the program's file manager makes it, a CRC
// error, file dates from the board's clock, a card program run, and firmware
// reprogramming from the card.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "controller_library/MorvaneController.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_rig.h"

using namespace sparvel;
using namespace sparvel::board;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using enum TControllerStatus;

namespace {

ShortString ss(std::string_view s) {
    return makeShortString(s);
}

class SdEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "card");
        CardOptions card;
        card.folder = root_ / "card";
        FirmwareOptions firmware;
        firmware.restartSilenceMs = 300;
        BoardOptions options;
        options.version = "0048";
        rig_.makeBoard(options, card, firmware);
        board_->withMachine([](BoardMachine& m) { m.setSurface(nullptr); });
        ASSERT_TRUE(rig_.plugIn("SD00001"));
        ASSERT_TRUE(rig_.openLibrary());
    }

    // Copies bytes into the current card folder as the file manager does: 32
    // sectors at a time, the last part of two or more sectors in one upload,
    // fewer than 1024 bytes in one byte write.
    bool upload(const std::string& lfn, const std::string& n83, const Bytes& data) {
        auto l = ss(lfn), s = ss(n83);
        uint8_t handle = 0xFF;
        if (!MVFopen(&l, &s, F_WRITE, &handle))
            return false;
        size_t at = 0;
        MVBoolean ok = 1;
        while (at < data.size() && ok) {
            size_t remaining = data.size() - at;
            size_t n = remaining >= 16384 ? 32 : remaining / 512;
            MVBoolean answered = 0;
            if (n >= 2) {
                answered = MVFWriteSectors(data.data() + at, uint8_t(n), handle, &ok);
                at += n * 512;
            } else {
                answered = MVFWrite(data.data() + at, uint32_t(remaining), handle, &ok);
                at += remaining;
            }
            if (!answered)
                return false;
        }
        return MVFclose(handle) && ok;
    }

    // Reads a file back in sectors with the CRC check, as the file manager does.
    std::optional<Bytes> download(const std::string& n83, uint32_t size, bool& crcError) {
        auto s = ss(n83), none = ss("");
        uint8_t handle = 0xFF;
        if (!MVFopen(&none, &s, F_READ, &handle))
            return std::nullopt;
        Bytes out;
        std::vector<uint8_t> buffer(32 * 512);
        int64_t remaining = size;
        crcError = false;
        MVBoolean crc = 0;
        while (remaining > 0) {
            size_t n = remaining >= 16384 ? 32 : size_t(remaining / 512) + 1;
            if (!MVReadFileSectors(handle, buffer.data(), uint8_t(n), &crc))
                return std::nullopt;
            if (crc) {
                crcError = true;
                break;
            }
            size_t take = n == 32 ? 16384 : size_t(remaining);
            out.insert(out.end(), buffer.begin(), buffer.begin() + take);
            remaining -= int64_t(n * 512);
        }
        MVFclose(handle);
        return out;
    }

    // Every entry of the current folder, the dot entries left out.
    std::vector<TDirEntry> listing() {
        std::vector<TDirEntry> all;
        PDirEntry table = nullptr;
        uint8_t count = 0;
        MVBoolean more = 0;
        if (!MVFindFirst(&table, &count, &more) || !more)
            return all;
        auto take = [&](size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (table[i].fn83.length == 0 || table[i].fn83.text[0] != '.')
                    all.push_back(table[i]);
        };
        take(std::min<size_t>(count, 1));
        while (MVFindNext(&table, &count, &more) && more)
            take(count);
        return all;
    }

    test_support::TempFolder work_{"sd"};
    const fs::path& root_ = work_.path();
    test_support::SimulatedBoardRig rig_{"sd-boards"};
    std::unique_ptr<SimulatedBoard>& board_ = rig_.board;
};

Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    return b;
}

TEST_F(SdEndToEnd, AFileGoesToTheCardAndComesBackWithItsDates) {
    MVBoolean done = 0;
    ASSERT_TRUE(MVSetClock({9, 41, 30, 17, 11, 2025}, &done));
    ASSERT_TRUE(done);
    uint32_t size = 0;
    uint8_t fat = 0;
    MVBoolean present = 0;
    ASSERT_TRUE(MVGetDriveInfo(&size, &fat, &present));
    EXPECT_TRUE(present);
    EXPECT_NE(fat, 0);
    uint32_t freeBefore = 0;
    ASSERT_TRUE(MVGetFreeDisk(&freeBefore));

    auto root = ss("/"), lfn = ss("Test folder"), n83 = ss("TESTFO~1");
    ASSERT_TRUE(MVChangeDir(&root));
    ASSERT_TRUE(MVMDir(&lfn, &n83, &done));
    ASSERT_TRUE(done);
    ASSERT_TRUE(MVChangeDir(&n83));

    Bytes data = pattern(40000);
    ASSERT_TRUE(upload("Measured part.ngc", "MEASUR~1.NGC", data));
    uint32_t freeAfter = 0;
    ASSERT_TRUE(MVGetFreeDisk(&freeAfter));
    EXPECT_EQ(freeBefore - freeAfter, 40000u);

    // A folder that cannot be entered is reported, and the listing that follows
    // is still of the folder the board was in.
    auto missing = ss("NOSUCH");
    EXPECT_FALSE(MVChangeDir(&missing));
    auto entries = listing();
    ASSERT_EQ(entries.size(), 1u);
    const TDirEntry& e = entries[0];
    EXPECT_EQ(toStdString(e.fn83), "MEASUR~1.NGC");
    EXPECT_EQ(toStdString(e.lfn), "Measured part.ngc");
    EXPECT_EQ(e.fsize, 40000u);
    EXPECT_EQ(e.attr & 16, 0);
    EXPECT_EQ(e.fcrtDate, ((2025 - 1980) << 9) | (11 << 5) | 17);
    EXPECT_EQ(e.fcrtTime >> 5, (9 << 6) | 41); // hour and minute; seconds run on

    bool crcError = true;
    auto back = download("MEASUR~1.NGC", e.fsize, crcError);
    ASSERT_TRUE(back);
    EXPECT_FALSE(crcError);
    EXPECT_EQ(*back, data);

    // A sector whose CRC comes wrong is reported, and the reading stops there.
    board_->withCard([](SdCard& c) { c.faults().crcErrorSector = 40; });
    back = download("MEASUR~1.NGC", e.fsize, crcError);
    ASSERT_TRUE(back);
    EXPECT_TRUE(crcError);
    EXPECT_EQ(back->size(), 32u * 512);
    board_->withCard([](SdCard& c) { c.faults().crcErrorSector.reset(); });

    // Removing: the file, then the folder from its parent.
    auto file = ss("MEASUR~1.NGC");
    ASSERT_TRUE(MVRemove(&file, &done));
    EXPECT_TRUE(done);
    EXPECT_TRUE(listing().empty());
    auto up = ss("..");
    ASSERT_TRUE(MVChangeDir(&up));
    ASSERT_TRUE(MVRemove(&n83, &done));
    EXPECT_TRUE(done);
    EXPECT_TRUE(listing().empty());
    // A folder that is gone cannot be entered; the board stays where it was.
    EXPECT_FALSE(MVChangeDir(&n83));
    EXPECT_FALSE(fs::exists(root_ / "card" / "Test folder"));
}

TEST_F(SdEndToEnd, ACardProgramRunsAndTheBoardIsReprogrammedFromTheCard) {
    // A program of two moves, written block by block as the program writes it.
    Bytes spv(1024, 0);
    spv[0] = 'V', spv[1] = '0', spv[2] = '2';
    auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            spv[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    };
    size_t at = 512;
    for (auto [x, y] : {std::pair{400, 300}, std::pair{-200, 100}}) {
        spv[at] = CM_MOVE;
        put32(at + 1, x);
        put32(at + 5, y);
        put32(at + 21, 4000);
        at += 30;
    }
    spv[at] = 127;

    MVBoolean done = 0;
    auto sparvel = ss("Sparvel"), sparvel83 = ss("SPARVEL"), work = ss("Work"), work83 = ss("WORK");
    ASSERT_TRUE(MVMDir(&sparvel, &sparvel83, &done) && done);
    ASSERT_TRUE(MVChangeDir(&sparvel83));
    ASSERT_TRUE(MVMDir(&work, &work83, &done) && done);
    ASSERT_TRUE(MVChangeDir(&work83));
    ASSERT_TRUE(upload("Two moves.spv", "TWOMOV~1.SPV", spv));

    board_->startRunning(realClock(), 10);
    MVCInfo info{};
    auto name = ss("TWOMOV~1.SPV");
    ASSERT_TRUE(MVStartFromSD(&name, &info)) << info.ErrNo;
    ASSERT_TRUE(MVGetPosition(&info));
    EXPECT_EQ(info.MStatus, csExecuteSD);
    test_support::statusReaches(info, csIdle, 10000);
    EXPECT_EQ(info.MStatus, csIdle);
    EXPECT_EQ(info.Position.x, -200);
    EXPECT_EQ(info.Position.y, 100);

    // The firmware image in the card's Sparvel folder gives the new version.
    auto rootFolder = ss("/");
    ASSERT_TRUE(MVChangeDir(&rootFolder));
    ASSERT_TRUE(MVChangeDir(&sparvel83));
    ASSERT_TRUE(upload("SparvelFW0050.rom", "SPARVE~1.ROM", pattern(3000)));
    char v[4] = {};
    ASSERT_TRUE(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info));
    EXPECT_EQ(std::string(v, 4), "0048");
    ASSERT_TRUE(MVReprogramFirmware(&info));
    // Silent while it restarts, then the new version.
    EXPECT_FALSE(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info));
    const bool answered = test_support::eventually(
        [&] { return MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info) != 0; }, 10000);
    ASSERT_TRUE(answered);
    EXPECT_EQ(std::string(v, 4), "0050");
}

} // namespace
