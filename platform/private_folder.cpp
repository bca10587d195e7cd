#include "platform/private_folder.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

namespace {

bool ownedAndClosed(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> privateFolder(const std::string& base, const std::string& name) {
    const std::string wanted = base + "/" + name;
    // mkdir neither follows a link nor widens a folder that is there already.
    if (::mkdir(wanted.c_str(), 0700) == 0 || errno == EEXIST) {
        if (ownedAndClosed(wanted)) {
            return wanted + "/";
        }
    }
    std::string pattern = wanted + "-XXXXXX";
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
    return privateFolder(temp.string(), "sparvel-" + std::to_string(::getuid()));
}

} // namespace sparvel
