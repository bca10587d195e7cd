// How the command exports turn the board's answer (or its absence) into their
// result and the caller's status record.

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "controller_library/record_codec.h"
#include "tests/controller_library/scripted_board.h"

using namespace morvane::testing;
using enum TControllerStatus;

namespace {

using Answers = ScriptedBoardTest;

Bytes bufferFullPayload() {
    // Six little-endian 32-bit positions (1, -2, 3, 4, 5, 6) are followed by five bytes. The
    // buffer-full case reads those bytes as state csExecute, override 80, outputs 0x03, inputs
    // 0x0C and torch height flag 1.
    return cat({le32(1), le32(-2), le32(3), le32(4), le32(5), le32(6), {1, 80, 0x03, 0x0C, 1}});
}

bool sameRecord(const MVCInfo& a, const MVCInfo& b) {
    // The whole record is compared byte by byte, so a change to any field shows.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(Answers, AcknowledgementRules) {
    struct Case {
        const char* name;
        std::optional<Bytes> answer; // none: silence
        std::optional<uint32_t> acceptBytes;
        MVBoolean result;
        int32_t errNo;
        std::function<void(const MVCInfo&)> check;
    };
    const MVCInfo untouched = filledInfo();
    const Bytes full = bufferFullPayload();
    // cutFull is the buffer-full payload without its last byte.
    const Bytes cutFull(full.begin(), full.end() - 1);
    auto positionUntouched = [&](const MVCInfo& i) {
        EXPECT_EQ(i.Position.x, untouched.Position.x);
        EXPECT_EQ(i.CMDInBuffer, untouched.CMDInBuffer);
    };
    // In the first case the payload 5, 0, 1, 0x64 gives CMDInBuffer 5, state csExecute and OvrVal
    // 100.
    const std::vector<Case> cases = {
        {"accepted: count, state and override",
         frame(COMMAND_ACCEPTED, {0x05, 0x00, 0x01, 0x64}),
         {},
         1,
         ER_NONE,
         [&](const MVCInfo& i) {
             EXPECT_EQ(i.CMDInBuffer, 5);
             EXPECT_EQ(i.MStatus, csExecute);
             EXPECT_EQ(i.OvrVal, 100);
             EXPECT_EQ(i.Position.x, untouched.Position.x);
             EXPECT_EQ(i.outbits, untouched.outbits);
         }},
        {"buffer full: fresh positions and state",
         frame(BUFFER_FULL, bufferFullPayload()),
         {},
         0,
         ER_BUFFER_FULL,
         [&](const MVCInfo& i) {
             EXPECT_EQ(i.Position.x, 1);
             EXPECT_EQ(i.Position.y, -2);
             EXPECT_EQ(i.Position.c, 6);
             EXPECT_EQ(i.MStatus, csExecute);
             EXPECT_EQ(i.OvrVal, 80);
             EXPECT_EQ(i.outbits, 0x03);
             EXPECT_EQ(i.inbits, 0x0C);
             EXPECT_EQ(i.THCEnabled, 1);
             EXPECT_EQ(i.CMDInBuffer, untouched.CMDInBuffer);
         }},
        {"null move", frame(NULL_MOVE), {}, 0, ER_NULL_MOVE, positionUntouched},
        {"an answer of another type", positionAnswer(7, 0), {}, 0, ER_ANSWER, positionUntouched},
        {"an acceptance of the wrong length is not taken",
         frame(COMMAND_ACCEPTED, {0x05, 0x00, 0x01}),
         {},
         0,
         ER_ANSWER,
         positionUntouched},
        {"a cut buffer-full answer is not taken",
         frame(BUFFER_FULL, cutFull),
         {},
         0,
         ER_ANSWER,
         positionUntouched},
        {"no answer within the time-out", std::nullopt, {}, 0, TC_TIMEOUT, positionUntouched},
        {"request not written whole", std::nullopt, 10u, 0, ER_USB_TIMEOUT, positionUntouched},
    };
    // Each case scripts one reply: an answer chunk if there is one, and acceptBytes to limit how
    // many request bytes the device takes. Taking only 10 gives ER_USB_TIMEOUT, while plain
    // silence gives TC_TIMEOUT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sparvel::usb::ScriptedDevice::Reply reply;
        if (c.answer)
            reply.chunks.push_back({1, *c.answer});
        reply.acceptBytes = c.acceptBytes;
        board().reply(reply);
        MVCInfo info = filledInfo();
        EXPECT_EQ(MVMoveXYZABC(100, 0, 0, 0, 0, 0, 1000, 0, 0, &info), c.result);
        EXPECT_EQ(info.ErrNo, c.errNo);
        c.check(info);
    }
}

