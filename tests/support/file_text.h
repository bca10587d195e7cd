#pragma once
// A file's whole content in one call, for tests that prepare files and check
// what the program wrote. Bytes pass unchanged (no line-end translation).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace sparvel::test_support {

// Empty when the file is missing.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace sparvel::test_support
