// The simulated board on a board folder, driven through the controller
// library's USB layer: the same bytes a real board would see.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"
#include "controller_library/record_codec.h"
#include "controller_library/usb_link.h"
#include "tests/support/simulated_board_rig.h"

using namespace sparvel;
using namespace sparvel::board;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using enum TControllerStatus;

namespace {

// Drives a simulated board end to end through the controller library's USB link, so every request
// and answer crosses the same framing a real board would see. SetUp clears the probe surface,
// plugs the board in under a serial and opens the library, so each test starts with one connected
// idle board whose buffer holds eight commands. call and must send one request and copy the answer
// out as a Reply. position decodes a position read, and runUntil alternates such reads with 50 ms
// steps of machine time. The tests check acknowledgements, buffer limits, state changes, probe and
// scan data and configuration storage as the library receives them.
struct Reply {
    uint8_t type = 0;
    Bytes payload;

    // Starts reading at byte offset of the payload, so a caller can jump straight to later fields,
    // as the probe test does with offset 8.
    morvane::ByteReader reader(size_t offset = 0) const {
        return morvane::ByteReader(std::span<const uint8_t>(payload).subspan(offset));
    }
    // The fields of an acknowledgement.
    uint16_t count() const { return reader().u16(); }
    // The state byte follows the two-byte command count, so an acknowledgement of one buffered
    // move reads 1, 0, state, override; at() throws std::out_of_range on shorter payloads such as
    // the empty Reply that must returns.
    TControllerStatus ackState() const { return TControllerStatus(payload.at(2)); }
};

// What a position read says.
struct Position {
    // One step counter per axis, in the order the position read sends them.
    std::array<int32_t, 6> steps{};
    // Commands still waiting in the board's buffer.
    uint16_t count = 0;
    TControllerStatus state = csIdle;
    // The pending event; a read takes it, so each event shows in one position read only.
    uint8_t event = 0;
};

class BoardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any probe surface, so only tests that set their own surface can get touches or
        // scan depths.
        board_.withMachine([](BoardMachine& m) { m.setSurface(nullptr); });
        // The serial given here is the one ConnectionThroughTheLibrary reads back.
        ASSERT_TRUE(rig_.plugIn("E2E0001"));
        // Exactly one board must be found before the library is opened.
        ASSERT_EQ(MVGetUSBController(), 1);
        ASSERT_TRUE(rig_.openLibrary());
    }

    // Returns nullopt when sending fails or no answer arrives, which keeps a missing answer apart
    // from an empty payload.
    std::optional<Reply> call(uint8_t code, const Bytes& payload = {}) {
        auto& link = morvane::link();
        link.beginRequest(code).payload().bytes(payload);
        if (!link.sendRequest() || !link.waitAnswer())
            return std::nullopt;
        auto p = link.answerPayload();
        // Copies the payload into the Reply, so it does not depend on the link's own buffer after
        // later requests.
        return Reply{link.answerType(), Bytes(p.begin(), p.end())};
    }
    // Records a failure without ending the test when no answer came and returns an empty Reply of
    // type 0, so the caller's own checks then fail too.
    Reply must(uint8_t code, const Bytes& payload = {}) {
        auto r = call(code, payload);
        EXPECT_TRUE(r) << "no answer to request " << int(code);
        return r.value_or(Reply{});
    }
    // Decodes the position payload: six 32-bit counters, a 16-bit buffer count, the state byte,
    // three skipped bytes, then the event byte.
    Position position() {
        Reply r = must(CM_GETPOS);
        Position p;
        auto in = r.reader();
        for (auto& s : p.steps)
            s = in.i32();
        p.count = in.u16();
        p.state = TControllerStatus(in.u8());
        // Skips override, outputs and inputs, which sit between the state and the event.
        in.skip(3);
        p.event = in.u8();
        return p;
    }
    // Advances machine time until a position read shows `state`.
    bool runUntil(TControllerStatus state, double limitMs = 120000) {
        // Checks before advancing, so an already reached state returns at once; the default limit
        // allows 2400 reads of 50 ms each, and every read also takes the pending event.
        for (double t = 0; t < limitMs; t += 50) {
            if (position().state == state)
                return true;
            board_.advance(50);
        }
        return false;
    }

    // Builds the 33-byte move payload: X, Y, Z targets, three further axes at zero, speed and end
    // speed as 32-bit values, then one zero byte.
    static Bytes move(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t endSpeed = 0) {
        Bytes b;
        morvane::ByteWriter w(b);
        for (int32_t v : {x, y, z, 0, 0, 0, speed, endSpeed})
            w.i32(v);
        w.u8(0);
        return b;
    }

    // A buffer of eight commands and version string "0049"; the third option is left empty.
    test_support::SimulatedBoardRig rig_{"e2e", BoardOptions{8, "0049", std::nullopt}};
    // Initialised from rig_, so it must stay declared after it.
    SimulatedBoard& board_ = *rig_.board;
};

