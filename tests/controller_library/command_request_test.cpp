// Every command export writes exactly its request frame.

#include <cstring>
#include <functional>
#include <string>

#include "controller_library/record_codec.h"
#include "tests/controller_library/scripted_board.h"

using namespace morvane::testing;

namespace {

using Request = ScriptedBoardTest;

// Gives every axis entry a value that differs by axis (MaxSpeed 1000 to 6000, Backlash 0x0101 to
// 0x0606, AxisResolution 100.0 to 105.0) and sets negative and flag fields, so any misplaced field
// changes the encoded block.
TConfigData sampleConfig() {
    TConfigData c{};
    for (int i = 0; i < 6; ++i) {
        c.MaxSpeed[i] = 1000 * (i + 1);
        c.Backlash[i] = static_cast<uint16_t>(0x0101 * (i + 1));
        c.AxisResolution[i] = 100.0f + float(i);
    }
    c.HomeDir = 0x05;
    c.M3Bit = 255;
    c.THCMaxVel = -7;
    c.THCAccel = 9;
    return c;
}

sparvel::ShortString name(const std::string& s) {
    return sparvel::makeShortString(s);
}

} // namespace

// Each case calls one export through its lambda, and that call must write exactly one request,
// byte for byte equal to the frame built from frame, cat, le32 and le16. Arguments are chosen
// distinct, or with a sign or a byte order that would show, so a swapped, dropped or wrongly
// signed field changes the expected bytes.
TEST_F(Request, EveryExportWritesItsFrame) {
    struct Case {
        const char* name;
        std::function<MVBoolean()> call;
        Bytes expected;
    };
    // The status record starts filled, so the exports write into a record that already holds data
    // rather than one that is all zero.
    MVCInfo info = filledInfo();
    // The expected scan set-up frame is one axis byte, eleven little-endian 32-bit fields and a
    // closing 16-bit field; the fields left zero fix where CCount, ScanOrigZ and AccelOVR must
    // land.
    TScanConfig scan{};
    scan.scanAxis = 1;
    scan.ApproachVelocity = 0x01020304;
    scan.CCount = 40;
    scan.ScanOrigZ = -5;
    scan.AccelOVR = 0xBEEF;
    // Output targets for the read exports; only the request each one writes is checked here, not
    // what it stores.
    uint8_t u8a = 0, u8b = 0;
    char v[4] = {};
    TScanDataPoint points[40] = {};
    TConfigData config{};
    MVBoolean match = 0;
    // PART1.SPV has 9 characters, so the expected name field is padded to 12 with zeros plus a
    // terminator, 13 bytes in all; PROGRAM1.SPV fills the 12 and adds only the terminator.
    sparvel::ShortString nine = name("PART1.SPV");
    sparvel::ShortString twelve = name("PROGRAM1.SPV");

    // Floats go out as IEEE singles, low byte first: 1.5f is 0x3FC00000, giving 00 00 C0 3F. The
    // tool number 0x1234 goes out as 34 12. MVSetDAC, MVSetDACI, MVSetSpindleOverride and MVSetTHC
    // take the status record by reference, all other exports here by pointer.
    const std::vector<Case> cases = {
        {"move", [&] { return MVMoveXYZABC(1, -2, 3, 4, 5, 6, 1000, 500, 7, &info); },
         frame(CM_MOVE, cat({le32(1),
                             le32(-2),
                             le32(3),
                             le32(4),
                             le32(5),
                             le32(6),
                             le32(1000),
                             le32(500),
                             {7}}))},
        {"arc: the byte arguments go 9 then 8",
         [&] { return MVMoveArcCW(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, &info); },
         frame(CM_MOVE_ARCW, cat({le32(1),
                                  le32(2),
                                  le32(3),
                                  le32(4),
                                  le32(5),
                                  le32(6),
                                  le32(7),
                                  {9, 8},
                                  le32(10),
                                  le32(11)}))},
        {"backlash", [&] { return MVBacklashMove(1, 0, -3, 0, 0, 6, 700, &info); },
         frame(CM_MOVE_BACKLASH,
               cat({le32(1), le32(0), le32(-3), le32(0), le32(0), le32(6), le32(700)}))},
        {"jog", [&] { return MVJogAxis(2, 1500, -300, &info); },
         frame(CM_JOG_AXIS, cat({{2}, le32(1500), le32(-300)}))},
        {"home", [&] { return MVHomeAxis(0x07, 0x02, 4000, 4, 20, &info); },
         frame(CM_HOME, cat({{0x07, 0x02}, le32(4000), {4, 20}}))},
        {"probe", [&] { return MVProbe(10, 20, -30, 800, 1, &info); },
         frame(CM_PROBE, cat({le32(10), le32(20), le32(-30), le32(800), {1}}))},
        {"delay", [&] { return MVDelay(250, &info); }, frame(CM_DELAY, le32(250))},
        {"acceleration", [&] { return MVSetAcceleration(12345, &info); },
         frame(CM_SET_ACCEL, le32(12345))},
        {"set position", [&] { return MVSetPosition(1, 2, 3, -4, 5, 6, &info); },
         frame(CM_SET_POSITION, cat({le32(1), le32(2), le32(3), le32(-4), le32(5), le32(6)}))},
        {"origin as IEEE singles", [&] { return MVSetOrigin(1.5f, -2.0f, 0.25f, 0, 0, 0, &info); },
         frame(CM_SET_ORIGIN, cat({{0, 0, 0xC0, 0x3F},
                                   {0, 0, 0, 0xC0},
                                   {0, 0, 0x80, 0x3E},
                                   le32(0),
                                   le32(0),
                                   le32(0)}))},
        {"outputs", [&] { return MVSetOutputs(0x05, 0x0F, &info); },
         frame(CM_SET_OUTPUT, {0x05, 0x0F})},
        {"outputs now", [&] { return MVSetOutputsI(0x80, 0xC0, &info); },
         frame(CM_SET_OUTPUT_I, {0x80, 0xC0})},
        {"wait input", [&] { return MVWaitInput(0x01, 0x03, &info); },
         frame(CM_WAIT_INPUT, {0x01, 0x03})},
        {"tool", [&] { return MVSelectTool(0x1234, &info); }, frame(CM_SEL_TOOL, {0x34, 0x12})},
        {"feed override", [&] { return MVSetFeedOverride(120, &info); },
         frame(CM_SET_OVERRIDE, {120})},
        {"torch height control queued", [&] { return MVEnableTHC(1, &info); },
         frame(CM_ENABLE_THC, {1})},
        {"analog output", [&] { return MVSetDAC(200, info); }, frame(CM_SET_DAC, {200})},
        {"analog output now", [&] { return MVSetDACI(201, info); }, frame(CM_SET_DACI, {201})},
        {"spindle override", [&] { return MVSetSpindleOverride(90, info); },
         frame(CM_SET_SPINDLE_OVERRIDE, {90})},
        {"torch height control now", [&] { return MVSetTHC(0, info); }, frame(CM_THC_ENABLE, {0})},
        {"stop", [&] { return MVStop(&info); }, frame(CM_STOP)},
        {"reset", [&] { return MVReset(&info); }, frame(CM_RESET)},
        {"pause", [&] { return MVPause(&info); }, frame(CM_PAUSE)},
        {"restart", [&] { return MVRestart(&info); }, frame(CM_RESTART)},
        {"program pause", [&] { return MVPrgPause(&info); }, frame(CM_PRG_PAUSE)},
        {"start scan", [&] { return MVDo3DScan(&info); }, frame(CM_DO_3DSCAN)},
        {"scan set-up", [&] { return MVScanConfig(scan, &info); },
         frame(CM_SCAN_CONFIG, cat({{1},
                                    le32(0x01020304),
                                    le32(0),
                                    le32(0),
                                    le32(0),
                                    le32(0),
                                    le32(40),
                                    le32(0),
                                    le32(0),
                                    le32(0),
                                    le32(-5),
                                    le32(0),
                                    le16(0xBEEF)}))},
        {"card program, 9 characters: three zeros of padding and the terminator",
         [&] { return MVStartFromSD(&nine, &info); },
         frame(CM_START_FROM_SD, {'P', 'A', 'R', 'T', '1', '.', 'S', 'P', 'V', 0, 0, 0, 0})},
        {"card program, 12 characters", [&] { return MVStartFromSD(&twelve, &info); },
         frame(CM_START_FROM_SD, {'P', 'R', 'O', 'G', 'R', 'A', 'M', '1', '.', 'S', 'P', 'V', 0})},
        {"position", [&] { return MVGetPosition(&info); }, frame(CM_GETPOS)},
        {"inputs", [&] { return MVReadInputs(&info); }, frame(CM_READ_INPUT)},
        {"probe reading", [&] { return MVReadProbe(&info); }, frame(CM_READ_PROBE)},
        {"version", [&] { return MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info); },
         frame(CM_GET_VERSION)},
        {"spindle", [&] { return MVGetSpindleValues(&u8a, &u8b, &info); }, frame(CM_READ_SPINDLE)},
        {"scan data", [&] { return MVReadScanData(points, 40, &info); }, frame(CM_READ_SCAN_DATA)},
        {"configuration", [&] { return MVReadConfig(&config, &info); }, frame(CM_GET_CONFIG)},
        {"configuration match", [&] { return MVConfigMatch(&match, &info); },
         frame(CM_CONFIG_MATCH)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The write count is taken before the answer is queued and the call made, so exactly one
        // new write belongs to this call.
        size_t before = writeCount();
        // An accepted answer is queued before each call, so every export can complete its
        // exchange.
        board().answer(accepted());
        // The return value is ignored; this test checks only the request bytes.
        c.call();
        // ASSERT ends the whole test at the first export that writes nothing or more than one
        // request, because lastWrite would then compare the wrong frame.
        ASSERT_EQ(writeCount(), before + 1);
        EXPECT_EQ(lastWrite(), c.expected);
    }
}

