#include "platform/text_file.h"

#include "platform/file_descriptor.h"
#include "platform/filled_in.h"
#include "platform/translation.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

namespace fs = std::filesystem;

FileWriteError::FileWriteError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName) {}

RegularFileRead readRegularFile(const std::string& path, const RegularFileReading& how) {
    using Outcome = RegularFileRead::Outcome;
    RegularFileRead result;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::Missing : Outcome::Unreadable;
        result.error = errno;
        return result;
    }
    // A device is not even opened: opening some has effects of its own.
    if (!S_ISREG(named.st_mode)) {
        result.outcome = Outcome::NotRegular;
        return result;
    }
    // Not blocking, should the name have been given to a pipe since: its open
    // would wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat opened {};
    if (file.get() < 0) {
        result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::Missing : Outcome::Unreadable;
        result.error = errno;
        return result;
    }
    if (::fstat(file.get(), &opened) != 0)
        return result;
    if (!S_ISREG(opened.st_mode)) {
        result.outcome = Outcome::NotRegular;
        return result;
    }
    result.size = static_cast<uint64_t>(opened.st_size);
    if (result.size > how.largestFile) {
        result.outcome = Outcome::TooLarge;
        result.largestFile = how.largestFile;
        return result;
    }
    // What a writer adds meanwhile is left for the next open.
    const uint64_t from = how.fromEnd ? result.size - std::min(how.from, result.size)
                                      : std::min(how.from, result.size);
    const uint64_t wanted = std::min(result.size - from, how.largest);
    if (from > 0 && ::lseek(file.get(), static_cast<off_t>(from), SEEK_SET) < 0)
        return result;
    constexpr size_t kPiece = size_t{4} << 20;
    std::string bytes;
    size_t filled = 0;
    uint64_t lineBreaks = 0;
    while (filled < wanted) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kPiece, wanted - filled));
        try {
            // The first piece alone, then, once it was taken, room for the
            // whole file at once: a file refused at its first bytes never
            // asks for its size in memory, and a large one is never copied
            // to a larger buffer. Only what is read is touched.
            bytes.reserve(filled == 0 ? piece : static_cast<size_t>(wanted));
            bytes.resize(filled + piece);
        } catch (const std::bad_alloc&) {
            std::string().swap(bytes);
            return result;
        }
        const ssize_t n = readSome(file.get(), bytes.data() + filled, piece);
        if (n < 0) {
            std::string().swap(bytes);
            return result;
        }
        if (n == 0)
            break;
        const char* const begin = bytes.data() + filled;
        if (how.refuseNul) {
            if (const void* nul = std::memchr(begin, '\0', static_cast<size_t>(n))) {
                const char* const at = static_cast<const char*>(nul);
                lineBreaks += static_cast<uint64_t>(std::count(begin, at, '\n'));
                result.outcome = Outcome::HoldsNul;
                result.nulAt = from + static_cast<uint64_t>(at - bytes.data());
                result.nulLine = lineBreaks + 1;
                return result;
            }
            lineBreaks += static_cast<uint64_t>(std::count(begin, begin + n, '\n'));
        }
        filled += static_cast<size_t>(n);
        if (how.progress && !how.progress(filled, wanted)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    result.outcome = Outcome::Read;
    return result;
}

namespace {

// A size as the operator reads it: whole megabytes or kilobytes where it is
// one, bytes otherwise.
std::string sizeText(uint64_t bytes) {
    constexpr uint64_t kKilo = 1024, kMega = kKilo * kKilo;
    if (bytes >= kMega && bytes % kMega == 0)
        return filledIn(_("%1 MB"), {std::to_string(bytes / kMega)});
    if (bytes >= kKilo && bytes % kKilo == 0)
        return filledIn(_("%1 KB"), {std::to_string(bytes / kKilo)});
    return filledIn(_("%1 bytes"), {std::to_string(bytes)});
}

} // namespace

std::optional<RegularFileRead> nulIn(std::string_view text) {
    const size_t at = text.find('\0');
    if (at == std::string_view::npos)
        return std::nullopt;
    RegularFileRead read;
    read.outcome = RegularFileRead::Outcome::HoldsNul;
    read.size = text.size();
    read.nulAt = at;
    read.nulLine = static_cast<uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    return read;
}

std::string readRefusalText(const RegularFileRead& read, const std::string& shownName) {
    using Outcome = RegularFileRead::Outcome;
    switch (read.outcome) {
    case Outcome::Read:
        return {};
    case Outcome::TooLarge:
        return filledIn(_("The file %1 is larger than %2 and cannot be opened."),
                        {shownName, sizeText(read.largestFile)});
    case Outcome::NotRegular:
        return filledIn(_("The file %1 is not a regular file and cannot be opened."), {shownName});
    case Outcome::HoldsNul:
        return filledIn(_("The file %1 holds a NUL byte in line %2 and cannot be opened."),
                        {shownName, std::to_string(read.nulLine)});
    case Outcome::Unreadable:
        // The two reasons an operator can mend: a file left to another user
        // (a start under sudo), and a link that leads round in a circle.
        if (read.error == EACCES || read.error == EPERM)
            return filledIn(_("The file %1 cannot be read: permission denied."), {shownName});
        if (read.error == ELOOP)
            return filledIn(_("The file %1 cannot be read: too many links."), {shownName});
        break;
    case Outcome::Missing:
    case Outcome::Stopped:
        break;
    }
    return filledIn(_("Cannot read the file %1."), {shownName});
}

