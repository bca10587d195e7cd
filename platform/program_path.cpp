#include "program_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

std::string withTrailingSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return withTrailingSeparator(std::filesystem::current_path().string());
    return withTrailingSeparator(exe.parent_path().string());
}

std::optional<std::string> prepareProgramFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string name = folder; // named without the trailing separator
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const fs::path path(name);
    std::error_code ec;
    // The settings hold the operator password in clear: a folder the program
    // makes is its user's alone (one the operator made is left as it is).
    std::vector<fs::path> missing;
    for (fs::path p = path; !p.empty() && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return path.string() + " cannot be made: " + std::strerror(errno);
    if (!fs::is_directory(path, ec))
        return path.string() + " is not a folder";
    // The mode bits alone do not tell: a read-only file system, or a network
    // share that takes root for nobody, refuses a write that they allow.
    std::string probe = (path / ".sparvel-write-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return path.string() + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

std::string programPathFromArgs(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--home" && i + 1 < argc)
            return withTrailingSeparator(
                std::filesystem::absolute(argv[i + 1]).lexically_normal().string());
        if (arg.starts_with("--home="))
            return withTrailingSeparator(
                std::filesystem::absolute(std::string(arg.substr(7))).lexically_normal().string());
    }
    return executableFolder();
}

} // namespace sparvel