TEST_F(BoardEndToEnd, ConnectionThroughTheLibrary) {
    ShortString serial;
    // MVUSBCheck fills in the serial of the connected board.
    EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
    EXPECT_EQ(toStdString(serial), "E2E0001");
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);
    Reply v = must(CM_GET_VERSION);
    EXPECT_EQ(v.type, SEND_VER);
    EXPECT_EQ(std::string(v.payload.begin(), v.payload.end()), "0049");
    // The board stays open for this link only.
    morvane::UsbLink other(
        [] {
            // A second link with its own driver over the board folder backend, independent of the
            // fixture's link.
            auto d = std::make_unique<usb::Driver>();
            d->addBackend(std::make_unique<usb::BoardFolderBackend>());
            return d;
        }(),
        realClock());
    // Opening fails because the fixture's link already holds the board.
    EXPECT_NE(other.open(), TC_OK);
}

TEST_F(BoardEndToEnd, MovesBufferFullAndResend) {
    // The board holds 8 commands: the ninth is refused until one completes.
    for (int i = 1; i <= 8; ++i) {
        // Each acknowledgement counts the new move too, so the counts run 1 to 8.
        Reply r = must(CM_MOVE, move(i * 1000, 0, 0, 5000));
        ASSERT_EQ(r.type, COMMAND_ACCEPTED) << i;
        EXPECT_EQ(r.count(), i);
        EXPECT_EQ(r.ackState(), csExecute);
    }
    Reply full = must(CM_MOVE, move(9000, 0, 0, 5000));
    EXPECT_EQ(full.type, BUFFER_FULL);
    // The full answer carries six 32-bit positions, 24 bytes, then five status bytes, so byte 24
    // is the state.
    EXPECT_EQ(full.payload.size(), 29u);
    EXPECT_EQ(TControllerStatus(full.payload[24]), csExecute);

    board_.advance(400); // the first move (1000 steps) is done
    Position p = position();
    // Seven remain once the first completes, which leaves room for the repeated ninth move to
    // become the eighth.
    EXPECT_EQ(p.count, 7);
    Reply resent = must(CM_MOVE, move(9000, 0, 0, 5000));
    EXPECT_EQ(resent.type, COMMAND_ACCEPTED);
    EXPECT_EQ(resent.count(), 8);

    ASSERT_TRUE(runUntil(csIdle));
    p = position();
    // The repeated move to 9000 was the last accepted, so X ends there.
    EXPECT_EQ(p.steps[0], 9000);
    EXPECT_EQ(p.count, 0);
    // A move to where the buffered moves already end is refused as a null move.
    EXPECT_EQ(must(CM_MOVE, move(9000, 0, 0, 5000)).type, NULL_MOVE);
}

