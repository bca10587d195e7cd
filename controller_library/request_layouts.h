#pragma once
// Every request of the board's command set, once: its code, its name and the
// fields of its payload in the order they travel. Both ends of the link work
// from this table: the library encodes each request by it, the simulated board
// checks a request's length by it, and the board's request trace names the
// fields by it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"

namespace morvane {

enum class FieldKind : uint8_t {
    U8,     // unsigned byte
    U16,    // unsigned 16 bits
    I32,    // signed 32 bits
    X8,     // a byte of bits, shown in hexadecimal
    X16,    // 16 bits of bits or a guard word, shown in hexadecimal
    F32,    // single-precision real
    Name12, // a name padded with zero bytes to 12
    Zero,   // a zero byte that carries nothing
    Text,   // text ended by a zero byte
    Data,   // the rest of the payload
    Config, // the configuration block
    Scan,   // the scan set-up block
};

struct RequestField {
    std::string_view name; // empty for a field the trace does not name
    FieldKind kind;
};

struct RequestLayout {
    uint8_t code = 0;
    std::string_view name;
    std::vector<RequestField> fields;
    // The payload's size; for a payload with text or data, its least size.
    size_t payloadSize = 0;
    bool sizeVaries = false;
};

// Every request the board takes, in code order.
const std::vector<RequestLayout>& requestLayouts();
// The layout of one request code; null for a code the board does not know.
const RequestLayout* requestLayout(uint8_t code);

// A value for one field: integers for the integer kinds, a real for F32, text
// for Name12 and Text, bytes for Data, the blocks for Config and Scan. Zero
// fields take no value.
using FieldValue = std::variant<int64_t, float, std::string_view, std::span<const uint8_t>,
                                const TConfigData*, const TScanConfig*>;
using RequestFields = std::initializer_list<FieldValue>;

// Writes the payload of request `code` from `values`, one a field in the
// layout's order. Values that do not match the layout in number or kind are a
// fault of the caller: std::logic_error, and the request must not be sent.
void encodeRequest(uint8_t code, RequestFields values, ByteWriter& out);

} // namespace morvane
