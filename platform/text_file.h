#pragma once
// Whole-file reading and writing for the program's own files (settings, tool
// file, board folder entries, the simulated card's files). A write goes to a
// fresh hidden file beside the target and is renamed over it, so a reader (or a
// crash) sees the old file or the new one, never half of it.

#include <filesystem>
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

// The file's bytes, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

// A file the operator names (a program to open): only a regular file is read,
// a link being followed to what it names, and only as far as the size it had
// when it was opened. A pipe, a device or a socket is never opened for
// reading, so that nothing can keep the caller waiting for a writer or feed
// it without end.
struct RegularFileRead {
    enum class Outcome { Read, Missing, NotRegular, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    std::string bytes; // when Read
};
RegularFileRead readRegularFile(const std::string& path);

// Replaces the file at `path` (a link there is replaced, not followed) with
// `bytes`. An existing file's permissions are kept; a new one gets 0666 less the
// umask. False when anything failed: the old file is then untouched and no
// temporary file is left behind. The first write into a folder also removes
// the stale temporaries of dead writers there (removeStaleTemporaries).
bool tryWriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// The same; throws FileWriteError.
void writeTextFileAtomically(const std::string& path, std::string_view text);

// Removes the hidden temporary files that writes above left in `folder` (and,
// when `recursive`, in its subfolders) when the process writing them died
// before it could rename or remove them. A file of a process still running is
// left alone. For start-up; returns how many were removed.
size_t removeStaleTemporaries(const std::filesystem::path& folder, bool recursive = false);

// Lines without their CR LF or LF; a final line break adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace sparvel
