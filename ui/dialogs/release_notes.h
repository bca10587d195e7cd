#pragma once
// The release notes the "Changelog" window shows, one text per line.

#include <string>
#include <vector>

namespace sparvel {

// In the current language: translated on every call, so a window that refills
// itself follows a language switch.
std::vector<std::string> releaseNoteLines();

} // namespace sparvel
