#pragma once
// The program folder (ProgramPath): where every settings file lives.

#include <string>

namespace sparvel {

// Folder of the running executable, with a trailing '/'.
std::string executableFolder();

// The executable's folder, or the folder given by "--home DIR" (or
// "--home=DIR") on the command line; always with a trailing '/'.
std::string programPathFromArgs(int argc, const char* const* argv);

// Adds the trailing separator when it is missing.
std::string withTrailingSeparator(std::string folder);

} // namespace sparvel
