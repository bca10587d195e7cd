#pragma once
// Whole-file text reading and writing for the store's own files (the tool file).
// A write goes to a temporary file beside the target and is renamed over it, so
// a reader sees the old file or the new one, never half of it.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// what() is "Unable to write to <file>".
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const std::string& fileName);
};

// The file's text, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readTextFile(const std::string& path);
// Throws FileWriteError.
void writeTextFileAtomically(const std::string& path, std::string_view text);
// Lines without their CR LF or LF; a final line break adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace sparvel
