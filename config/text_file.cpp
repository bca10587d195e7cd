/*
 * Reads whole files as text, writes a file by replacing it through a temporary file, and splits
 * text into lines. writeTextFileAtomically writes the temporary file in full, flushes it to disk
 * and renames it over the target; on any failure it removes the temporary file and throws
 * FileWriteError.
 */
#include "text_file.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace sparvel {

FileWriteError::FileWriteError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName) {}

// Binary mode keeps CR bytes for splitLines to strip; an empty file gives an empty string, not
// nullopt.
std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return buffer.str();
}

namespace {

// write may take only part of the text or be interrupted, so the loop carries on from where it
// stopped.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

void writeTextFileAtomically(const std::string& path, std::string_view text) {
    // A name of our own rather than mkstemp's, so that the new file gets the
    // ordinary permissions (0666 less the umask) of the file it replaces.
    static std::atomic<unsigned> counter{0};
    // The pid and a per-process counter give each write its own name; O_EXCL fails rather than
    // reuse a file left behind.
    std::string temp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileWriteError(path);
    // fsync comes before rename, so the name never points at data not yet on disk.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw FileWriteError(path);
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // For example, "a\r\n\nb" gives "a", "" and "b".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace sparvel
