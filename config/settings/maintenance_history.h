#pragma once
// One entry of the maintenance history and its stored form: 296 bytes,
// little-endian, kept in "Maintenance.ini" as 592 upper-case hexadecimal digits
// under the section "History{<identifier>}".

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};
    bool operator==(const TGUID&) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string guidToString(const TGUID& guid);

// New random identifiers; the generator is seeded from the clock when made.
class GuidGenerator {
public:
    GuidGenerator();
    explicit GuidGenerator(uint64_t seed) : engine_(seed) {}
    TGUID CreateGUID();

private:
    std::mt19937_64 engine_;
};

struct THistory {
    double Date = 0;     // day count of the reset
    int32_t mntnt = 0;   // counter number 0..7
    double value = 0;    // the counter's total at the reset
    std::string comment; // UTF-8 here; at most 255 characters of the code page in the file
    TGUID guid;
    bool operator==(const THistory&) const = default;
};

inline constexpr size_t kHistoryRecordBytes = 296;
using HistoryBytes = std::array<uint8_t, kHistoryRecordBytes>;

// The comment is stored in the Windows-1252 code page, cut to 255 bytes.
HistoryBytes encodeHistory(const THistory& entry);
// Bytes missing at the end read as zero; bytes beyond 296 are ignored.
THistory decodeHistory(std::span<const uint8_t> bytes);

// Two upper-case digits per byte, high digit first.
std::string toHex(std::span<const uint8_t> bytes);
// Pairs of hexadecimal digits (either case) up to the first pair that is not one.
std::vector<uint8_t> fromHex(std::string_view text);

} // namespace sparvel
