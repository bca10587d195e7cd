/*
 * Finds the firmware version on a card. It scans the top-level entries of the firmware folder,
 * keeps non-empty files whose names match the image pattern, and picks the highest version,
 * returned as a zero-padded four-digit string.
 */
#include "board_sim/board_firmware.h"

#include <algorithm>
#include <cctype>

namespace sparvel::board {

namespace {

// The version digits of an image name, or nothing for another file.
std::optional<std::string> imageDigits(const std::string& name) {
    std::string prefix = kFirmwarePrefix;
    // The name must be longer than the prefix plus four characters, so that at least one character
    // sits between the prefix and the extension.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string ext = name.substr(name.size() - 4);
    // The extension is upper-cased before comparing, so ".rom", ".ROM" and ".Rom" all match.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (ext != ".ROM")
        return std::nullopt;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    // Left-padding to four digits makes string comparison follow numeric order: the prefix plus
    // "12.rom" gives "0012", which sorts below "0100".
    return std::string(4 - digits.size(), '0') + digits;
}

} // namespace

std::optional<std::string> firmwareVersionOnCard(SdCard& card) {
    std::optional<std::string> best;
    for (const CardEntry& e : card.topLevelFolderEntries(kFirmwareFolder)) {
        if (e.isFolder() || e.size == 0)
            continue;
        auto digits = imageDigits(e.longName);
        if (digits && (!best || *digits > *best))
            best = digits;
    }
    return best;
}

} // namespace sparvel::board
