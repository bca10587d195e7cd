/*
 * Turns the configuration record and the scan setup record into flat byte sequences through
 * ByteWriter, and reads them back through ByteReader. Each decoder reads the fields in exactly the
 * order its encoder writes them, and neither writes a count or a tag. A field added, removed or
 * moved must therefore change in both functions at the same position. With i32, u32 and f32 at
 * four bytes and u16 at two, a configuration takes 260 bytes and a scan setup 47.
 */
#include "controller_library/record_codec.h"

namespace morvane {

void encodeConfigData(const TConfigData& c, ByteWriter& out) {
    // The per-axis arrays are written six entries each, as whole arrays one after another rather
    // than interleaved by axis.
    for (int i = 0; i < 6; ++i)
        out.i32(c.MaxSpeed[i]);
    for (int i = 0; i < 6; ++i)
        out.i32(c.MaxAccel[i]);
    for (int i = 0; i < 6; ++i)
        out.i32(c.MaxLimits[i]);
    for (int i = 0; i < 6; ++i)
        out.i32(c.MinLimits[i]);
    // Axis resolutions go as floats. The jog lists below have five entries, not six.
    for (int i = 0; i < 6; ++i)
        out.f32(c.AxisResolution[i]);
    for (int i = 0; i < 5; ++i)
        out.f32(c.JogVel[i]);
    for (int i = 0; i < 5; ++i)
        out.f32(c.JogDist[i]);
    for (int i = 0; i < 6; ++i)
        out.i32(c.HomeOffset[i]);
    for (int i = 0; i < 6; ++i)
        out.i32(c.HomePosition[i]);
    // The home speeds and their ratios are one byte per axis, 12 bytes for both arrays.
    for (int i = 0; i < 6; ++i)
        out.u8(c.HomeVelocity[i]);
    for (int i = 0; i < 6; ++i)
        out.u8(c.HomeVelocityRatio[i]);
    // Fifteen single-byte settings follow, from HomeAxis to BacklashEnabled.
    out.u8(c.HomeAxis);
    out.u8(c.HomeDir);
    out.u8(c.HomeAtReset);
    out.u8(c.HomeIndex);
    out.u8(c.InvertPulse);
    out.u8(c.DebounceI);
    out.u8(c.DebounceH);
    out.u8(c.DebounceC);
    out.u8(c.SpindleBits);
    out.u8(c.CtrlInDir);
    out.u8(c.HomeInDir);
    out.u8(c.HomeLim);
    out.u8(c.ModbusEnabled);
    out.u8(c.HomeDecel);
    out.u8(c.BacklashEnabled);
    // Backlash values are 16 bits per axis. After them come seven more single bytes, the 32-bit
    // THCMaxVel and two closing bytes.
    for (int i = 0; i < 6; ++i)
        out.u16(c.Backlash[i]);
    out.u8(c.UseADFOverride);
    out.u8(c.KeypadBits);
    out.u8(c.M3Bit);
    out.u8(c.M8bit);
    out.u8(c.HomeDelay);
    out.u8(c.StartInputBit);
    out.u8(c.AccelOutput);
    out.i32(c.THCMaxVel);
    out.u8(c.THCPauseTouch);
    out.u8(c.THCAccel);
}

TConfigData decodeConfigData(ByteReader& in) {
    // Starts from a value-initialized record and then assigns every field from the reader in the
    // encoder's order.
    TConfigData c{};
    for (int i = 0; i < 6; ++i)
        c.MaxSpeed[i] = in.i32();
    for (int i = 0; i < 6; ++i)
        c.MaxAccel[i] = in.i32();
    for (int i = 0; i < 6; ++i)
        c.MaxLimits[i] = in.i32();
    for (int i = 0; i < 6; ++i)
        c.MinLimits[i] = in.i32();
    for (int i = 0; i < 6; ++i)
        c.AxisResolution[i] = in.f32();
    for (int i = 0; i < 5; ++i)
        c.JogVel[i] = in.f32();
    for (int i = 0; i < 5; ++i)
        c.JogDist[i] = in.f32();
    for (int i = 0; i < 6; ++i)
        c.HomeOffset[i] = in.i32();
    for (int i = 0; i < 6; ++i)
        c.HomePosition[i] = in.i32();
    // These must stay byte reads to match the encoder's u8 writes. A wider read would shift every
    // field after it.
    for (int i = 0; i < 6; ++i)
        c.HomeVelocity[i] = in.u8();
    for (int i = 0; i < 6; ++i)
        c.HomeVelocityRatio[i] = in.u8();
    c.HomeAxis = in.u8();
    c.HomeDir = in.u8();
    c.HomeAtReset = in.u8();
    c.HomeIndex = in.u8();
    c.InvertPulse = in.u8();
    c.DebounceI = in.u8();
    c.DebounceH = in.u8();
    c.DebounceC = in.u8();
    c.SpindleBits = in.u8();
    c.CtrlInDir = in.u8();
    c.HomeInDir = in.u8();
    c.HomeLim = in.u8();
    c.ModbusEnabled = in.u8();
    c.HomeDecel = in.u8();
    c.BacklashEnabled = in.u8();
    for (int i = 0; i < 6; ++i)
        c.Backlash[i] = in.u16();
    c.UseADFOverride = in.u8();
    c.KeypadBits = in.u8();
    c.M3Bit = in.u8();
    c.M8bit = in.u8();
    c.HomeDelay = in.u8();
    c.StartInputBit = in.u8();
    c.AccelOutput = in.u8();
    c.THCMaxVel = in.i32();
    c.THCPauseTouch = in.u8();
    c.THCAccel = in.u8();
    return c;
}

void encodeScanConfig(const TScanConfig& s, ByteWriter& out) {
    // A single axis byte comes first, then seven unsigned 32-bit steps, speeds and counts, four
    // signed origin and limit values, and a 16-bit override.
    out.u8(s.scanAxis);
    out.u32(s.ApproachVelocity);
    out.u32(s.DetachVelocity);
    out.u32(s.CStep);
    out.u32(s.RStep);
    out.u32(s.ZStep45);
    out.u32(s.CCount);
    out.u32(s.RCount);
    out.i32(s.ScanOrigC);
    out.i32(s.ScanOrigR);
    out.i32(s.ScanOrigZ);
    out.i32(s.MaxZ);
    out.u16(s.AccelOVR);
}

TScanConfig decodeScanConfig(ByteReader& in) {
    TScanConfig s{};
    // Read in the same order encodeScanConfig writes.
    s.scanAxis = in.u8();
    s.ApproachVelocity = in.u32();
    s.DetachVelocity = in.u32();
    s.CStep = in.u32();
    s.RStep = in.u32();
    s.ZStep45 = in.u32();
    s.CCount = in.u32();
    s.RCount = in.u32();
    s.ScanOrigC = in.i32();
    s.ScanOrigR = in.i32();
    s.ScanOrigZ = in.i32();
    s.MaxZ = in.i32();
    // The 16-bit AccelOVR closes the record. It is the only two-byte field.
    s.AccelOVR = in.u16();
    return s;
}

} // namespace morvane
