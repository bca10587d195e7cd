#pragma once
// Whole-file replacement for the settings files that are not ini files: the new
// text goes to a fresh file beside the old one, reaches the disk, and then takes
// the old one's place in one rename. A crash or a power cut leaves the old file
// or the new one, never a half-written one.

#include <stdexcept>
#include <string>
#include <string_view>

namespace sparvel {

// A file that could not be created or replaced; what() is
// "Cannot create file "<path>"".
class FileCreateError : public std::runtime_error {
public:
    explicit FileCreateError(const std::string& path);
};

// Throws FileCreateError; the old file is then untouched.
void writeFileAtomically(const std::string& path, std::string_view text);

} // namespace sparvel
