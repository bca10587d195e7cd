#pragma once
// Reading and writing for the program's files (settings, tool file, programs,
// board folder entries, the simulated card's files). A write goes to a
// fresh hidden file beside the target and is renamed over it, so a reader (or a
// crash) sees the old file or the new one, never half of it.

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Every file the program reads is read here, and only here: only a regular
// file is read, a link being followed to what it names, and only as far as the
// size it had when it was opened. A pipe, a device or a socket is never opened
// for reading (the open does not wait, and what was opened is checked, not only
// what the name pointed to before), so that nothing can keep the caller
// waiting for a writer or feed it without end.
struct RegularFileRead {
    enum class Outcome { Read, Missing, NotRegular, Unreadable, HoldsNul, Stopped, TooLarge };
    Outcome outcome = Outcome::Unreadable;
    std::string bytes;      // when Read
    uint64_t size = 0;      // the file's size at the open, once it was opened
    uint64_t nulAt = 0;     // HoldsNul: where the first NUL byte stands
    uint64_t nulLine = 0;   // HoldsNul: its line, from 1
    uint64_t largestFile = 0; // TooLarge: the largest size its kind may have
    int error = 0;          // Unreadable: the system's reason (an errno), 0 unknown
};
struct RegularFileReading {
    uint64_t from = 0;                               // where reading starts
    bool fromEnd = false;                            // `from` counts back from the end
    uint64_t largest = UINT64_MAX;                   // bytes at most from there
    // A file of a kind that is never large (settings, tables, catalogues,
    // pictures) is refused unread when it is larger than this at the open
    // (Outcome::TooLarge): such a file is not what its name says, and reading
    // it whole would hold the caller and its memory for as long as it lasts.
    uint64_t largestFile = UINT64_MAX;
    // A text the program parses stops at its first NUL: the file is refused
    // there and what was read of it is let go, however large the file is.
    bool refuseNul = false;
    // Told how far the read has come, from the reading thread; false stops the
    // read (Outcome::Stopped).
    std::function<bool(uint64_t done, uint64_t size)> progress;

    // Only what the file is: its type and size, no byte of it.
    static RegularFileReading nothing() { return part(0, 0); }
    // At most `count` bytes from `start`.
    static RegularFileReading part(uint64_t start, uint64_t count) {
        RegularFileReading how;
        how.from = start;
        how.largest = count;
        return how;
    }
    // The last `count` bytes (all of a smaller file).
    static RegularFileReading tail(uint64_t count) {
        RegularFileReading how = part(count, count);
        how.fromEnd = true;
        return how;
    }
    // The whole file, refused at its first NUL byte and when it is larger
    // than `largestFile`.
    static RegularFileReading text(uint64_t largestFile = UINT64_MAX) {
        RegularFileReading how;
        how.refuseNul = true;
        how.largestFile = largestFile;
        return how;
    }
    // The whole file, its bytes as they are, refused when it is larger than
    // `largestFile`.
    static RegularFileReading upTo(uint64_t largestFile) {
        RegularFileReading how;
        how.largestFile = largestFile;
        return how;
    }
};
RegularFileRead readRegularFile(const std::string& path, const RegularFileReading& how = {});

// The operator's text for a read that did not give the file's bytes, naming
// the file (as it shows: `shownName`); empty for Read.
std::string readRefusalText(const RegularFileRead& read, const std::string& shownName);

// Where the first NUL byte of `text` stands, as readRegularFile refuses a file
// that holds one (Outcome::HoldsNul), for a text that was read some other way
// (decoded from UTF-16); nullopt when it holds none.
std::optional<RegularFileRead> nulIn(std::string_view text);

// A file that was there and was refused, kept so that the refusal can be said
// later, in the language in force then.
struct FileRefusal {
    std::string shownName;
    RegularFileRead read; // without its bytes
    std::string text() const { return readRefusalText(read, shownName); }
};

// The bytes of a regular file (readRegularFile), or nullopt when it is missing
// or was refused; `refusal`, when given, is set to the refusal's text for a
// file that exists and was refused, and cleared otherwise.
std::optional<std::string> readTextFile(const std::string& path, std::string* refusal = nullptr);
// The same, read as `how` says (a kind's largest size, its NULs refused).
std::optional<std::string> readTextFile(const std::string& path, const RegularFileReading& how,
                                        std::string* refusal = nullptr);
// The same, keeping what refused the file (its outcome without bytes; Read
// when it was read or is missing), so that the refusal's text can be built
// when it is shown, in the language of that moment.
std::optional<std::string> readTextFile(const std::string& path, RegularFileRead& refused);
std::optional<std::string> readTextFile(const std::string& path, const RegularFileReading& how,
                                        RegularFileRead& refused);

// Who may read a file once it is written.
enum class FileReaders {
    Kept,      // an existing file's permissions; 0666 less the umask for a new one
    OwnerOnly, // its owner alone (0600), whatever it was before
};
// How a write treats the name it is given.
struct FileWriting {
    // A link at the path is left standing and the file it names (at the end of
    // its chain) is replaced; a link that names nothing fails the write. By
    // default the link itself is replaced.
    bool throughLink = false;
    FileReaders readers = FileReaders::Kept;
};

// Replaces the file at `path` with `bytes`, as `how` says. False when anything
// failed: the old file is then untouched and no temporary file is left behind.
// The first write into a folder also removes the stale temporaries of dead
// writers there (removeStaleTemporaries).
bool tryWriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                            const FileWriting& how = {});
// The same; throws FileWriteError.
void writeTextFileAtomically(const std::string& path, std::string_view text);

// Removes the hidden temporary files that writes above left in `folder` (and,
// when `recursive`, in its subfolders) when the process writing them died
// before it could rename or remove them: a name of ours (hidden, the target's
// name, ".tmp", the writer's process id, "-", a number) whose process is gone.
// A file of a process still running, and any other file, is left alone. For
// start-up and for a folder a program is opened from; returns how many were
// removed.
size_t removeStaleTemporaries(const std::filesystem::path& folder, bool recursive = false);

// Lines without their CR LF or LF; a final line break adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace sparvel