std::optional<std::string> readTextFile(const std::string& path, const RegularFileReading& how,
                                        RegularFileRead& refused) {
    RegularFileRead read = readRegularFile(path, how);
    refused = {};
    refused.outcome = RegularFileRead::Outcome::Read;
    if (read.outcome == RegularFileRead::Outcome::Read)
        return std::move(read.bytes);
    if (read.outcome != RegularFileRead::Outcome::Missing) {
        refused = std::move(read);
        refused.bytes.clear();
    }
    return std::nullopt;
}

std::optional<std::string> readTextFile(const std::string& path, RegularFileRead& refused) {
    return readTextFile(path, RegularFileReading{}, refused);
}

std::optional<std::string> readTextFile(const std::string& path, const RegularFileReading& how,
                                        std::string* refusal) {
    RegularFileRead refused;
    std::optional<std::string> text = readTextFile(path, how, refused);
    if (refusal)
        *refusal = readRefusalText(refused, path);
    return text;
}

std::optional<std::string> readTextFile(const std::string& path, std::string* refusal) {
    return readTextFile(path, RegularFileReading{}, refusal);
}

namespace {

// Every byte of `bytes` reaches the file, or false.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A name of our own rather than mkstemp's, so that a new file gets the ordinary
// permissions (`mode` less the umask), and one that tells whose it is, so that
// a dead writer's is found again. Hidden, so that folder listings and watchers
// (the board folder, the card's folders) never take it for an entry.
int createTemporary(const fs::path& target, mode_t mode, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    fs::path folder = target.parent_path();
    std::string base = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (folder / (base + std::to_string(counter.fetch_add(1)))).string();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The first write into a folder clears what crashed writers left there, so
// that a folder the program writes to (a program folder of the operator's, a
// card folder) never keeps a dead save's temporary for ever. Once per folder
// and process: the settings are written key by key.
void sweepFolderOnce(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(where.lexically_normal().string()).second)
            return;
    }
    removeStaleTemporaries(where);
}

} // namespace

bool tryWriteFileAtomically(const fs::path& named, std::string_view bytes, const FileWriting& how) {
    fs::path path = named;
    std::error_code ec;
    if (how.throughLink && fs::is_symlink(fs::symlink_status(named, ec))) {
        // The temporary goes beside the file the link names, so that the
        // rename stays within one file system and the link keeps naming it.
        path = fs::canonical(named, ec);
        if (ec)
            return false;
    }
    sweepFolderOnce(path.parent_path());
    struct stat old {};
    bool hadFile = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const bool ownerOnly = how.readers == FileReaders::OwnerOnly;
    std::string temp;
    int fd = createTemporary(path, ownerOnly ? 0600 : 0666, temp);
    if (fd < 0)
        return false;

    // The mode is set before the first byte, so that nobody it shuts out can
    // open the temporary while it fills.
    bool ok = true;
    if (ownerOnly)
        ok = ::fchmod(fd, 0600) == 0;
    else if (hadFile)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok)
        ok = writeAll(fd, bytes);
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    fs::path folder = path.parent_path();
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {

// The writer's process id when `name` is one of createTemporary's names:
// "." + target + ".tmp" + pid + "-" + counter.
std::optional<pid_t> temporaryWriter(const std::string& name) {
    if (name.size() < 2 || name[0] != '.')
        return std::nullopt;
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash + 1 == name.size())
        return std::nullopt;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
    const size_t tmp = name.rfind(".tmp", dash);
    if (tmp == std::string::npos || tmp == 0 || tmp + 4 == dash)
        return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data() + tmp + 4, name.data() + dash, pid);
    if (ec != std::errc() || end != name.data() + dash || pid <= 0)
        return std::nullopt;
    return pid;
}

bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

size_t removeStaleTemporaries(const fs::path& folder, bool recursive) {
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const fs::file_status status = it->symlink_status(typeEc);
        if (recursive && fs::is_directory(status)) {
            removed += removeStaleTemporaries(it->path(), true);
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        const auto pid = temporaryWriter(it->path().filename().string());
        if (!pid || *pid == ::getpid() || !processGone(*pid))
            continue;
        std::error_code removeEc;
        if (fs::remove(it->path(), removeEc))
            ++removed;
    }
    return removed;
}

void writeTextFileAtomically(const std::string& path, std::string_view text) {
    if (!tryWriteFileAtomically(path, text))
        throw FileWriteError(path);
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace sparvel
