/*
 * Parses the card's directory listing answers: a leading entry count, then for each entry a
 * 13-byte 8.3 field, a zero-ended long name and 13 fixed bytes of attribute, size, times and
 * dates. name83FromField rebuilds a readable 8.3 name from the padded field, and parseDirEntries
 * fills the caller's table until the count, the table or the payload runs out.
 */
#include "controller_library/sd_listing.h"

#include <algorithm>

#include "controller_library/byte_order.h"

namespace morvane {

std::string name83FromField(std::span<const uint8_t, kName83FieldSize> field) {
    // A field that starts with a point is a folder entry, . or ..
    if (field[0] == '.')
        return field[1] == '.' ? ".." : ".";
    std::string name;
    for (size_t i = 0; i < 8 && field[i] != ' ' && field[i] != '.' && field[i] != 0; ++i)
        name += static_cast<char>(field[i]);
    // Byte 9 is the extension's first character; a space there means there is no extension, so no
    // point is added.
    if (field[9] != ' ') {
        std::string ext;
        for (size_t i = 9; i < 12 && field[i] != 0; ++i)
            ext += static_cast<char>(field[i]);
        while (!ext.empty() && ext.back() == ' ')
            ext.pop_back();
        name += "." + ext;
    }
    return name;
}

size_t parseDirEntries(std::span<const uint8_t> payload, std::span<TDirEntry> table) {
    if (payload.empty())
        return 0;
    size_t announced = payload[0];
    size_t pos = 1;
    size_t filled = 0;
    // The announced count is capped by the table's size.
    while (filled < std::min(announced, table.size())) {
        if (payload.size() - pos < kName83FieldSize)
            break;
        auto field = payload.subspan(pos).first<kName83FieldSize>();
        size_t nameStart = pos + kName83FieldSize;
        auto zero = std::find(payload.begin() + static_cast<std::ptrdiff_t>(nameStart),
                              payload.end(), uint8_t{0});
        if (zero == payload.end())
            break;
        size_t nameEnd = static_cast<size_t>(zero - payload.begin());
        constexpr size_t kFixed = 1 + 4 + 4 * 2;
        if (payload.size() - (nameEnd + 1) < kFixed)
            break;
        TDirEntry& e = table[filled];
        e.fn83 = sparvel::makeShortString(name83FromField(field));
        // makeShortString keeps the first 255 characters of a longer name.
        e.lfn = sparvel::makeShortString(std::string_view(
            reinterpret_cast<const char*>(payload.data() + nameStart), nameEnd - nameStart));
        ByteReader in(payload.subspan(nameEnd + 1, kFixed));
        e.attr = in.u8();
        e.fsize = in.u32();
        e.fcrtTime = in.u16();
        e.fcrtDate = in.u16();
        e.fWrtTime = in.u16();
        e.fWrtDate = in.u16();
        // Each entry takes 13 + name length + 1 + 13 bytes: a 5-character long name moves pos on
        // by 32.
        pos = nameEnd + 1 + kFixed;
        ++filled;
    }
    return filled;
}

} // namespace morvane
