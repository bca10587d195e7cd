/*
 * Names and checks the board folder with POSIX calls, where each board is a serial-named .dev text
 * file beside a .sock Unix socket. Every listing and .dev write first passes boardFolderRefusal.
 * listBoards then keeps the socket entries, reads each matching .dev through readDevFile and
 * parseDevFile, and may probe the socket with boardAnswers. parseDevFile reads back the four keys
 * that formatDevFile writes, and the serial number stays in the file name only. The refusals
 * already reported are process-wide state behind a mutex.
 */
#include "platform/usb/board_folder.h"

#include "platform/private_folder.h"
#include "platform/text_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sparvel::usb {

namespace fs = std::filesystem;

namespace {

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Empty text, a bare "0x", trailing characters, a sign and values past uint32_t all give nothing;
// for example "0x0403" in base 16 gives 0x403.
std::optional<uint32_t> parseNumber(const std::string& text, int base) {
    uint32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        first += 2;
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    if (ec != std::errc() || ptr != last || first == last)
        return std::nullopt;
    return value;
}

// The whole of a small regular file, read without ever blocking.
std::optional<std::string> readSmallRegularFile(const fs::path& path, size_t maxBytes) {
    // The size is judged on a first look before any bytes are asked for; the second read still
    // asks for at most maxBytes, in case the file changed in between.
    const RegularFileRead looked = readRegularFile(path.string(), RegularFileReading::nothing());
    if (looked.outcome != RegularFileRead::Outcome::Read || looked.size > maxBytes)
        return std::nullopt;
    RegularFileRead read = readRegularFile(path.string(), RegularFileReading::part(0, maxBytes));
    if (read.outcome != RegularFileRead::Outcome::Read)
        return std::nullopt;
    return std::move(read.bytes);
}

// Each refusal is told once: a folder is listed at every plug notice.
void reportRefusal(const std::string& reason) {
    static std::mutex mutex;
    static std::set<std::string> told; // guarded by mutex
    std::lock_guard<std::mutex> lock(mutex);
    // insert reports true only for a reason not seen before, so a folder listed at every plug
    // notice prints its refusal once.
    if (told.insert(reason).second)
        std::fprintf(stderr, "sparvel: board folder refused, no board is looked for there: %s\n",
                     reason.c_str());
}

std::string hex4(uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v));
    return buf;
}

} // namespace

fs::path defaultBoardFolder() {
    if (auto dir = envOrEmpty("SPARVEL_BOARD_DIR"); !dir.empty())
        return fs::path(dir);
    if (auto runtime = envOrEmpty("XDG_RUNTIME_DIR"); !runtime.empty())
        return fs::path(runtime) / "sparvel-boards";
    // The user id in the name keeps each user's fallback folder apart under the shared /tmp.
    return fs::path("/tmp") / ("sparvel-boards-" + std::to_string(::getuid()));
}

std::optional<std::string> boardFolderRefusal(const fs::path& folder) {
    struct stat st {};
    // Only a folder that does not exist yet passes unchecked, since writeDevFile creates it later;
    // any other lstat failure is left to whyNotOurs.
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT)
        return std::nullopt;
    return whyNotOurs(folder.string(), EntryKind::Folder, OthersMay::Read);
}

std::optional<std::string> boardFolderOtherOwner(const fs::path& folder) {
    struct stat st {};
    // The owner is taken from the entry itself, not a symlink's target, matching the lstat in
    // boardFolderRefusal.
    if (::lstat(folder.c_str(), &st) != 0 || st.st_uid == ::getuid())
        return std::nullopt;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // When the lookup fails, for example because the entry does not fit this buffer, or it has no
    // name, the numeric uid is returned.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return std::string(found->pw_name);
    return std::to_string(st.st_uid);
}

fs::path boardSocketPath(const fs::path& folder, const std::string& serialNumber) {
    return folder / (serialNumber + ".sock");
}

fs::path boardDevPath(const fs::path& folder, const std::string& serialNumber) {
    return folder / (serialNumber + ".dev");
}