// A name longer than 8.3 must fail with 0 and send nothing, while ErrNo is still reset to ER_NONE
// as for any command.
TEST_F(Request, CardProgramWithANameLongerThanEightThreeIsRefusedUnsent) {
    // Cut to 12 characters, "PROGRAM1.SPV2" would start PROGRAM1.SPV instead.
    for (const char* tooLong : {"PROGRAM1.SPV2", "PROGRAM123.SPV"}) {
        SCOPED_TRACE(tooLong);
        MVCInfo info = filledInfo();
        // A stale error is planted so the test can tell a reset ErrNo from one that was never
        // touched.
        info.ErrNo = ER_BUFFER_FULL; // left by an earlier call
        // The copy with only ErrNo cleared is the whole record expected afterwards: a refused name
        // may change nothing else.
        MVCInfo expected = info;
        expected.ErrNo = ER_NONE; // cleared first, as by every command
        sparvel::ShortString n = name(tooLong);
        // An accepted answer is queued so that a request sent by mistake would complete, leaving
        // the write count as the only sign that it went out.
        board().answer(accepted());
        const size_t before = writeCount();
        EXPECT_EQ(MVStartFromSD(&n, &info), 0);
        EXPECT_EQ(writeCount(), before);
        EXPECT_EQ(info.ErrNo, ER_NONE) << "the earlier call's error is still there";
        EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0) << "status record written";
    }
}