TEST_F(Answers, EveryAcknowledgedExportFollowsTheRules) {
    sparvel::ShortString prog = sparvel::makeShortString("A.SPV");
    MVCInfo info{};
    const std::vector<std::pair<const char*, std::function<MVBoolean()>>> exports = {
        {"move", [&] { return MVMoveXYZABC(1, 2, 3, 0, 0, 0, 10, 0, 0, &info); }},
        {"arc", [&] { return MVMoveArcCW(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, &info); }},
        {"backlash", [&] { return MVBacklashMove(1, 0, 0, 0, 0, 0, 10, &info); }},
        {"jog", [&] { return MVJogAxis(0, 10, 10, &info); }},
        {"home", [&] { return MVHomeAxis(1, 0, 10, 1, 1, &info); }},
        {"probe", [&] { return MVProbe(0, 0, -10, 10, 0, &info); }},
        {"delay", [&] { return MVDelay(10, &info); }},
        {"acceleration", [&] { return MVSetAcceleration(10, &info); }},
        {"set position", [&] { return MVSetPosition(0, 0, 0, 0, 0, 0, &info); }},
        {"origin", [&] { return MVSetOrigin(0, 0, 0, 0, 0, 0, &info); }},
        {"outputs", [&] { return MVSetOutputs(1, 1, &info); }},
        {"outputs now", [&] { return MVSetOutputsI(1, 1, &info); }},
        {"wait input", [&] { return MVWaitInput(1, 1, &info); }},
        {"tool", [&] { return MVSelectTool(3, &info); }},
        {"override", [&] { return MVSetFeedOverride(100, &info); }},
        {"thc", [&] { return MVEnableTHC(1, &info); }},
        {"stop", [&] { return MVStop(&info); }},
        {"reset", [&] { return MVReset(&info); }},
        {"pause", [&] { return MVPause(&info); }},
        {"restart", [&] { return MVRestart(&info); }},
        {"program pause", [&] { return MVPrgPause(&info); }},
        {"scan", [&] { return MVDo3DScan(&info); }},
        {"scan set-up", [&] { return MVScanConfig(TScanConfig{}, &info); }},
        {"store", [&] { return MVStoreConfig(TConfigData{}, 0, &info); }},
        {"card program", [&] { return MVStartFromSD(&prog, &info); }},
    };
    for (const auto& [name, call] : exports) {
        SCOPED_TRACE(name);
        // The accepted answer carries a count of 3, which each export must copy into CMDInBuffer.
        board().answer(accepted(3, 1, 90));
        info = filledInfo();
        EXPECT_EQ(call(), 1);
        EXPECT_EQ(info.ErrNo, ER_NONE);
        EXPECT_EQ(info.CMDInBuffer, 3);

        board().answer(frame(BUFFER_FULL, bufferFullPayload()));
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(info.ErrNo, ER_BUFFER_FULL);

        board().silence();
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(info.ErrNo, TC_TIMEOUT);
    }
    // Without a link nothing is sent; only the torch height export keeps the
    // caller's previous error.
    MVCloseUSB();
    for (const auto& [name, call] : exports) {
        SCOPED_TRACE(name);
        info = filledInfo();
        // Comparing writeCount before and after shows that no write was even attempted without a
        // link.
        size_t before = writeCount();
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(writeCount(), before);
        EXPECT_EQ(info.ErrNo, std::string(name) == "thc" ? filledInfo().ErrNo : TC_USB_NOT_OPEN);
    }
}

