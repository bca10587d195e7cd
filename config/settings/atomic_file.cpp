/*
 * Replaces a file by writing a uniquely named temporary beside it, syncing it and renaming it over
 * the target, then syncing the folder so the rename itself reaches the disk. Any failure before
 * the rename removes the temporary and throws FileCreateError.
 */
#include "atomic_file.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

FileCreateError::FileCreateError(const std::string& path)
    : std::runtime_error("Cannot create file \"" + path + "\"") {}

namespace {

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // A short write loops on the rest, and an interrupted one (EINTR) is retried rather than
        // failing.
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

void writeFileAtomically(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = path;
    // A file kept as a link elsewhere stays a link: its target is replaced.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::canonical(target, ec);
        if (ec)
            throw FileCreateError(path);
        target = resolved;
    }

    struct stat old {};
    bool hadFile = ::stat(target.c_str(), &old) == 0;
    std::string temp;
    int fd = -1;
    // Up to 100 names are tried: O_EXCL refuses an existing file, so only a name clash (EEXIST)
    // moves on to the next attempt, and any other error stops the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            target.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileCreateError(path);

    bool ok = writeAll(fd, text);
    if (ok && hadFile)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw FileCreateError(path);
    }
    fs::path folder = target.parent_path();
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace sparvel
