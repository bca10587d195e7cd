#include "board_sim/request_trace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"
#include "controller_library/record_codec.h"

namespace sparvel::board {

namespace {

using morvane::ByteReader;

// How one request lays out its payload: "name:kind" words in wire order.
// Kinds: u8, u16, i32 (decimal), x8, x16 (bit masks and guard words, hex),
// f32 (real), n12 (a name padded with zero bytes to 12), z (a zero byte,
// not shown), s (text up to its zero byte), data (the rest, shown as a count),
// config and scan (the two blocks, every field by name).
struct Layout {
    uint8_t code;
    const char* name;
    const char* fields;
};

constexpr std::array kLayouts = {
    Layout{CM_MOVE, "CM_MOVE",
           "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32 speed:i32 endSpeed:i32 axisFlags:x8"},
    Layout{CM_SET_OUTPUT, "CM_SET_OUTPUT", "bits:x8 mask:x8"},
    Layout{CM_SET_ACCEL, "CM_SET_ACCEL", "value:i32"},
    Layout{CM_HOME, "CM_HOME", "axisBits:x8 directionBits:x8 speed:i32 divider:u8 homeDelay:u8"},
    Layout{CM_RESET, "CM_RESET", ""},
    Layout{CM_SET_DAC, "CM_SET_DAC", "value:u8"},
    Layout{CM_DELAY, "CM_DELAY", "ms:i32"},
    Layout{CM_READ_INPUT, "CM_READ_INPUT", ""},
    Layout{CM_STOP, "CM_STOP", ""},
    Layout{CM_PAUSE, "CM_PAUSE", ""},
    Layout{CM_RESTART, "CM_RESTART", ""},
    Layout{CM_GETPOS, "CM_GETPOS", ""},
    Layout{CM_GET_SD_INFO, "CM_GET_SD_INFO", ""},
    Layout{CM_FIND_FIRST, "CM_FIND_FIRST", ""},
    Layout{CM_FIND_NEXT, "CM_FIND_NEXT", ""},
    Layout{CM_CHDIR, "CM_CHDIR", "name:s"},
    Layout{CM_FOPEN, "CM_FOPEN", "mode:u8 name83:n12 :z longName:s"},
    Layout{CM_FCLOSE, "CM_FCLOSE", "handle:u8"},
    Layout{CM_FREAD, "CM_FREAD", "handle:u8 count:u16"},
    Layout{CM_READFSEC, "CM_READFSEC", "handle:u8 sectors:u8"},
    Layout{CM_FREE_DISK, "CM_FREE_DISK", ""},
    Layout{CM_REMOVE, "CM_REMOVE", "name:s"},
    Layout{CM_MDIR, "CM_MDIR", "name83:n12 :z longName:s"},
    Layout{CM_SETCLOCK, "CM_SETCLOCK", "hour:u8 minute:u8 second:u8 day:u8 month:u8 year:u16"},
    Layout{CM_FWRITE, "CM_FWRITE", "handle:u8 count:u16 bytes:data"},
    Layout{CM_FWRITEFSEC, "CM_FWRITEFSEC", "handle:u8 sectors:u8"},
    // The arc's values are numbered as the export takes them; the eighth and
    // ninth travel swapped.
    Layout{CM_MOVE_ARCW, "CM_MOVE_ARCW",
           "arg1:i32 arg2:i32 arg3:i32 arg4:i32 arg5:i32 arg6:i32 arg7:i32 arg9:u8 arg8:u8 "
           "arg10:i32 arg11:i32"},
    Layout{CM_SET_OUTPUT_I, "CM_SET_OUTPUT_I", "bits:x8 mask:x8"},
    Layout{CM_JOG_AXIS, "CM_JOG_AXIS", "axis:u8 frequency:i32 distance:i32"},
    Layout{CM_SET_OVERRIDE, "CM_SET_OVERRIDE", "override:u8"},
    Layout{CM_STORE_CONFIG, "CM_STORE_CONFIG", "flash:u8 guard:x16 :config"},
    Layout{CM_GET_CONFIG, "CM_GET_CONFIG", ""},
    Layout{CM_SET_POSITION, "CM_SET_POSITION", "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32"},
    Layout{CM_GET_VERSION, "CM_GET_VERSION", ""},
    Layout{CM_REPROGRAM_FIRMWARE, "CM_REPROGRAM_FIRMWARE", "guardHigh:x8 guardLow:x8"},
    Layout{CM_PRG_PAUSE, "CM_PRG_PAUSE", ""},
    Layout{CM_SET_DACI, "CM_SET_DACI", "value:u8"},
    Layout{CM_SET_SPINDLE_OVERRIDE, "CM_SET_SPINDLE_OVERRIDE", "override:u8"},
    Layout{CM_PROBE, "CM_PROBE", "X:i32 Y:i32 Z:i32 speed:i32 direction:u8"},
    Layout{CM_READ_PROBE, "CM_READ_PROBE", ""},
    Layout{CM_SEL_TOOL, "CM_SEL_TOOL", "tool:u16"},
    Layout{CM_WAIT_INPUT, "CM_WAIT_INPUT", "bits:x8 mask:x8"},
    Layout{CM_SCAN_CONFIG, "CM_SCAN_CONFIG", ":scan"},
    Layout{CM_SET_ORIGIN, "CM_SET_ORIGIN", "X:f32 Y:f32 Z:f32 A:f32 B:f32 C:f32"},
    Layout{CM_MOVE_BACKLASH, "CM_MOVE_BACKLASH", "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32 speed:i32"},
    Layout{CM_DO_3DSCAN, "CM_DO_3DSCAN", ""},
    Layout{CM_READ_SCAN_DATA, "CM_READ_SCAN_DATA", ""},
    Layout{CM_START_FROM_SD, "CM_START_FROM_SD", "name:n12 :z"},
    Layout{CM_READ_SPINDLE, "CM_READ_SPINDLE", ""},
    Layout{CM_CONFIG_MATCH, "CM_CONFIG_MATCH", ""},
    Layout{CM_ENABLE_THC, "CM_ENABLE_THC", "on:u8"},
    Layout{CM_THC_ENABLE, "CM_THC_ENABLE", "on:u8"},
};

class Line {
public:
    explicit Line(std::string_view name) : text_(name) {}

