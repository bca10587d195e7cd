#pragma once
// Command line of sparvel-board-sim.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::board {

inline constexpr double kMaxSpeedFactor = 1000;

struct ToolOptions {
    std::filesystem::path folder; // empty: the default board folder
    std::string serialNumber = "SIM0001";
    // The board's SD card: a folder, or an image file; empty: no card.
    std::filesystem::path cardFolder;
    double speedFactor = 1.0;
    // Every request the board receives, decoded, one a line; empty: none.
    std::filesystem::path traceFile;
    std::string version = "0049";
    bool help = false;
};

inline constexpr const char* kUsage =
    "usage: sparvel-board-sim [--dir DIR] [--serial S] [--card DIR] [--speed F] [--version NNNN]\n"
    "                         [--trace FILE]\n"
    "  --dir DIR       board folder (default: $SPARVEL_BOARD_DIR, "
    "$XDG_RUNTIME_DIR/sparvel-boards/\n"
    "                  or /tmp/sparvel-boards-<uid>/)\n"
    "  --serial S      USB serial number, 1-16 letters, digits, '-' or '_' (default SIM0001)\n"
    "  --card DIR      folder holding the board's SD card (or a card image file)\n"
    "  --speed F       machine time runs F times as fast as the wall clock, up to 1000\n"
    "                  (default 1)\n"
    "  --version NNNN  firmware version the board reports (default 0049)\n"
    "  --trace FILE    writes every request the board receives to FILE, decoded, one a line\n"
    "                  with its time (UTC) and the board's own time in ms\n"
    "Runs until interrupted. Control lines on standard input: inputs, ctrl, home, analog,\n"
    "event, limit, status, card.\n";

// Parses argv[1..]; nothing with `error` set when the line is wrong.
std::optional<ToolOptions> parseToolOptions(const std::vector<std::string>& args,
                                            std::string& error);

} // namespace sparvel::board