// The record is passed by value, so each outcome is visible only through the result. The cases are
// accepted, buffer full, null move, silence, and a reply whose device takes just 2 request bytes.
TEST_F(Answers, ByValueExportsReportEveryCommandNotTakenAsFalse) {
    const std::vector<std::pair<const char*, std::function<MVBoolean(const MVCInfo&)>>> exports = {
        {"analog output", [](const MVCInfo& i) { return MVSetDAC(10, i); }},
        {"analog output now", [](const MVCInfo& i) { return MVSetDACI(10, i); }},
        {"spindle override", [](const MVCInfo& i) { return MVSetSpindleOverride(10, i); }},
        {"thc now", [](const MVCInfo& i) { return MVSetTHC(1, i); }},
    };
    for (const auto& [name, call] : exports) {
        SCOPED_TRACE(name);
        MVCInfo info = filledInfo();
        board().answer(accepted());
        EXPECT_EQ(call(info), 1);
        board().answer(frame(BUFFER_FULL, bufferFullPayload()));
        EXPECT_EQ(call(info), 0);
        board().answer(frame(NULL_MOVE));
        EXPECT_EQ(call(info), 0);
        board().silence();
        EXPECT_EQ(call(info), 0);
        board().reply({{}, 2});
        EXPECT_EQ(call(info), 0);
        // The caller's record is a copy: it never changes.
        EXPECT_TRUE(sameRecord(info, filledInfo()));
    }
    MVCloseUSB();
    for (const auto& [name, call] : exports) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(filledInfo()), 0);
    }
}

TEST_F(Answers, PositionReading) {
    MVCInfo info = filledInfo();
    // The helper's position answer gives x -100 and c -95. Fields the answer does not carry keep
    // their filledInfo values.
    board().answer(positionAnswer(-100, 1, 12));
    ASSERT_EQ(MVGetPosition(&info), 1);
    EXPECT_EQ(info.ErrNo, ER_NONE);
    EXPECT_EQ(info.Position.x, -100);
    EXPECT_EQ(info.Position.c, -95);
    EXPECT_EQ(info.CMDInBuffer, 12);
    EXPECT_EQ(info.MStatus, csExecute);
    EXPECT_EQ(info.OvrVal, 90);
    EXPECT_EQ(info.outbits, 0x0F);
    EXPECT_EQ(info.inbits, 0xF0);
    EXPECT_EQ(info.Event, EV_START);
    EXPECT_EQ(info.Directions, 0x05);
    EXPECT_EQ(info.DACValue, 128);
    EXPECT_EQ(info.THCEnabled, 1);
    // Not carried by the position answer.
    EXPECT_EQ(info.homebits, filledInfo().homebits);
    EXPECT_EQ(info.ProbeValid, filledInfo().ProbeValid);
}

TEST_F(Answers, OtherReadings) {
    MVCInfo info = filledInfo();
    board().answer(frame(
        SEND_INPUT, cat({{0x11, 0x22, 0x33}, le16(1), le16(1023), le16(0x8000), le16(4), {1}})));
    ASSERT_EQ(MVReadInputs(&info), 1);
    EXPECT_EQ(info.inbits, 0x11);
    EXPECT_EQ(info.homebits, 0x22);
    EXPECT_EQ(info.ctrlbits, 0x33);
    EXPECT_EQ(info.ADReg0, 1);
    EXPECT_EQ(info.ADReg1, 1023);
    EXPECT_EQ(info.ADReg2, 0x8000);
    EXPECT_EQ(info.ADReg3, 4);
    EXPECT_EQ(info.THCEnabled, 1);

    // Only a validity byte of exactly 1 gives ProbeValid 1; 0 and 2 both give 0. The payload is 4
    // + 4 + 4 + 1 = 13 bytes.
    for (auto [validByte, valid] : {std::pair<uint8_t, uint8_t>{1, 1}, {0, 0}, {2, 0}}) {
        board().answer(frame(SEND_PROBE, cat({le32(5), le32(-6), le32(7), {validByte}})));
        ASSERT_EQ(MVReadProbe(&info), 1);
        EXPECT_EQ(info.ProbePosition.x, 5);
        EXPECT_EQ(info.ProbePosition.y, -6);
        EXPECT_EQ(info.ProbePosition.z, 7);
        EXPECT_EQ(info.ProbeValid, valid);
    }

    char v[4] = {'x', 'x', 'x', 'x'};
    board().answer(frame(SEND_VER, {'0', '0', '4', '9'}));
    ASSERT_EQ(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info), 1);
    EXPECT_EQ(std::string(v, 4), "0049");

    uint8_t dac = 0, ovr = 0;
    board().answer(frame(SEND_SPINDLE, {200, 110}));
    ASSERT_EQ(MVGetSpindleValues(&dac, &ovr, &info), 1);
    EXPECT_EQ(dac, 200);
    EXPECT_EQ(ovr, 110);
}

