/*
 * Checks whether a path or an open descriptor is this user's to trust, and makes a private folder.
 * Both public whyNotOurs overloads only differ in how they get the status (lstat on the path,
 * fstat on the descriptor) and pass it to one shared check. privateFolder tries the well-known
 * name first and falls back to a fresh mkdtemp folder; privateTempFolder supplies the system
 * temporary folder and a per-user name.
 */
#include "platform/private_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

namespace {

std::optional<std::string> whyNotOurs(const struct stat& st, const std::string& path,
                                      EntryKind kind, OthersMay others) {
    // Tested first: lstat reports a link itself, so a link to a real folder still fails here.
    if (S_ISLNK(st.st_mode))
        return path + " is a link, not a " + (kind == EntryKind::Folder ? "folder" : "file");
    switch (kind) {
    case EntryKind::Folder:
        if (!S_ISDIR(st.st_mode))
            return path + " is not a folder";
        break;
    case EntryKind::File:
        if (!S_ISREG(st.st_mode))
            return path + " is not a plain file";
        break;
    case EntryKind::Socket:
        if (!S_ISSOCK(st.st_mode))
            return path + " is not a socket";
        break;
    }
    if (st.st_uid != ::getuid())
        return path + " belongs to user " + std::to_string(st.st_uid) + ", not to user " +
               std::to_string(::getuid());
    // 077 refuses any group or other bit; 022 refuses only their write bits, so mode 0755 passes
    // for Read but only 0700-style modes pass for Nothing.
    const mode_t forbidden = others == OthersMay::Nothing ? 077 : 022;
    if ((st.st_mode & forbidden) != 0) {
        char mode[8];
        // Permission and special bits as four octal digits, such as "0755"; eight bytes hold that
        // and the terminator.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return path + " is open to other users (mode " + mode + ")";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> whyNotOurs(const std::string& path, EntryKind kind, OthersMay others) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return path + " cannot be examined: " + std::strerror(errno);
    return whyNotOurs(st, path, kind, others);
}

std::optional<std::string> whyNotOurs(int fd, const std::string& path, EntryKind kind,
                                      OthersMay others) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return path + " cannot be examined: " + std::strerror(errno);
    return whyNotOurs(st, path, kind, others);
}

std::optional<std::string> privateFolder(const std::string& base, const std::string& name) {
    const std::string wanted = base + "/" + name;
    // mkdir neither follows a link nor widens a folder that is there already.
    if (::mkdir(wanted.c_str(), 0700) == 0 || errno == EEXIST) {
        // A name that exists but fails the check is not an error: control falls through to the
        // mkdtemp path.
        if (!whyNotOurs(wanted, EntryKind::Folder, OthersMay::Nothing)) {
            return wanted + "/";
        }
    }
    std::string pattern = wanted + "-XXXXXX";
    // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return std::nullopt;
    }
    return std::string(buffer.data()) + "/";
}

std::optional<std::string> privateTempFolder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return std::nullopt;
    }
    // The user id in the name keeps each user's attempt at the well-known name apart.
    return privateFolder(temp.string(), "sparvel-" + std::to_string(::getuid()));
}

} // namespace sparvel
