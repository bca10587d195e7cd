#pragma once
// FAT 8.3 short names for new entries on the board's SD card, made from their
// long names and kept unique among the entries already known in the folder.
//
// Long names are UTF-8; every character outside printable ASCII is dropped
// from the short name.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sparvel {

// One entry of a card folder as the SD-card tree shows it.
struct SdSibling {
    std::string shortName; // 8.3 name
    std::string longName;  // may be empty
};

// What the tree shows for an entry: its long name, or the 8.3 name without one.
inline const std::string& nodeText(const SdSibling& entry) {
    return entry.longName.empty() ? entry.shortName : entry.longName;
}

// A refused folder name: the warning to show (with an OK button) and its caption.
struct NameRefusal {
    std::string text;
    std::string caption;
};

// Gives a number 0..65535 for a short name that has no basis of its own.
using RandomSource = std::function<uint16_t()>;

// The basis-name steps. Trims the caller's long name (leading blanks, trailing
// blanks and dots), then gives the upper-case basis (at most 8 characters) and
// extension (at most 3, without the dot). True when anything was dropped,
// replaced or cut on the way, i.e. the short name needs a numeric tail.
bool LongfilenameToShort(std::string& longName, std::string& basis, std::string& extension);

// Appends "~n", cutting the basis so that the result has at most 8 characters.
void AddNTail(std::string& basis, int n);

// Four upper-case hexadecimal digits of a random number.
std::string GetRandomHex(const RandomSource& random = {});

// Index of the first entry whose long name, or else whose 8.3 name, equals
// `name` ignoring ASCII case.
std::optional<size_t> LongfilenameExist(std::string_view name, std::span<const SdSibling> entries);
// True when an entry has the 8.3 name `name`, ignoring ASCII case.
bool ShortfilenameExist(std::string_view name, std::span<const SdSibling> entries);

// False when the name holds any of \ / < > | : * ? "
bool ValidateLongFilename(std::string_view name);
// True when the name without leading blanks is empty or begins with ".".
bool HaveNoName(std::string_view name);

// The short name for a new entry in a folder holding `entries`. Trims the
// caller's long name as LongfilenameToShort does. A name that converts without
// loss keeps its plain short name even when an entry already has it: callers
// find such an entry by LongfilenameExist and replace or refuse it.
void ConvertFilename(std::string& longName, std::string& shortName,
                     std::span<const SdSibling> entries, const RandomSource& random = {});

// Checks a folder name typed by the operator, then makes its short name against
// the selected folder's entries. False with `refusal` filled when the name has
// a refused character, has no name, or an entry of that name already exists.
bool ConvertLongFilename(std::string& longName, std::string& shortName,
                         std::span<const SdSibling> entries, NameRefusal& refusal,
                         const RandomSource& random = {});

} // namespace sparvel