TEST_F(Answers, ScanDataIsBoundedByTheCallersArray) {
    Bytes payload;
    // 40 points of three 32-bit values make 480 bytes, the scan length in the readings table.
    for (int i = 0; i < 40; ++i)
        payload = cat({payload, le32(i), le32(100 + i), le32(-i)});
    MVCInfo info = filledInfo();

    std::array<TScanDataPoint, 40> all{};
    board().answer(frame(SEND_SCAN_DATA, payload));
    ASSERT_EQ(MVReadScanData(all.data(), 40, &info), 1);
    EXPECT_EQ(all[0].y, 100);
    EXPECT_EQ(all[39].x, 39);
    EXPECT_EQ(all[39].z, -39);

    // A caller holding fewer points gets that many; the element beyond stays.
    std::array<TScanDataPoint, 11> some{};
    some[10] = {77, 77, 77};
    board().answer(frame(SEND_SCAN_DATA, payload));
    // With a count of 10 only some[0] to some[9] are written, so the marker in some[10] survives.
    ASSERT_EQ(MVReadScanData(some.data(), 10, &info), 1);
    EXPECT_EQ(some[9].x, 9);
    EXPECT_EQ(some[10].x, 77);

    board().answer(frame(SEND_SCAN_DATA, payload));
    // A null array with count 40 still returns 1.
    EXPECT_EQ(MVReadScanData(nullptr, 40, &info), 1);
}

// A reading takes nothing from an answer that is not its own, or is cut: a
// garbage version, say, would start a needless firmware update.
TEST_F(Answers, ReadingsRefuseAnswersOfAnotherTypeOrLength) {
    struct Reading {
        const char* name;
        uint8_t type;
        size_t length;
        std::function<MVBoolean(MVCInfo&)> call;
    };
    char v[4] = {'a', 'b', 'c', 'd'};
    uint8_t dac = 7, ovr = 8;
    std::array<TScanDataPoint, 40> points{};
    const std::vector<Reading> readings = {
        {"position", GET_POSITION, 34, [](MVCInfo& i) { return MVGetPosition(&i); }},
        {"inputs", SEND_INPUT, 12, [](MVCInfo& i) { return MVReadInputs(&i); }},
        {"probe", SEND_PROBE, 13, [](MVCInfo& i) { return MVReadProbe(&i); }},
        {"version", SEND_VER, 4,
         [&](MVCInfo& i) { return MVGetVersion(&v[0], &v[1], &v[2], &v[3], &i); }},
        {"spindle", SEND_SPINDLE, 2,
         [&](MVCInfo& i) { return MVGetSpindleValues(&dac, &ovr, &i); }},
        {"scan", SEND_SCAN_DATA, 480,
         [&](MVCInfo& i) { return MVReadScanData(points.data(), 40, &i); }},
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.name);
        // The garbage is 8 bytes longer than the reading's length, enough for the too-long case.
        const Bytes garbage(r.length + 8, 0x77);
        struct Bad {
            const char* what;
            std::optional<Bytes> answer;
            int32_t errNo;
        };
        const std::vector<Bad> bad = {
            {"another type",
             frame(COMMAND_ACCEPTED, Bytes(garbage.begin(), garbage.begin() + long(r.length))),
             ER_ANSWER},
            {"too short",
             frame(r.type, Bytes(garbage.begin(), garbage.begin() + long(r.length) - 1)),
             ER_ANSWER},
            {"too long",
             frame(r.type, Bytes(garbage.begin(), garbage.begin() + long(r.length) + 1)),
             ER_ANSWER},
            {"no answer", std::nullopt, ER_USB_TIMEOUT},
        };
        for (const auto& b : bad) {
            SCOPED_TRACE(b.what);
            if (b.answer)
                board().answer(*b.answer);
            else
                board().silence();
            MVCInfo info = filledInfo();
            // A reading given no answer reports ER_USB_TIMEOUT, unlike the move's TC_TIMEOUT on
            // silence.
            EXPECT_EQ(r.call(info), 0);
            EXPECT_EQ(info.ErrNo, b.errNo);
            // ErrNo and ProbeValid are restored before the comparison, because a failed probe read
            // clears ProbeValid; every other field must be unchanged.
            info.ErrNo = filledInfo().ErrNo;
            info.ProbeValid = filledInfo().ProbeValid;
            EXPECT_TRUE(sameRecord(info, filledInfo()));
            EXPECT_EQ(std::string(v, 4), "abcd");
            EXPECT_EQ(dac, 7);
            EXPECT_EQ(points[0].x, 0);
        }
    }
}