std::string formatDevFile(const BoardDescriptor& board) {
    std::string text;
    text += "description=" + board.description + "\n";
    text += "vid=" + hex4(board.vendorId) + "\n";
    text += "pid=" + hex4(board.productId) + "\n";
    text += "location=" + std::to_string(board.location) + "\n";
    return text;
}

BoardDescriptor parseDevFile(const std::string& text) {
    BoardDescriptor board;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The key is trimmed on both sides, but the value only loses a trailing carriage return,
        // so a description keeps its spaces.
        std::string key = trim(line.substr(0, eq));
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        if (key == "description") {
            board.description = value;
        } else if (key == "vid") {
            // Out-of-range values such as "10000" leave the default in place; a repeated key that
            // parses overwrites the earlier value.
            if (auto v = parseNumber(trim(value), 16); v && *v <= 0xFFFF)
                board.vendorId = static_cast<uint16_t>(*v);
        } else if (key == "pid") {
            if (auto v = parseNumber(trim(value), 16); v && *v <= 0xFFFF)
                board.productId = static_cast<uint16_t>(*v);
        } else if (key == "location") {
            // Decimal only: "0x10" is rejected and leaves the location at 0.
            if (auto v = parseNumber(trim(value), 10))
                board.location = *v;
        }
    }
    return board;
}

std::optional<BoardDescriptor> readDevFile(const fs::path& folder,
                                           const std::string& serialNumber) {
    std::optional<std::string> text =
        readSmallRegularFile(boardDevPath(folder, serialNumber), kDevFileMaxBytes);
    if (!text)
        return std::nullopt;
    BoardDescriptor board = parseDevFile(*text);
    // The serial number comes from the file name, for example "A1B2" for A1B2.dev.
    board.serialNumber = serialNumber;
    return board;
}

bool writeDevFile(const fs::path& folder, const BoardDescriptor& board) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        // Errors here are ignored, because a missing parent makes the mkdir below fail and return
        // false.
        fs::create_directories(folder.parent_path(), ec);
        // Made closed from the start: a moment open to others would be enough.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Checked after the creation too, because an existing folder, or one another user made first
    // (EEXIST), may still be unfit.
    if (boardFolderRefusal(folder))
        return false;
    return tryWriteFileAtomically(boardDevPath(folder, board.serialNumber), formatDevFile(board));
}

bool boardAnswers(const fs::path& socketPath) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path of exactly that size is
    // refused.
    if (socketPath.native().size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.native().size() + 1);
    // Non-blocking, so the connect never waits on a board that does not accept; the descriptor is
    // closed whatever the outcome.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    int result = 0;
    do
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (result != 0 && errno == EINTR);
    // A full backlog (EAGAIN) is a board busy accepting, not a dead one.
    const bool answers = result == 0 || errno == EAGAIN;
    ::close(fd);
    return answers;
}

std::vector<BoardDescriptor> listBoards(const fs::path& folder, bool answeringOnly) {
    std::vector<BoardDescriptor> boards;
    if (auto refusal = boardFolderRefusal(folder)) {
        reportRefusal(*refusal);
        return boards;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An unreadable folder yields an empty list without any message.
    if (ec)
        return boards;
    for (const auto& entry : it) {
        const fs::path& p = entry.path();
        // Only entries that are sockets themselves count; symlink_status does not follow links, so
        // a link to a socket is skipped.
        if (p.extension() != ".sock")
            continue;
        std::error_code typeEc;
        if (!fs::is_socket(entry.symlink_status(typeEc)))
            continue;
        std::string serial = p.stem().string();
        if (serial.empty())
            continue;
        // A socket without a readable .dev file is not listed.
        auto board = readDevFile(folder, serial);
        if (board && (!answeringOnly || boardAnswers(p)))
            boards.push_back(std::move(*board));
    }
    // Directory order is unspecified, so the list is sorted to keep the same boards in the same
    // order across scans.
    std::sort(boards.begin(), boards.end(),
              [](const auto& a, const auto& b) { return a.serialNumber < b.serialNumber; });
    return boards;
}

} // namespace sparvel::usb
