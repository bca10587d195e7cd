/*
 * Checks that the field-by-field encoders of TConfigData and TScanConfig write exactly the packed
 * in-memory layout on a little-endian host, and that decoding gives the record back. A ByteWriter
 * appends into a vector, and a ByteReader over that vector feeds the decoder, which the test then
 * checks for failure. A reader over a cut-short block is also checked: it must report failure and
 * leave the fields past its end at zero. The last test checks that StatusText, indexed by a
 * controller state's integer value, gives that state's display text.
 */
#include "controller_library/MorvaneController.h"
#include "controller_library/record_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using morvane::ByteReader;
using morvane::ByteWriter;

namespace {

// Each axis gets a different, nonzero value, and some values are negative, so that two swapped
// fields or a lost sign byte changes the bytes the memcmp compares.
TConfigData sampleConfig() {
    TConfigData c{};
    for (int i = 0; i < 6; ++i) {
        c.MaxSpeed[i] = 1000 * (i + 1);
        c.MaxAccel[i] = -7 - i;
        c.MaxLimits[i] = 0x01020304 + i;
        c.MinLimits[i] = -0x01020304 - i;
        c.AxisResolution[i] = 200.5f + static_cast<float>(i);
        c.HomeOffset[i] = 17 * i;
        c.HomePosition[i] = -19 * i;
        c.HomeVelocity[i] = static_cast<uint8_t>(50 + i);
        c.HomeVelocityRatio[i] = static_cast<uint8_t>(i + 1);
        c.Backlash[i] = static_cast<uint16_t>(0xA1B2 + i);
    }
    for (int i = 0; i < 5; ++i) {
        c.JogVel[i] = 0.25f * static_cast<float>(i + 1);
        c.JogDist[i] = 10.0f * static_cast<float>(i + 1);
    }
    c.HomeDir = 0x15;
    c.DebounceI = 3;
    c.SpindleBits = 0x81;
    c.HomeLim = 2;
    c.BacklashEnabled = 1;
    c.M3Bit = 255;
    c.M8bit = 4;
    c.StartInputBit = 128 + 3;
    c.THCMaxVel = 0x11223344;
    c.THCAccel = 9;
    return c;
}

} // namespace

// The encoders write little-endian bytes, and the test compares them with the struct's native
// memory, which agrees only on a little-endian host; elsewhere the build stops here.
static_assert(std::endian::native == std::endian::little,
              "the memory comparison below assumes a little-endian host");

TEST(RecordCodec, ConfigDataBytesAreThePackedLayout) {
    TConfigData c = sampleConfig();
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    morvane::encodeConfigData(c, w);
    // The memcmp below reads sizeof c bytes from the vector, so a wrong encoded length must end
    // the test before that read.
    ASSERT_EQ(bytes.size(), morvane::kConfigDataSize);
    // On this host the field-by-field encoding and the packed memory agree.
    EXPECT_EQ(std::memcmp(bytes.data(), &c, sizeof c), 0);
    // The unaligned fields.
    EXPECT_EQ(bytes[235], 0xB2);
    // Backlash[0] = 0xA1B2 starts at odd offset 235, low byte 0xB2 first, then 0xA1 at 236.
    EXPECT_EQ(bytes[236], 0xA1);
    // THCMaxVel = 0x11223344 takes bytes 254 to 257, 0x44 first and 0x11 last; THCAccel follows at
    // 259.
    EXPECT_EQ(bytes[254], 0x44);
    EXPECT_EQ(bytes[257], 0x11);
    EXPECT_EQ(bytes[259], 9);

    ByteReader r(bytes);
    TConfigData back = morvane::decodeConfigData(r);
    // A buffer of exactly the encoded size must decode without setting the failure flag.
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
}

TEST(RecordCodec, ScanConfigRoundTripAndShortInput) {
    TScanConfig s{};
    s.scanAxis = 2;
    s.ApproachVelocity = 0xDEADBEEF;
    s.CCount = 40;
    s.ScanOrigZ = -1234;
    s.MaxZ = 5678;
    s.AccelOVR = 0x0102;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    morvane::encodeScanConfig(s, w);
    ASSERT_EQ(bytes.size(), morvane::kScanConfigSize);
    EXPECT_EQ(std::memcmp(bytes.data(), &s, sizeof s), 0);
    // ApproachVelocity begins at byte 1, right after the one-byte scanAxis, so the block has no
    // padding; its low byte 0xEF comes first.
    EXPECT_EQ(bytes[1], 0xEF);
    // AccelOVR = 0x0102 puts its low byte 0x02 at offset 45.
    EXPECT_EQ(bytes[45], 0x02);

    // A short block reads as zeros past its end and says so.
    ByteReader shortReader{std::span<const uint8_t>(bytes).first(20)};
    TScanConfig partial = morvane::decodeScanConfig(shortReader);
    EXPECT_TRUE(shortReader.failed());
    // ApproachVelocity lies inside the first 20 bytes and decodes whole, while MaxZ lies past them
    // and reads as 0, though 5678 was encoded.
    EXPECT_EQ(uint32_t{partial.ApproachVelocity}, 0xDEADBEEF); // a packed field binds no reference
    EXPECT_EQ(int32_t{partial.MaxZ}, 0);
}

// StatusText is indexed by the enum's integer value, so each state's position in the text table
// must match its value.
TEST(Records, StatusTextsByState) {
    EXPECT_STREQ(StatusText[static_cast<int>(TControllerStatus::csIdle)], "IDLE");
    EXPECT_STREQ(StatusText[static_cast<int>(TControllerStatus::csWaitInput)], "WAIT INPUT");
    EXPECT_STREQ(StatusText[static_cast<int>(TControllerStatus::csWaitTime)], "DELAYING");
    EXPECT_STREQ(StatusText[static_cast<int>(TControllerStatus::csExecuteSD)], "EXECUTE_SD");
}