TEST_F(Answers, ProbeWithoutAProperAnswerIsNotValid) {
    for (bool silent : {true, false}) {
        MVCInfo info = filledInfo();
        info.ProbeValid = 1;
        if (silent)
            board().silence();
        else
            board().answer(frame(COMMAND_ACCEPTED, Bytes(13, 1)));
        EXPECT_EQ(MVReadProbe(&info), 0);
        EXPECT_EQ(info.ProbeValid, 0);
    }
}

TEST_F(Answers, ConfigurationReadingNeverTouchesTheStatusRecord) {
    TConfigData sent{};
    sent.MaxSpeed[0] = 123456;
    sent.Backlash[5] = 0xABCD;
    sent.THCMaxVel = -1;
    Bytes block;
    morvane::ByteWriter w(block);
    morvane::encodeConfigData(sent, w);

    struct Case {
        const char* name;
        std::optional<Bytes> answer;
        MVBoolean result;
        bool filled;
    };
    const std::vector<Case> cases = {
        {"the block", frame(SEND_CONFIG, block), 1, true},
        {"an acknowledgement instead", accepted(), 0, false},
        {"a cut block", frame(SEND_CONFIG, Bytes(block.begin(), block.end() - 1)), 0, false},
        {"no answer", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            board().answer(*c.answer);
        else
            board().silence();
        TConfigData got{};
        // The -9 marker shows whether MVReadConfig wrote into the caller's block.
        got.MaxSpeed[0] = -9;
        MVCInfo info = filledInfo();
        EXPECT_EQ(MVReadConfig(&got, &info), c.result);
        EXPECT_EQ(got.MaxSpeed[0], c.filled ? 123456 : -9);
        if (c.filled) {
            EXPECT_EQ(uint16_t{got.Backlash[5]}, 0xABCD); // packed: read by value
            EXPECT_EQ(int32_t{got.THCMaxVel}, -1);
        }
        // A configuration read never changes the record, not even ErrNo, whether it succeeds or
        // fails.
        EXPECT_TRUE(sameRecord(info, filledInfo()));
    }
}

TEST_F(Answers, ConfigurationMatch) {
    struct Case {
        const char* name;
        std::optional<Bytes> answer;
        MVBoolean result;
        MVBoolean match;
    };
    const std::vector<Case> cases = {
        {"accepted: equal", accepted(), 1, 1},
        {"buffer full: different", frame(BUFFER_FULL, bufferFullPayload()), 1, 0},
        {"no answer", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            board().answer(*c.answer);
        else
            board().silence();
        MVBoolean match = 7;
        MVCInfo info = filledInfo();
        EXPECT_EQ(MVConfigMatch(&match, &info), c.result);
        EXPECT_EQ(match, c.match);
        EXPECT_TRUE(sameRecord(info, filledInfo()));
    }
    // A request the device takes only 1 byte of fails and leaves match at 7. With silence, by
    // contrast, match becomes 0.
    board().reply({{}, 1});
    MVBoolean match = 7;
    EXPECT_EQ(MVConfigMatch(&match, nullptr), 0);
    EXPECT_EQ(match, 7);
    MVCloseUSB();
    // Without a link, match is left at 7 and MVReadConfig with a null record also returns 0.
    EXPECT_EQ(MVConfigMatch(&match, nullptr), 0);
    EXPECT_EQ(match, 7);
    TConfigData got{};
    EXPECT_EQ(MVReadConfig(&got, nullptr), 0);
}
