// The board's request trace: every kind of request decoded by name, and the
// trace fed by the board as it reads requests off the link.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "board_sim/request_trace.h"
#include "board_sim/simulated_board.h"
#include "controller_library/byte_order.h"
#include "controller_library/link_frame.h"
#include "controller_library/record_codec.h"

using namespace sparvel::board;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs fill on the controller library's ByteWriter over a fresh vector, so test payloads are laid
// out the way that writer lays them out.
Bytes payload(const std::function<void(morvane::ByteWriter&)>& fill) {
    Bytes b;
    morvane::ByteWriter w(b);
    fill(w);
    return b;
}

// Copies the characters without a terminating zero and pads with zeros up to padTo; a longer
// string is kept whole and never cut.
Bytes text(const std::string& s, size_t padTo = 0) {
    Bytes b(s.begin(), s.end());
    if (b.size() < padTo)
        b.resize(padTo, 0);
    return b;
}

TEST(RequestTrace, EachKindOfRequestReadsWithItsFieldsByName) {
    using morvane::ByteWriter;
    struct Case {
        uint8_t code;
        Bytes payload;
        std::string line;
    };
    // Each case pairs a code and payload with the exact trace line: fields print in payload order
    // and bit fields as two hex digits, and a payload too short or too long is still traced, with
    // whatever fields could be read followed by "malformed" and its length.
    const Case cases[] = {
        {CM_GETPOS, {}, "CM_GETPOS"},
        {CM_MOVE, payload([](ByteWriter& w) {
             for (int32_t v : {100, -200, 300, 0, 0, 7})
                 w.i32(v);
             w.i32(4000);
             w.i32(0);
             w.u8(0x05);
         }),
         "CM_MOVE X=100 Y=-200 Z=300 A=0 B=0 C=7 speed=4000 endSpeed=0 axisFlags=0x05"},
        {CM_HOME, payload([](ByteWriter& w) {
             w.u8(0x07);
             w.u8(0x02);
             w.i32(3200);
             w.u8(4);
             w.u8(50);
         }),
         "CM_HOME axisBits=0x07 directionBits=0x02 speed=3200 divider=4 homeDelay=50"},
        {CM_JOG_AXIS, payload([](ByteWriter& w) {
             w.u8(2);
             w.i32(1600);
             w.i32(-800);
         }),
         "CM_JOG_AXIS axis=2 frequency=1600 distance=-800"},
        {CM_SET_OUTPUT_I, {0x80, 0xC0}, "CM_SET_OUTPUT_I bits=0x80 mask=0xC0"},
        {CM_SET_OVERRIDE, {150}, "CM_SET_OVERRIDE override=150"},
        {CM_SET_ORIGIN, payload([](ByteWriter& w) {
             for (float v : {12.5f, -0.1f, 0.0f, 90.0f, 0.0f, 0.0f})
                 w.f32(v);
         }),
         "CM_SET_ORIGIN X=12.5 Y=-0.1 Z=0 A=90 B=0 C=0"},
        {CM_PROBE, payload([](ByteWriter& w) {
             w.i32(0);
             w.i32(0);
             w.i32(-4000);
             w.i32(500);
             w.u8(0);
         }),
         "CM_PROBE X=0 Y=0 Z=-4000 speed=500 direction=0"},
        {CM_SEL_TOOL, {3, 1}, "CM_SEL_TOOL tool=259"},
        {CM_START_FROM_SD, text("PART.SPV", 13), "CM_START_FROM_SD name=PART.SPV"},
        {CM_FOPEN,
         [] {
             // The FOPEN payload is a mode byte, the short name padded to 12 bytes, a zero, then
             // the long name and its own zero.
             Bytes b{2};
             Bytes n = text("LONGNA~1.NC", 12);
             b.insert(b.end(), n.begin(), n.end());
             b.push_back(0);
             Bytes l = text("long name.nc");
             b.insert(b.end(), l.begin(), l.end());
             b.push_back(0);
             return b;
         }(),
         "CM_FOPEN mode=2 name83=LONGNA~1.NC longName=long name.nc"},
        {CM_FWRITE, {1, 3, 0, 'a', 'b', 'c'}, "CM_FWRITE handle=1 count=3 bytes=3"},
        {CM_SETCLOCK, payload([](ByteWriter& w) {
             // Five single bytes for the time and the date, then the year in two bytes.
             for (uint8_t v : {13, 5, 9, 24, 12})
                 w.u8(v);
             w.u16(2026);
         }),
         "CM_SETCLOCK hour=13 minute=5 second=9 day=24 month=12 year=2026"},
        {CM_REPROGRAM_FIRMWARE, {0xA5, 0x5A}, "CM_REPROGRAM_FIRMWARE guardHigh=0xA5 guardLow=0x5A"},
        // What the board cannot read is traced all the same, and says so.
        {CM_HOME,
         {0x01, 0x00},
         "CM_HOME axisBits=0x01 directionBits=0x00 speed=0 divider=0 "
         "homeDelay=0 malformed payload=2"},
        {CM_STOP, {0x00}, "CM_STOP malformed payload=1"},
        {CM_CHDIR, text("NOEND"), "CM_CHDIR name=NOEND malformed payload=5"},
        {7, {1, 2, 3}, "UNKNOWN(7) payload=3"},
    };
    // Two-byte values are read low byte first: SEL_TOOL {3, 1} gives 3 + 1 * 256 = 259, and the
    // FWRITE count {3, 0} gives 3. CHDIR's name "NOEND" has no terminating zero, so it is reported
    // as malformed.
    for (const Case& c : cases)
        EXPECT_EQ(describeRequest(c.code, c.payload), c.line) << "code " << int(c.code);
}

