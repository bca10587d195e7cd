#pragma once
// The program folder (ProgramPath): where every settings file lives.

#include <optional>
#include <string>

namespace sparvel {

// Folder of the running executable, with a trailing '/'.
std::string executableFolder();

// The executable's folder, or the folder given by "--home DIR" (or
// "--home=DIR") on the command line; always with a trailing '/'.
std::string programPathFromArgs(int argc, const char* const* argv);

// Makes the program folder (and the folders above it) when it is missing, and
// proves that files can be made in it by making and removing one. Nothing when
// the settings can be kept there; otherwise why not, naming the folder and the
// system's reason.
std::optional<std::string> prepareProgramFolder(const std::string& folder);

// Adds the trailing separator when it is missing.
std::string withTrailingSeparator(std::string folder);

} // namespace sparvel
