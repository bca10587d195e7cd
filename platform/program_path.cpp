#include "program_path.h"

#include <filesystem>
#include <string_view>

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
