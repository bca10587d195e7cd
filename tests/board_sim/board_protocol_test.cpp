// The board's end of the link, byte for byte.

#include <gtest/gtest.h>

#include <cstring>

#include "board_sim/board_protocol.h"
#include "controller_library/byte_order.h"
#include "controller_library/link_frame.h"
#include "controller_library/record_codec.h"
#include "tests/board_sim/board_test_support.h"

using namespace sparvel::board;
using namespace sparvel::board::testing;
using Bytes = std::vector<uint8_t>;

namespace {

// Checks the board's protocol layer byte for byte: Link ties a machine from bareMachine and an
// empty card slot to a BoardProtocol, and request frames a code and payload with the controller
// library's buildFrame and passes it to receive. Expected answers are built the same way with
// frame, from 32-bit fields made by le32 and joined by cat, so each test compares whole answer
// frames. The tests cover acknowledgement and reading layouts, how each request reaches the
// machine, requests that get no answer, frames split or joined with noise between them,
// configuration storage and scan readings.
struct Link {
    BoardMachine machine = bareMachine();
    SdCard card{}; // no card in the slot
    // Declared after machine and card, so both already exist when the protocol is built from them.
    BoardProtocol protocol{machine, card};

    // Sends one request frame; returns the answer frame's bytes.
    Bytes request(uint8_t code, const Bytes& payload = {}) {
        // An empty result means the board gave no answer.
        Bytes frame = morvane::buildFrame(code, payload);
        return protocol.receive(frame);
    }
};

// Expected answers use the same framing as requests.
Bytes frame(uint8_t type, const Bytes& payload) {
    return morvane::buildFrame(type, payload);
}

// The four bytes of a 32-bit value as the library's writer lays them out.
Bytes le32(int32_t v) {
    Bytes b;
    morvane::ByteWriter(b).i32(v);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The 33-byte move layout: X target, five zero axes, speed, end speed 0, and a final zero byte.
Bytes movePayload(int32_t x, int32_t speed = 5000) {
    return cat({le32(x), le32(0), le32(0), le32(0), le32(0), le32(0), le32(speed), le32(0), {0}});
}

} // namespace

TEST(BoardProtocol, AcknowledgementsOfAQueuedMove) {
    BoardOptions options;
    options.bufferCapacity = 1;
    // Aggregate initialisation replaces the default machine with one whose buffer holds one
    // command.
    Link link{bareMachine(options)};
    // Accepted: buffer count 1, EXECUTING, override 100.
    EXPECT_EQ(link.request(CM_MOVE, movePayload(1000)), frame(COMMAND_ACCEPTED, {1, 0, 1, 100}));
    // Full: six positions, state, override, outputs, inputs, torch flag.
    link.machine.setInputs(0x21);
    link.machine.setOutputsNow(0x40, 0xFF);
    Bytes full =
        cat({le32(0), le32(0), le32(0), le32(0), le32(0), le32(0), {1, 100, 0x40, 0x21, 0}});
    EXPECT_EQ(link.request(CM_MOVE, movePayload(2000)), frame(BUFFER_FULL, full));
    runUntilIdle(link.machine);
    // After running to idle at 1000, a move to 1000 is null and answered with an empty payload.
    EXPECT_EQ(link.request(CM_MOVE, movePayload(1000)), frame(NULL_MOVE, {}));
}

TEST(BoardProtocol, PositionReadingLayout) {
    Link link;
    // Sets the counters, then moves only X to 500; the other axes keep their set values, including
    // 70000 on the sixth.
    link.machine.queue(SetPositionCommand{{1, -2, 3, 4, 5, 70000}});
    MoveCommand move = moveTo(500, -2, 3, 5000);
    move.target = {500, -2, 3, 4, 5, 70000};
    link.machine.queue(move);
    link.machine.setInputs(0x81);
    link.machine.setOutputsNow(0x02, 0xFF);
    link.machine.setAnalogOutputNow(77);
    link.machine.setTorchHeightControl(true);
    link.machine.setFeedOverride(120);
    link.machine.pushEvent(EV_ZERO_Y);
    runUntilIdle(link.machine);
    // The delay leaves one command in the buffer and the waiting state that the reading reports.
    link.machine.queue(DelayCommand{1000});

    // Six positions, count 1, the state, override 120, outputs 0x02, inputs 0x81 and the event at
    // payload byte 30, then two more bytes and the torch flag last, 34 bytes in all.
    Bytes expected = cat({le32(500),
                          le32(-2),
                          le32(3),
                          le32(4),
                          le32(5),
                          le32(70000),
                          {1, 0, 5, 120, 0x02, 0x81, EV_ZERO_Y, 0x01, 77, 1}});
    ASSERT_EQ(expected.size(), 34u);
    EXPECT_EQ(link.request(CM_GETPOS), frame(GET_POSITION, expected));
    // The event was taken by that read.
    Bytes again = link.request(CM_GETPOS);
    // Answer frames carry four bytes before the payload, so the event at payload byte 30 sits at
    // frame byte 34.
    EXPECT_EQ(again[4 + 30], EV_NO_EVENT);
}

TEST(BoardProtocol, ReadingsOfInputsProbeSpindleAndVersion) {
    BoardOptions options;
    options.version = "0051";
    Link link{bareMachine(options)};
    link.machine.setInputs(0x0F);
    link.machine.setControlInputsActive(kCtrlEStop);
    link.machine.setHomeInputsActive(kHomeBit[2]);
    link.machine.setAnalogInput(0, 0x0102);
    link.machine.setAnalogInput(3, 0xFFFF);
    // Inputs, control inputs and home inputs come first, then four analog channels of two bytes
    // each, low byte first (0x0102 as 0x02, 0x01), then one final byte.
    EXPECT_EQ(link.request(CM_READ_INPUT),
              frame(SEND_INPUT, {0x0F, 0x40, 0x10, 0x02, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0}));
    // Before any probe has run the reading is 13 zero bytes.
    EXPECT_EQ(link.request(CM_READ_PROBE), frame(SEND_PROBE, Bytes(13, 0)));
    link.request(CM_SET_DACI, {200});
    link.request(CM_SET_SPINDLE_OVERRIDE, {90});
    // The spindle reading holds the value sent with CM_SET_DACI and then the spindle override.
    EXPECT_EQ(link.request(CM_READ_SPINDLE), frame(SEND_SPINDLE, {200, 90}));
    // The version goes out as its four characters.
    EXPECT_EQ(link.request(CM_GET_VERSION), frame(SEND_VER, {'0', '0', '5', '1'}));
}

TEST(BoardProtocol, RequestPayloadsReachTheMachine) {
    struct Case {
        const char* name;
        uint8_t code;
        Bytes payload;
        std::function<bool(BoardMachine&)> check;
    };
    // Output requests are a value then a mask, so 0x81 under mask 0x80 sets only 0x80; multi-byte
    // fields are low byte first, so 0x34, 0x12 selects tool 0x1234.
    const Case cases[] = {
        {"outputs",
         CM_SET_OUTPUT,
         {0x05, 0x0F},
         [](BoardMachine& m) { return m.status().outputs == 0x05; }},
        {"outputs now",
         CM_SET_OUTPUT_I,
         {0x81, 0x80},
         [](BoardMachine& m) { return m.status().outputs == 0x80; }},
        {"analog output", CM_SET_DAC, {33}, [](BoardMachine& m) { return m.analogOutput() == 33; }},
        {"tool", CM_SEL_TOOL, {0x34, 0x12}, [](BoardMachine& m) { return m.tool() == 0x1234; }},
        {"torch queued",
         CM_ENABLE_THC,
         {1},
         [](BoardMachine& m) { return m.torchHeightControl(); }},
        {"torch now", CM_THC_ENABLE, {1}, [](BoardMachine& m) { return m.torchHeightControl(); }},
        {"override",
         CM_SET_OVERRIDE,
         {150},
         [](BoardMachine& m) { return m.status().override == 150; }},
        {"origin", CM_SET_ORIGIN, cat({Bytes{0, 0, 0xC0, 0x3F}, Bytes(20, 0)}),
         [](BoardMachine& m) { return m.origin()[0] == 1.5f; }},
        {"set position", CM_SET_POSITION,
         cat({le32(7), le32(8), le32(9), le32(0), le32(0), le32(-1)}),
         [](BoardMachine& m) {
             return m.status().position[1] == 8 && m.status().position[5] == -1;
         }},
        {"delay", CM_DELAY, le32(50), [](BoardMachine& m) { return m.state() == csWaitTime; }},
        {"wait input",
         CM_WAIT_INPUT,
         {1, 1},
         [](BoardMachine& m) { return m.state() == csWaitInput; }},
        {"programme pause", CM_PRG_PAUSE, {}, [](BoardMachine& m) { return m.state() == csPause; }},
        {"pause", CM_PAUSE, {}, [](BoardMachine& m) { return m.state() == csPause; }},
        {"stop", CM_STOP, {}, [](BoardMachine& m) { return m.state() == csStop; }},
        {"jog", CM_JOG_AXIS, cat({{2}, le32(1000), le32(-500)}),
         [](BoardMachine& m) { return m.state() == csJogging; }},
        {"home", CM_HOME, cat({{0x01, 0x01}, le32(1000), {4, 10}}),
         [](BoardMachine& m) { return m.state() == csHoming; }},
        {"probe", CM_PROBE, cat({le32(0), le32(0), le32(-100), le32(100), {0}}),
         [](BoardMachine& m) { return m.state() == csExecute; }},
        {"backlash", CM_MOVE_BACKLASH,
         cat({le32(5), le32(0), le32(0), le32(0), le32(0), le32(0), le32(100)}),
         [](BoardMachine& m) { return m.state() == csExecute && m.status().position[0] == 0; }},
        {"arc as its end point", CM_MOVE_ARCW,
         cat({le32(300),
              le32(400),
              le32(0),
              le32(0),
              le32(0),
              le32(1000),
              le32(0),
              {0, 0},
              le32(0),
              le32(0)}),
         [](BoardMachine& m) {
             // Runs the arc to its end inside the check so the final counters can be compared.
             runUntilIdle(m);
             return m.status().position[0] == 300 && m.status().position[1] == 400;
         }},
        {"acceleration", CM_SET_ACCEL, le32(100),
         [](BoardMachine& m) { return m.state() == csIdle; }},
    };
    // Each case gets a fresh Link, so no machine state carries from one case to the next.
    for (const Case& c : cases) {
        Link link;
        Bytes answer = link.request(c.code, c.payload);
        ASSERT_FALSE(answer.empty()) << c.name;
        // Byte 1 of an answer frame is its type.
        EXPECT_EQ(answer[1], COMMAND_ACCEPTED) << c.name;
        EXPECT_TRUE(c.check(link.machine)) << c.name;
    }
}

TEST(BoardProtocol, UnknownAndMalformedRequestsGetNoAnswer) {
    Link link;
    // Codes 7 and 13 get no answer.
    EXPECT_TRUE(link.request(7).empty());
    EXPECT_TRUE(link.request(13).empty());
    // Three bytes are too short for a move payload.
    EXPECT_TRUE(link.request(CM_MOVE, {1, 2, 3}).empty());
    // A position read takes no payload, so a single extra byte gets no answer.
    EXPECT_TRUE(link.request(CM_GETPOS, {0}).empty());
    // All four are counted as ignored, and none reaches the buffer.
    EXPECT_EQ(link.protocol.ignoredRequests(), 4u);
    EXPECT_EQ(link.machine.commandsInBuffer(), 0u);
    // The link still works afterwards.
    EXPECT_FALSE(link.request(CM_GETPOS).empty());
}

TEST(BoardProtocol, SplitAndJoinedFramesAndNoiseBetween) {
    Link link;
    // Stray bytes before and between two request frames.
    Bytes two = cat({{0x55}, frame(CM_GET_VERSION, {}), {0x00, 0x03}, frame(CM_READ_SPINDLE, {})});
    Bytes answers;
    // Fed one byte at a time, the protocol keeps partial frames across calls and answers each
    // frame once it is complete.
    for (uint8_t b : two) {
        Bytes out = link.protocol.receive(Bytes{b});
        answers.insert(answers.end(), out.begin(), out.end());
    }
    EXPECT_EQ(answers, cat({frame(SEND_VER, {'0', '0', '4', '9'}), frame(SEND_SPINDLE, {0, 100})}));
    // The same bytes in one call give the same two answers.
    EXPECT_EQ(link.protocol.receive(two), answers);
}

TEST(BoardProtocol, ConfigurationStoreReadBackAndMatch) {
    Link link;
    TConfigData config = factoryConfig();
    config.MaxSpeed[3] = 4321;
    config.Backlash[5] = 0xBEEF;
    config.THCMaxVel = -7;
    auto storeRequest = [&](uint8_t flash, uint16_t guard) {
        Bytes p{flash};
        morvane::ByteWriter w(p);
        w.u16(guard);
        morvane::encodeConfigData(config, w);
        return link.request(CM_STORE_CONFIG, p);
    };
    Bytes activeFactory;
    {
        morvane::ByteWriter w(activeFactory);
        morvane::encodeConfigData(factoryConfig(), w);
    }
    // A wrong guard word leaves everything as it was.
    EXPECT_EQ(storeRequest(1, kConfigGuardWord ^ 0xFFFF), frame(SEND_CONFIG, activeFactory));
    EXPECT_EQ(link.request(CM_GET_CONFIG), frame(SEND_CONFIG, activeFactory));

    EXPECT_EQ(storeRequest(0, kConfigGuardWord)[1], COMMAND_ACCEPTED);
    Bytes read = link.request(CM_GET_CONFIG);
    // 265 bytes: four ahead of the 260-byte payload and one after it.
    ASSERT_EQ(read.size(), 265u);
    morvane::ByteReader in(std::span<const uint8_t>(read).subspan(4, 260));
    EXPECT_TRUE(sameBytes(morvane::decodeConfigData(in), config));
    // Stored with flag 0 only, the match check answers BUFFER_FULL.
    EXPECT_EQ(link.request(CM_CONFIG_MATCH)[1], BUFFER_FULL);

    EXPECT_EQ(storeRequest(1, kConfigGuardWord)[1], COMMAND_ACCEPTED);
    EXPECT_EQ(link.request(CM_CONFIG_MATCH)[1], COMMAND_ACCEPTED);
}

TEST(BoardProtocol, ScanSetupStartAndReadingsOfForty) {
    Link link;
    link.machine.setSurface([](double, double) { return -1.0; });
    TScanConfig s{};
    s.ApproachVelocity = 5000;
    s.DetachVelocity = 5000;
    s.CStep = 10;
    s.RStep = 10;
    // Four columns at step 10 in one row give two points 20 steps apart, as the readings below
    // confirm.
    s.CCount = 4;
    s.RCount = 1;
    s.ScanOrigZ = -500;
    Bytes p;
    morvane::ByteWriter w(p);
    morvane::encodeScanConfig(s, w);
    EXPECT_EQ(link.request(CM_SCAN_CONFIG, p)[1], COMMAND_ACCEPTED);
    Bytes started = link.request(CM_DO_3DSCAN);
    // The acknowledgement carries count 0, the scanning state and override 100.
    EXPECT_EQ(started, frame(COMMAND_ACCEPTED, {0, 0, uint8_t(csScanning), 100}));
    runUntil(link.machine, [&] { return link.machine.state() != csScanning; });

    Bytes pos = link.request(CM_GETPOS);
    // The first read after the scan shows the data event; the end event comes on the next read.
    EXPECT_EQ(pos[4 + 30], EV_SCAN_DATA_AV);
    Bytes data = link.request(CM_READ_SCAN_DATA);
    ASSERT_EQ(data.size(), 485u);
    morvane::ByteReader r(std::span<const uint8_t>(data).subspan(4, 480));
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.i32(), 0);
    // A surface at -1.0 reads as about -100 steps.
    EXPECT_NEAR(r.i32(), -100, 2);
    EXPECT_EQ(r.i32(), 20); // the second point, two columns on
    // Skips the second point's Y and Z, so the next value is the third slot's X, which is empty.
    r.skip(8);
    EXPECT_EQ(r.i32(), kEmptyScanSlot);
    EXPECT_EQ(link.request(CM_GETPOS)[4 + 30], EV_END_SCAN);
}
