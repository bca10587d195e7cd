/*
 * Turns the per-request text layouts into parsed layouts once, and writes a request's payload from
 * its field values. Each text entry is split into name:kind words. Each kind is looked up for its
 * FieldKind and least size, and those sizes add up to the layout's payload size. The parsed table
 * is built on the first call to requestLayouts, kept for the life of the program and sorted by
 * code; requestLayout and encodeRequest read from it. encodeRequest walks a layout's fields in
 * order, taking one caller value for each field except zero bytes, and throws std::logic_error on
 * any mismatch of count or kind, leaving what it already wrote in the writer.
 */
#include "controller_library/request_layouts.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "controller_library/record_codec.h"

namespace morvane {

namespace {

// An 8.3 name without its dot.
constexpr size_t kNameFieldSize = 12;

// "name:kind" words in wire order. Kinds: u8, u16, i32, x8, x16, f32, n12, z,
// s (text), data, config, scan (see FieldKind).
struct LayoutText {
    uint8_t code;
    const char* name;
    // Space-separated name:kind words; an empty string gives a request with no payload.
    const char* fields;
};

// The order here does not matter: requestLayouts sorts the parsed entries by code.
constexpr std::array kLayoutTexts = {
    LayoutText{CM_MOVE, "CM_MOVE",
               "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32 speed:i32 endSpeed:i32 axisFlags:x8"},
    LayoutText{CM_SET_OUTPUT, "CM_SET_OUTPUT", "bits:x8 mask:x8"},
    LayoutText{CM_SET_ACCEL, "CM_SET_ACCEL", "value:i32"},
    LayoutText{CM_HOME, "CM_HOME",
               "axisBits:x8 directionBits:x8 speed:i32 divider:u8 homeDelay:u8"},
    LayoutText{CM_RESET, "CM_RESET", ""},
    LayoutText{CM_SET_DAC, "CM_SET_DAC", "value:u8"},
    LayoutText{CM_DELAY, "CM_DELAY", "ms:i32"},
    LayoutText{CM_READ_INPUT, "CM_READ_INPUT", ""},
    LayoutText{CM_STOP, "CM_STOP", ""},
    LayoutText{CM_PAUSE, "CM_PAUSE", ""},
    LayoutText{CM_RESTART, "CM_RESTART", ""},
    LayoutText{CM_GETPOS, "CM_GETPOS", ""},
    LayoutText{CM_GET_SD_INFO, "CM_GET_SD_INFO", ""},
    LayoutText{CM_FIND_FIRST, "CM_FIND_FIRST", ""},
    LayoutText{CM_FIND_NEXT, "CM_FIND_NEXT", ""},
    LayoutText{CM_CHDIR, "CM_CHDIR", "name:s"},
    LayoutText{CM_FOPEN, "CM_FOPEN", "mode:u8 name83:n12 :z longName:s"},
    LayoutText{CM_FCLOSE, "CM_FCLOSE", "handle:u8"},
    LayoutText{CM_FREAD, "CM_FREAD", "handle:u8 count:u16"},
    LayoutText{CM_READFSEC, "CM_READFSEC", "handle:u8 sectors:u8"},
    LayoutText{CM_FREE_DISK, "CM_FREE_DISK", ""},
    LayoutText{CM_REMOVE, "CM_REMOVE", "name:s"},
    LayoutText{CM_MDIR, "CM_MDIR", "name83:n12 :z longName:s"},
    LayoutText{CM_SETCLOCK, "CM_SETCLOCK", "hour:u8 minute:u8 second:u8 day:u8 month:u8 year:u16"},
    LayoutText{CM_FWRITE, "CM_FWRITE", "handle:u8 count:u16 bytes:data"},
    LayoutText{CM_FWRITEFSEC, "CM_FWRITEFSEC", "handle:u8 sectors:u8"},
    // The arc's values are numbered as the export takes them; the eighth and
    // ninth travel swapped.
    LayoutText{CM_MOVE_ARCW, "CM_MOVE_ARCW",
               "arg1:i32 arg2:i32 arg3:i32 arg4:i32 arg5:i32 arg6:i32 arg7:i32 arg9:u8 arg8:u8 "
               "arg10:i32 arg11:i32"},
    LayoutText{CM_SET_OUTPUT_I, "CM_SET_OUTPUT_I", "bits:x8 mask:x8"},
    LayoutText{CM_JOG_AXIS, "CM_JOG_AXIS", "axis:u8 frequency:i32 distance:i32"},
    LayoutText{CM_SET_OVERRIDE, "CM_SET_OVERRIDE", "override:u8"},
    LayoutText{CM_STORE_CONFIG, "CM_STORE_CONFIG", "flash:u8 guard:x16 :config"},
    LayoutText{CM_GET_CONFIG, "CM_GET_CONFIG", ""},
    LayoutText{CM_SET_POSITION, "CM_SET_POSITION", "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32"},
    LayoutText{CM_GET_VERSION, "CM_GET_VERSION", ""},
    LayoutText{CM_REPROGRAM_FIRMWARE, "CM_REPROGRAM_FIRMWARE", "guardHigh:x8 guardLow:x8"},
    LayoutText{CM_PRG_PAUSE, "CM_PRG_PAUSE", ""},
    LayoutText{CM_SET_DACI, "CM_SET_DACI", "value:u8"},
    LayoutText{CM_SET_SPINDLE_OVERRIDE, "CM_SET_SPINDLE_OVERRIDE", "override:u8"},
    LayoutText{CM_PROBE, "CM_PROBE", "X:i32 Y:i32 Z:i32 speed:i32 direction:u8"},
    LayoutText{CM_READ_PROBE, "CM_READ_PROBE", ""},
    LayoutText{CM_SEL_TOOL, "CM_SEL_TOOL", "tool:u16"},
    LayoutText{CM_WAIT_INPUT, "CM_WAIT_INPUT", "bits:x8 mask:x8"},
    LayoutText{CM_SCAN_CONFIG, "CM_SCAN_CONFIG", ":scan"},
    LayoutText{CM_SET_ORIGIN, "CM_SET_ORIGIN", "X:f32 Y:f32 Z:f32 A:f32 B:f32 C:f32"},
    LayoutText{CM_MOVE_BACKLASH, "CM_MOVE_BACKLASH",
               "X:i32 Y:i32 Z:i32 A:i32 B:i32 C:i32 speed:i32"},
    LayoutText{CM_DO_3DSCAN, "CM_DO_3DSCAN", ""},
    LayoutText{CM_READ_SCAN_DATA, "CM_READ_SCAN_DATA", ""},
    LayoutText{CM_START_FROM_SD, "CM_START_FROM_SD", "name:n12 :z"},
    LayoutText{CM_READ_SPINDLE, "CM_READ_SPINDLE", ""},
    LayoutText{CM_CONFIG_MATCH, "CM_CONFIG_MATCH", ""},
    LayoutText{CM_ENABLE_THC, "CM_ENABLE_THC", "on:u8"},
    LayoutText{CM_THC_ENABLE, "CM_THC_ENABLE", "on:u8"},
};

struct KindName {
    std::string_view text;
    FieldKind kind;
    size_t size; // the least size
};

constexpr std::array kKinds = {
    KindName{"u8", FieldKind::U8, 1},
    KindName{"u16", FieldKind::U16, 2},
    KindName{"i32", FieldKind::I32, 4},
    KindName{"x8", FieldKind::X8, 1},
    KindName{"x16", FieldKind::X16, 2},
    KindName{"f32", FieldKind::F32, 4},
    KindName{"n12", FieldKind::Name12, kNameFieldSize},
    KindName{"z", FieldKind::Zero, 1},
    KindName{"s", FieldKind::Text, 1},
    KindName{"data", FieldKind::Data, 0},
    KindName{"config", FieldKind::Config, kConfigDataSize},
    KindName{"scan", FieldKind::Scan, kScanConfigSize},
};

// Linear search of kKinds by exact text. An unknown kind throws while the table is first built, so
// a misspelt kind in kLayoutTexts fails on the first requestLayouts call.
const KindName& kindNamed(std::string_view text) {
    auto it = std::find_if(kKinds.begin(), kKinds.end(),
                           [&](const KindName& k) { return k.text == text; });
    if (it == kKinds.end())
        throw std::logic_error("request layout: unknown field kind " + std::string(text));
    return *it;
}

// Splits the field string at single spaces. A word with an empty name, such as :z, gives a field
// the trace does not name. Two spaces in a row give an empty word, whose kind is not found, so
// parsing throws.
RequestLayout parse(const LayoutText& text) {
    RequestLayout layout;
    layout.code = text.code;
    layout.name = text.name;
    std::string_view words(text.fields);
    while (!words.empty()) {
        // find gives npos for the last word, so the minimum takes that word to the end of the
        // string.
        size_t end = std::min(words.find(' '), words.size());
        std::string_view word = words.substr(0, end);
        // Drops the word and its space; for the last word end + 1 would pass the end, so the
        // minimum empties the view and ends the loop.
        words.remove_prefix(std::min(end + 1, words.size()));
        size_t colon = word.find(':');
        const KindName& kind = kindNamed(word.substr(colon + 1));
        layout.fields.push_back({word.substr(0, colon), kind.kind});
        // Least sizes add up: CM_HOME is 1 + 1 + 4 + 1 + 1 = 8 bytes, fixed; CM_FOPEN is 1 + 12 +
        // 1 + 1 = 15 bytes at least, since its text can be longer than its zero byte.
        layout.payloadSize += kind.size;
        layout.sizeVaries |= kind.kind == FieldKind::Text || kind.kind == FieldKind::Data;
    }
    return layout;
}

// Marked noreturn so that valueAs needs no return after it.
[[noreturn]] void mismatch(const RequestLayout& layout, std::string_view what) {
    throw std::logic_error(std::string(layout.name) + ": " + std::string(what));
}

// Takes the value only when the variant holds exactly T: a float given for an I32 field throws
// rather than converting.
template <class T> const T& valueAs(const RequestLayout& layout, const FieldValue& value) {
    if (const T* v = std::get_if<T>(&value))
        return *v;
    mismatch(layout, "a value of another kind than its field");
}

void putText(ByteWriter& out, std::string_view text) {
    for (char c : text)
        out.u8(static_cast<uint8_t>(c));
}

} // namespace

const std::vector<RequestLayout>& requestLayouts() {
    // Built on the first call only and then shared by every caller; a static local's
    // initialisation runs once even with several threads.
    static const std::vector<RequestLayout> layouts = [] {
        std::vector<RequestLayout> all;
        for (const LayoutText& text : kLayoutTexts)
            all.push_back(parse(text));
        std::sort(all.begin(), all.end(),
                  [](const RequestLayout& a, const RequestLayout& b) { return a.code < b.code; });
        return all;
    }();
    return layouts;
}

// Linear search of the sorted table; null when no layout has this code.
const RequestLayout* requestLayout(uint8_t code) {
    const auto& all = requestLayouts();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const RequestLayout& l) { return l.code == code; });
    return it == all.end() ? nullptr : &*it;
}