TEST_F(BoardEndToEnd, PauseRestartStopAndReset) {
    // Out to 20000 and back keeps the board busy throughout the pause.
    must(CM_MOVE, move(20000, 0, 0, 5000));
    must(CM_MOVE, move(0, 0, 0, 5000));
    board_.advance(500);
    // The acknowledgement shows pausing at once; the axes still decelerate before the state reads
    // pause.
    Reply paused = must(CM_PAUSE);
    EXPECT_EQ(paused.type, COMMAND_ACCEPTED);
    EXPECT_EQ(paused.ackState(), csPausing);
    ASSERT_TRUE(runUntil(csPause));
    int32_t held = position().steps[0];
    // Two seconds paused must leave X exactly where it stopped.
    board_.advance(2000);
    EXPECT_EQ(position().steps[0], held);

    EXPECT_EQ(must(CM_RESTART).ackState(), csExecute);
    board_.advance(500);
    EXPECT_GT(position().steps[0], held);

    // Stop empties the buffer, so its acknowledgement reports a count of 0.
    Reply stopped = must(CM_STOP);
    EXPECT_EQ(stopped.ackState(), csStop);
    EXPECT_EQ(stopped.count(), 0);
    board_.advance(1000);
    EXPECT_EQ(position().state, csStop);
    // A stopped board refuses every move as buffer full until it is reset.
    EXPECT_EQ(must(CM_MOVE, move(1, 0, 0, 100)).type, BUFFER_FULL);
    EXPECT_EQ(must(CM_RESET).ackState(), csIdle);
    EXPECT_EQ(must(CM_MOVE, move(1, 0, 0, 100)).type, COMMAND_ACCEPTED);
}

TEST_F(BoardEndToEnd, JogHomeAndWaitInput) {
    // An axis byte followed by two 32-bit values; with axis 1 the Y counter falls.
    Bytes jog;
    morvane::ByteWriter w(jog);
    w.u8(1);
    w.i32(2000);
    w.i32(-100000);
    EXPECT_EQ(must(CM_JOG_AXIS, jog).ackState(), csJogging);
    board_.advance(1000);
    Position during = position();
    EXPECT_EQ(during.state, csJogging);
    // After 1 s of jogging Y is already past -1000 steps.
    EXPECT_LT(during.steps[1], -1000);
    jog.clear();
    w.u8(1);
    w.i32(2000);
    w.i32(0);
    // The same axis with the second value 0 ends the jog, and the board must be idle within 2 s.
    must(CM_JOG_AXIS, jog);
    ASSERT_TRUE(runUntil(csIdle, 2000));

    // Homing X upwards onto its switch at the factory upper limit.
    Bytes home;
    morvane::ByteWriter h(home);
    h.u8(0x01);
    h.u8(0x01);
    h.i32(10000);
    h.u8(10);
    h.u8(20);
    EXPECT_EQ(must(CM_HOME, home).ackState(), csHoming);
    ASSERT_TRUE(runUntil(csIdle));
    // Homing leaves X at the home position of the factory configuration.
    EXPECT_EQ(position().steps[0], factoryConfig().HomePosition[0]);

    // Waits for input value 0x02 under mask 0x02.
    EXPECT_EQ(must(CM_WAIT_INPUT, {0x02, 0x02}).ackState(), csWaitInput);
    board_.advance(100);
    EXPECT_EQ(position().state, csWaitInput);
    // Setting that input bit ends the wait, so the board must be idle within 200 ms.
    board_.withMachine([](BoardMachine& m) { m.setInputs(0x02); });
    ASSERT_TRUE(runUntil(csIdle, 200));
    Reply inputs = must(CM_READ_INPUT);
    EXPECT_EQ(inputs.type, SEND_INPUT);
    EXPECT_EQ(inputs.payload.at(0), 0x02);
}

TEST_F(BoardEndToEnd, ProbeTouchAndNoTouch) {
    // The expected readings put the surface at 100 steps per unit: a height of -10 reads as about
    // -1000 steps.
    board_.withMachine([](BoardMachine& m) { m.setSurface([](double, double) { return -10.0; }); });
    Bytes probe;
    morvane::ByteWriter w(probe);
    // X 0, Y 0, Z target -3000 and speed 1000; the target lies past the surface, so the probe
    // touches.
    for (int32_t v : {0, 0, -3000, 1000})
        w.i32(v);
    w.u8(0);
    EXPECT_EQ(must(CM_PROBE, probe).type, COMMAND_ACCEPTED);
    ASSERT_TRUE(runUntil(csIdle));
    Reply hit = must(CM_READ_PROBE);
    ASSERT_EQ(hit.payload.size(), 13u);
    // Skips eight bytes of the 13-byte probe reading to reach the Z value, followed by the touch
    // flag at byte 12.
    auto in = hit.reader(8);
    EXPECT_NEAR(in.i32(), -1000, 1);
    EXPECT_EQ(in.u8(), 1);

    must(CM_MOVE, move(0, 0, 0, 5000));
    // w still writes into probe, so clearing the vector lets the same writer build the second
    // request.
    probe.clear();
    for (int32_t v : {0, 0, -500, 1000})
        w.i32(v);
    w.u8(0);
    // This probe only reaches -500, short of the surface at about -1000, so it never touches.
    must(CM_PROBE, probe);
    ASSERT_TRUE(runUntil(csIdle));
    // A touch flag of 0 means no touch.
    EXPECT_EQ(must(CM_READ_PROBE).payload.at(12), 0);
}

