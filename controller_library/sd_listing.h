#pragma once
// The entries of a card listing answer (SEND_SD_DIR / SEND_SD_END_DIR), parsed
// into the library's directory table: at most as many entries as the table
// holds, and never a byte read past the answer.

#include <cstddef>
#include <span>
#include <string>

#include "controller_library/MorvaneController.h"

namespace morvane {

// The library's directory table holds this many entries.
inline constexpr size_t kDirTableSize = 71;
// The 8.3 field of a listed entry: base (8), ".", extension (3), zero byte.
inline constexpr size_t kName83FieldSize = 13;
// An 8.3 name sent to the board: at most 12 characters, padded with zeros to 12.
inline constexpr size_t kName83Size = 12;

// The 8.3 name of a listed entry: "." and ".." for the folder entries, else the
// base name up to its first space or point and, unless the extension is blank,
// a point and the extension without its padding.
std::string name83FromField(std::span<const uint8_t, kName83FieldSize> field);

// Parses the answer's payload (entry count, then the entries) into `table`;
// returns how many entries were filled. An entry cut short by the end of the
// answer ends the parse; the last-access date is left alone.
size_t parseDirEntries(std::span<const uint8_t> payload, std::span<TDirEntry> table);

} // namespace morvane