TEST(RequestTrace, TheConfigurationBlockShowsEveryFieldByName) {
    TConfigData config{};
    config.MaxSpeed[0] = 12000;
    config.AxisResolution[2] = 320.5f;
    config.JogDist[4] = 0.01f;
    config.HomeVelocity[1] = 75;
    config.HomeDir = 0x05;
    config.Backlash[5] = 513;
    config.M3Bit = 255;
    config.HomeDelay = 50;
    config.THCMaxVel = -1;
    config.THCAccel = 9;
    // The payload is a flash byte, the guard word and then the encoded block, as a store request
    // carries them.
    Bytes p = payload([&](morvane::ByteWriter& w) {
        w.u8(1);
        w.u16(morvane::kConfigGuardWord);
        morvane::encodeConfigData(config, w);
    });
    const std::string line = describeRequest(CM_STORE_CONFIG, p);
    // Fields are searched for with the spaces around them so that one name or value list cannot
    // match inside a longer one.
    for (const char* field :
         {"CM_STORE_CONFIG flash=1 guard=0xA55A MaxSpeed=12000,0,0,0,0,0 ",
          " AxisResolution=0,0,320.5,0,0,0 ", " JogDist=0,0,0,0,0.01 ",
          " HomeVelocity=0,75,0,0,0,0 ", " HomeDir=0x05 ", " Backlash=0,0,0,0,0,513 ",
          " M3Bit=255 ", " HomeDelay=50 ", " THCMaxVel=-1 ", " THCAccel=9"})
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    // A block that is complete must decode without the malformed marker.
    EXPECT_EQ(line.find("malformed"), std::string::npos) << line;
    // "THCAccel=9" is ten characters, so the last ten characters of the line must be exactly that.
    EXPECT_EQ(line.substr(line.size() - 10), "THCAccel=9")
        << "the block's last field ends the line";
}

// The trace sees what the board reads, in order, with the board's own time,
// also requests the board cannot answer.
TEST(RequestTrace, TheBoardTellsItsTraceOfEveryRequestItReads) {
    SimulatedBoard board;
    std::mutex mutex;
    std::vector<std::pair<double, std::string>> seen;
    board.setTrace([&](double ms, const std::string& line) {
        std::lock_guard lock(mutex);
        seen.emplace_back(ms, line);
    });
    Bytes link;
    // Three frames go to the board in a single exchange, one of them with the unknown code 7, and
    // they must give three trace lines in order.
    for (const Bytes& frame : {morvane::buildFrame(CM_SET_OVERRIDE, Bytes{80}),
                               morvane::buildFrame(7, Bytes{1}), morvane::buildFrame(CM_GETPOS)})
        link.insert(link.end(), frame.begin(), frame.end());
    // Advancing first brings the board's time to 250 ms, which the first trace entry must carry.
    board.advance(250);
    const Bytes answers = board.exchange(link);
    EXPECT_FALSE(answers.empty());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, "CM_SET_OVERRIDE override=80");
    EXPECT_EQ(seen[1].second, "UNKNOWN(7) payload=1");
    EXPECT_EQ(seen[2].second, "CM_GETPOS");
    EXPECT_DOUBLE_EQ(seen[0].first, 250.0);

    // Setting an empty function stops the trace, so the next request must add nothing to seen.
    board.setTrace({});
    board.exchange(morvane::buildFrame(CM_GETPOS));
    EXPECT_EQ(seen.size(), 3u) << "an ended trace hears nothing more";
}

} // namespace