// The payload is the flash flag, the guard 0x5A 0xA5 and the 260-byte encoded block: 263 bytes, so
// the length field is 264 (type plus payload) and the frame is 263 + 5 = 268 bytes.
TEST_F(Request, StoreConfigCarriesTheFlashFlagTheGuardWordLittleEndianAndTheBlock) {
    MVCInfo info = filledInfo();
    TConfigData config = sampleConfig();
    Bytes block;
    morvane::ByteWriter w(block);
    morvane::encodeConfigData(config, w);
    ASSERT_EQ(block.size(), 260u);
    // Both flag values go through unchanged as the first payload byte.
    for (uint8_t flash : {0, 1}) {
        board().answer(accepted());
        EXPECT_EQ(MVStoreConfig(config, flash, &info), 1);
        EXPECT_EQ(lastWrite(), frame(CM_STORE_CONFIG, cat({{flash, 0x5A, 0xA5}, block})));
        EXPECT_EQ(lastWrite().size(), 268u); // length field 264
    }
}

// The firmware request carries the guard as A5 5A, the reverse of the 5A A5 order in the
// configuration store, and succeeds even though the silent board never answers.
TEST_F(Request, FirmwareRequestCarriesTheGuardHighByteFirstAndReturnsAtOnce) {
    MVCInfo info = filledInfo();
    board().silence();
    uint32_t before = clock_.tickCountMs();
    EXPECT_EQ(MVReprogramFirmware(&info), 1);
    EXPECT_EQ(info.ErrNo, 0);
    EXPECT_EQ(lastWrite(), frame(CM_REPROGRAM_FIRMWARE, {0xA5, 0x5A}));
    // No answer is awaited: not a millisecond of the answer time-out passed.
    EXPECT_EQ(clock_.tickCountMs(), before);

    // With this scripted reply the request is not acknowledged by the link, and the export returns
    // 0 with ER_USB_TIMEOUT.
    board().reply({{}, 3});
    EXPECT_EQ(MVReprogramFirmware(&info), 0);
    EXPECT_EQ(info.ErrNo, ER_USB_TIMEOUT);

    // Once the link is closed, the export fails with TC_USB_NOT_OPEN.
    MVCloseUSB();
    EXPECT_EQ(MVReprogramFirmware(&info), 0);
    EXPECT_EQ(info.ErrNo, TC_USB_NOT_OPEN);
}