void encodeRequest(uint8_t code, RequestFields values, ByteWriter& out) {
    const RequestLayout* layout = requestLayout(code);
    if (!layout)
        throw std::logic_error("request code " + std::to_string(code) + " has no layout");
    auto next = values.begin();
    for (const RequestField& field : layout->fields) {
        // A Zero field writes its byte without taking a value, so CM_FOPEN's four fields take
        // three values: mode, 8.3 name and long name.
        if (field.kind == FieldKind::Zero) {
            out.u8(0);
            continue;
        }
        if (next == values.end())
            mismatch(*layout, "fewer values than fields");
        const FieldValue& value = *next++;
        switch (field.kind) {
        case FieldKind::U8:
        case FieldKind::X8:
            // The cast keeps only the low bits: 300 given for a u8 field goes out as 44, with no
            // error.
            out.u8(static_cast<uint8_t>(valueAs<int64_t>(*layout, value)));
            break;
        case FieldKind::U16:
        case FieldKind::X16:
            out.u16(static_cast<uint16_t>(valueAs<int64_t>(*layout, value)));
            break;
        case FieldKind::I32:
            out.i32(static_cast<int32_t>(valueAs<int64_t>(*layout, value)));
            break;
        case FieldKind::F32:
            out.f32(valueAs<float>(*layout, value));
            break;
        case FieldKind::Name12: {
            // Written as exactly 12 bytes: PART.NC gives its 7 characters and 5 zero bytes. A
            // 12-character name fills the field with no zero; the layouts that use n12 follow it
            // with a Zero field.
            std::string_view name = valueAs<std::string_view>(*layout, value);
            if (name.size() > kNameFieldSize)
                mismatch(*layout, "a name longer than its field");
            putText(out, name);
            out.zeros(kNameFieldSize - name.size());
            break;
        }
        // Text takes its own bytes plus one zero byte, so an empty text still sends one byte.
        case FieldKind::Text:
            putText(out, valueAs<std::string_view>(*layout, value));
            out.u8(0);
            break;
        // Data writes the bytes with no length of its own; CM_FWRITE carries the count in a field
        // before it.
        case FieldKind::Data:
            out.bytes(valueAs<std::span<const uint8_t>>(*layout, value));
            break;
        case FieldKind::Config:
            encodeConfigData(*valueAs<const TConfigData*>(*layout, value), out);
            break;
        case FieldKind::Scan:
            encodeScanConfig(*valueAs<const TScanConfig*>(*layout, value), out);
            break;
        // Already handled before the switch; listed so that every FieldKind has a case.
        case FieldKind::Zero:
            break;
        }
    }
    // Values left over after the last field are refused too, after the whole payload has already
    // been written.
    if (next != values.end())
        mismatch(*layout, "more values than fields");
}

} // namespace morvane
