#pragma once
// What the splash and About window show and set besides its picture: the
// version text, the firmware and serial labels, and the optional branding file
// "OEMLink.txt" with the extra help-menu item. No display needed.

#include "platform/text_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

class MachineState;

inline constexpr const char* kSplashPictureFileName = "Splash.bmp";
inline constexpr const char* kOemLinkFileName = "OEMLink.txt";
// Beyond these a file is not what its name says and is refused unread: the
// branding file is two or three short lines; the picture is shown scaled to
// the splash, and a bitmap of a large screen is some tens of megabytes.
inline constexpr uint64_t kLargestOemLinkFile = uint64_t{64} << 10;
inline constexpr uint64_t kLargestSplashPictureFile = uint64_t{64} << 20;

// The branding file's content: line 1 the link, line 2 the menu caption; a
// third line containing "RemoveSparvelWeb" (in a file of exactly three lines)
// hides the product web item.
struct OemLink {
    std::string CustomLink;
    std::string CustomMenu;
    bool RemoveSparvelWeb = false;
};

// Nothing when the text has fewer than two lines.
std::optional<OemLink> parseOemLink(std::string_view text);
// Reads "OEMLink.txt" in the program folder (with its trailing '/'); nothing
// when the file is missing, refused or shorter than two lines. A file that is
// there and refused (not a regular file, larger than kLargestOemLinkFile, a
// NUL byte in it) is added to `refused`, when given.
std::optional<OemLink> readOemLink(const std::string& programPath,
                                   std::vector<FileRefusal>* refused = nullptr);

// The version compiled into the program ("1.2.8" or "1.2.8.0").
std::string compiledProgramVersion();
// "major.minor.release" of a version of up to four numbers; the build number is
// never shown. Empty when `version` is not such a version.
std::string Sto_GetFmtFileVersion(std::string_view version);
// "V " + the formatted version: the version label and ProgramVersion.
std::string programVersionText(std::string_view version);

// "FW: " + the first character, ".", the other three (FW: 0.049). The plain
// "FW:" while the four characters are not a version read from a board.
std::string firmwareLabelText(char c1, char c2, char c3, char c4);
std::string defaultFirmwareLabelText();
// "SN: " + the board's serial number.
std::string serialLabelText(std::string_view serialNumber);

// The splash window's start: reads "OEMLink.txt" into CustomMenu, CustomLink
// and RemoveSparvelWeb (only what the file sets; a short, missing or refused
// file changes nothing; a refused one is added to `refused`), sets
// ProgramVersion, and returns the version label.
std::string applySplashStart(MachineState& state, const std::string& programPath,
                             std::string_view version = compiledProgramVersion(),
                             std::vector<FileRefusal>* refused = nullptr);

} // namespace sparvel