    void field(std::string_view name, std::string_view value) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += value;
    }
    // An array of the block, its values joined by commas. The block is packed,
    // so an array may sit at an odd address: its elements are read by value
    // through `at`, never through a reference to the whole array.
    template <size_t N, class At> void list(std::string_view name, At at) {
        std::string joined;
        for (size_t i = 0; i < N; ++i) {
            const auto v = at(i);
            if (!joined.empty())
                joined += ',';
            if constexpr (std::is_floating_point_v<decltype(v)>)
                joined += number(static_cast<float>(v));
            else
                joined += number(static_cast<int64_t>(v));
        }
        field(name, std::string_view(joined));
    }
    void integer(std::string_view name, int64_t v) { field(name, number(v)); }
    void hex(std::string_view name, unsigned v, int digits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
        field(name, buf);
    }
    void real(std::string_view name, float v) { field(name, number(v)); }

    std::string take() { return std::move(text_); }

    static std::string number(int64_t v) { return std::to_string(v); }
    static std::string number(float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return ec == std::errc() ? std::string(buf, end) : std::string("?");
    }

private:
    std::string text_;
};

void configFields(Line& line, ByteReader& in) {
    const TConfigData c = morvane::decodeConfigData(in);
#define SPARVEL_CONFIG_LIST(field)                                                         \
    line.list<std::extent_v<decltype(TConfigData::field)>>(#field,                         \
                                                           [&c](size_t i) { return c.field[i]; })
    SPARVEL_CONFIG_LIST(MaxSpeed);
    SPARVEL_CONFIG_LIST(MaxAccel);
    SPARVEL_CONFIG_LIST(MaxLimits);
    SPARVEL_CONFIG_LIST(MinLimits);
    SPARVEL_CONFIG_LIST(AxisResolution);
    SPARVEL_CONFIG_LIST(JogVel);
    SPARVEL_CONFIG_LIST(JogDist);
    SPARVEL_CONFIG_LIST(HomeOffset);
    SPARVEL_CONFIG_LIST(HomePosition);
    SPARVEL_CONFIG_LIST(HomeVelocity);
    SPARVEL_CONFIG_LIST(HomeVelocityRatio);
    line.hex("HomeAxis", c.HomeAxis, 2);
    line.hex("HomeDir", c.HomeDir, 2);
    line.integer("HomeAtReset", c.HomeAtReset);
    line.integer("HomeIndex", c.HomeIndex);
    line.integer("InvertPulse", c.InvertPulse);
    line.integer("DebounceI", c.DebounceI);
    line.integer("DebounceH", c.DebounceH);
    line.integer("DebounceC", c.DebounceC);
    line.hex("SpindleBits", c.SpindleBits, 2);
    line.hex("CtrlInDir", c.CtrlInDir, 2);
    line.hex("HomeInDir", c.HomeInDir, 2);
    line.integer("HomeLim", c.HomeLim);
    line.integer("ModbusEnabled", c.ModbusEnabled);
    line.integer("HomeDecel", c.HomeDecel);
    line.integer("BacklashEnabled", c.BacklashEnabled);
    SPARVEL_CONFIG_LIST(Backlash);
    line.integer("UseADFOverride", c.UseADFOverride);
    line.hex("KeypadBits", c.KeypadBits, 2);
    line.integer("M3Bit", c.M3Bit);
    line.integer("M8bit", c.M8bit);
    line.integer("HomeDelay", c.HomeDelay);
    line.integer("StartInputBit", c.StartInputBit);
    line.integer("AccelOutput", c.AccelOutput);
    line.integer("THCMaxVel", c.THCMaxVel);
    line.integer("THCPauseTouch", c.THCPauseTouch);
    line.integer("THCAccel", c.THCAccel);
#undef SPARVEL_CONFIG_LIST
}

void scanFields(Line& line, ByteReader& in) {
    const TScanConfig s = morvane::decodeScanConfig(in);
    line.integer("scanAxis", s.scanAxis);
    line.integer("ApproachVelocity", s.ApproachVelocity);
    line.integer("DetachVelocity", s.DetachVelocity);
    line.integer("CStep", s.CStep);
    line.integer("RStep", s.RStep);
    line.integer("ZStep45", s.ZStep45);
    line.integer("CCount", s.CCount);
    line.integer("RCount", s.RCount);
    line.integer("ScanOrigC", s.ScanOrigC);
    line.integer("ScanOrigR", s.ScanOrigR);
    line.integer("ScanOrigZ", s.ScanOrigZ);
    line.integer("MaxZ", s.MaxZ);
    line.integer("AccelOVR", s.AccelOVR);
}

// Printable text of a name field: the characters up to the first zero byte.
std::string text(ByteReader& in, size_t n) {
    std::string s(n, '\0');
    in.bytes(reinterpret_cast<uint8_t*>(s.data()), n);
    s.resize(std::min(s.find('\0'), s.size()));
    return s;
}

// Text up to and without its zero byte; a text without one leaves the reader
// failed, so the request shows as malformed.
std::string zeroTerminated(ByteReader& in) {
    std::string s;
    for (;;) {
        uint8_t ch = in.u8();
        if (in.failed() || ch == 0)
            return s;
        s += static_cast<char>(ch);
    }
}

void decodeField(Line& line, std::string_view name, std::string_view kind, ByteReader& in) {
    if (kind == "u8")
        line.integer(name, in.u8());
    else if (kind == "u16")
        line.integer(name, in.u16());
    else if (kind == "i32")
        line.integer(name, in.i32());
    else if (kind == "x8")
        line.hex(name, in.u8(), 2);
    else if (kind == "x16")
        line.hex(name, in.u16(), 4);
    else if (kind == "f32")
        line.real(name, in.f32());
    else if (kind == "n12")
        line.field(name, text(in, 12));
    else if (kind == "z")
        in.u8();
    else if (kind == "s")
        line.field(name, zeroTerminated(in));
    else if (kind == "data") {
        line.integer(name, static_cast<int64_t>(in.remaining()));
        in.skip(in.remaining());
    } else if (kind == "config")
        configFields(line, in);
    else if (kind == "scan")
        scanFields(line, in);
}

} // namespace

std::string describeRequest(uint8_t code, std::span<const uint8_t> payload) {
    auto it = std::find_if(kLayouts.begin(), kLayouts.end(),
                           [&](const Layout& l) { return l.code == code; });
    if (it == kLayouts.end()) {
        Line line("UNKNOWN(" + std::to_string(code) + ")");
        line.integer("payload", static_cast<int64_t>(payload.size()));
        return line.take();
    }
    Line line(it->name);
    ByteReader in(payload);
    std::string_view fields(it->fields);
    while (!fields.empty()) {
        size_t end = std::min(fields.find(' '), fields.size());
        std::string_view word = fields.substr(0, end);
        fields.remove_prefix(std::min(end + 1, fields.size()));
        size_t colon = word.find(':');
        decodeField(line, word.substr(0, colon), word.substr(colon + 1), in);
    }
    std::string text = line.take();
    if (in.failed() || in.remaining() != 0)
        text += " malformed payload=" + std::to_string(payload.size());
    return text;
}

} // namespace sparvel::board