TEST_F(BoardEndToEnd, ScanPointsArriveInBlocksWithTheirEvents) {
    // A surface at -2.0 reads as about -200 steps.
    board_.withMachine([](BoardMachine& m) { m.setSurface([](double, double) { return -2.0; }); });
    TScanConfig s{};
    s.ApproachVelocity = 5000;
    s.DetachVelocity = 10000;
    s.CStep = 50;
    s.RStep = 50;
    s.CCount = 20; // 10 points a row
    s.RCount = 5;  // 50 points: one block of 40 and one of 10
    s.ScanOrigZ = -1000;
    s.MaxZ = 0;
    Bytes setup;
    morvane::ByteWriter w(setup);
    morvane::encodeScanConfig(s, w);
    EXPECT_EQ(must(CM_SCAN_CONFIG, setup).type, COMMAND_ACCEPTED);
    EXPECT_EQ(must(CM_DO_3DSCAN).ackState(), csScanning);

    int points = 0;
    bool ended = false;
    // At most 4000 steps of 50 ms, 200 s of machine time.
    for (int i = 0; i < 4000 && !ended; ++i) {
        board_.advance(50);
        Position p = position();
        // Each data event announces one 480-byte block: 40 slots of three 32-bit values, X, Y and
        // Z; unused slots carry kEmptyScanSlot in X.
        if (p.event == EV_SCAN_DATA_AV) {
            Reply data = must(CM_READ_SCAN_DATA);
            ASSERT_EQ(data.payload.size(), 480u);
            auto in = data.reader();
            for (int k = 0; k < 40; ++k) {
                int32_t x = in.i32();
                in.i32();
                int32_t z = in.i32();
                if (x == kEmptyScanSlot)
                    continue;
                ++points;
                EXPECT_NEAR(z, -200, 2);
            }
        }
        ended = p.event == EV_END_SCAN;
    }
    EXPECT_TRUE(ended);
    // Fifty points across both blocks show that every block was read before the end event arrived.
    EXPECT_EQ(points, 50);
    EXPECT_EQ(position().state, csIdle);
}

TEST_F(BoardEndToEnd, ConfigurationStoreCompareAndMatch) {
    TConfigData config = factoryConfig();
    config.MaxSpeed[0] = 2222;
    auto store = [&](uint8_t flash) {
        // The payload is the flash flag byte, then the guard word, then the encoded configuration.
        Bytes p{flash};
        morvane::ByteWriter w(p);
        w.u16(kConfigGuardWord);
        morvane::encodeConfigData(config, w);
        return must(CM_STORE_CONFIG, p);
    };
    EXPECT_EQ(store(0).type, COMMAND_ACCEPTED);
    Reply read = must(CM_GET_CONFIG);
    EXPECT_EQ(read.type, SEND_CONFIG);
    // The configuration reads back as a 260-byte payload.
    ASSERT_EQ(read.payload.size(), 260u);
    auto in = read.reader();
    EXPECT_TRUE(sameBytes(morvane::decodeConfigData(in), config));
    // A store with flag 0 does not make the match check succeed; only after the store with flag 1
    // is it accepted.
    EXPECT_NE(must(CM_CONFIG_MATCH).type, COMMAND_ACCEPTED);
    EXPECT_EQ(store(1).type, COMMAND_ACCEPTED);
    EXPECT_EQ(must(CM_CONFIG_MATCH).type, COMMAND_ACCEPTED);
}

} // namespace
