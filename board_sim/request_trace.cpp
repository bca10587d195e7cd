/*
 * describeRequest turns a request code and its payload into one line of text. The line is the
 * request's name from the library's layout table, then " name=value" for each field of that layout
 * in order, each decoded by its kind from a single ByteReader. An unknown code yields
 * UNKNOWN(code) with only the payload size. A payload that runs short or leaves bytes over is
 * still shown, with " malformed payload=N" appended.
 */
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
#include "controller_library/request_layouts.h"

namespace sparvel::board {

namespace {

using morvane::ByteReader;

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
        // Floats and integers are formatted separately, so a float array holding 1.5, 2 and 0
        // prints as "1.5,2,0".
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
        // Prints zero-padded uppercase hex with the given digit count: 5 with two digits gives
        // 0x05, and 0x1A2 with four digits gives 0x01A2.
        std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
        field(name, buf);
    }
    void real(std::string_view name, float v) { field(name, number(v)); }

    std::string take() { return std::move(text_); }

    static std::string number(int64_t v) { return std::to_string(v); }
    static std::string number(float v) {
        char buf[32];
        // to_chars gives the shortest text that reads back as the same float; a failed conversion
        // prints "?".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return ec == std::errc() ? std::string(buf, end) : std::string("?");
    }

private:
    std::string text_;
};

void configFields(Line& line, ByteReader& in) {
    // The block is decoded into a local copy first. Each list takes its length from the array's
    // own extent, and its lambda reads c.field[i] by value.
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
    // Every scan setting is printed as an integer, in the decoded structure's order.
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
    // Exactly n bytes are consumed. The text is cut at the first zero byte, and when there is
    // none, find's npos keeps all n characters.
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
        // A failed read also ends the text, so a missing terminator cannot loop forever, and the
        // reader's failed state then marks the request malformed.
        if (in.failed() || ch == 0)
            return s;
        s += static_cast<char>(ch);
    }
}

void decodeField(Line& line, const morvane::RequestField& field, ByteReader& in) {
    using morvane::FieldKind;
    switch (field.kind) {
    case FieldKind::U8:
        line.integer(field.name, in.u8());
        break;
    case FieldKind::U16:
        line.integer(field.name, in.u16());
        break;
    case FieldKind::I32:
        line.integer(field.name, in.i32());
        break;
    case FieldKind::X8:
        line.hex(field.name, in.u8(), 2);
        break;
    case FieldKind::X16:
        line.hex(field.name, in.u16(), 4);
        break;
    case FieldKind::F32:
        line.real(field.name, in.f32());
        break;
    case FieldKind::Name12:
        line.field(field.name, text(in, 12));
        break;
    case FieldKind::Zero:
        // A Zero field consumes one byte and prints nothing.
        in.u8();
        break;
    case FieldKind::Text:
        line.field(field.name, zeroTerminated(in));
        break;
    case FieldKind::Data:
        // A Data field is reported by length only and takes the rest of the payload, so any field
        // after it in a layout reads nothing.
        line.integer(field.name, static_cast<int64_t>(in.remaining()));
        in.skip(in.remaining());
        break;
    case FieldKind::Config:
        configFields(line, in);
        break;
    case FieldKind::Scan:
        scanFields(line, in);
        break;
    }
}

} // namespace

std::string describeRequest(uint8_t code, std::span<const uint8_t> payload) {
    const morvane::RequestLayout* layout = morvane::requestLayout(code);
    if (!layout) {
        Line line("UNKNOWN(" + std::to_string(code) + ")");
        line.integer("payload", static_cast<int64_t>(payload.size()));
        return line.take();
    }
    Line line(layout->name);
    ByteReader in(payload);
    for (const morvane::RequestField& field : layout->fields)
        decodeField(line, field, in);
    std::string text = line.take();
    // For example, a layout of U8 then U16 over a 2-byte payload fails on the U16 and gets "
    // malformed payload=2". A 4-byte payload reads both fields but leaves one byte over and gets "
    // malformed payload=4".
    if (in.failed() || in.remaining() != 0)
        text += " malformed payload=" + std::to_string(payload.size());
    return text;
}

} // namespace sparvel::board
