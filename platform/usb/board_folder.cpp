#include "platform/usb/board_folder.h"

#include "platform/text_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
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
    return fs::path("/tmp") / ("sparvel-boards-" + std::to_string(::getuid()));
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
        std::string key = trim(line.substr(0, eq));
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        if (key == "description") {
            board.description = value;
        } else if (key == "vid") {
            if (auto v = parseNumber(trim(value), 16); v && *v <= 0xFFFF)
                board.vendorId = static_cast<uint16_t>(*v);
        } else if (key == "pid") {
            if (auto v = parseNumber(trim(value), 16); v && *v <= 0xFFFF)
                board.productId = static_cast<uint16_t>(*v);
        } else if (key == "location") {
            if (auto v = parseNumber(trim(value), 10))
                board.location = *v;
        }
    }
    return board;
}

std::optional<BoardDescriptor> readDevFile(const fs::path& folder,
                                           const std::string& serialNumber) {
    std::optional<std::string> text = readTextFile(boardDevPath(folder, serialNumber).string());
    if (!text)
        return std::nullopt;
    BoardDescriptor board = parseDevFile(*text);
    board.serialNumber = serialNumber;
    return board;
}

bool writeDevFile(const fs::path& folder, const BoardDescriptor& board) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return false;
        ::chmod(folder.c_str(), 0700);
    }
    return tryWriteFileAtomically(boardDevPath(folder, board.serialNumber), formatDevFile(board));
}

std::vector<BoardDescriptor> listBoards(const fs::path& folder) {
    std::vector<BoardDescriptor> boards;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return boards;
    for (const auto& entry : it) {
        const fs::path& p = entry.path();
        if (p.extension() != ".sock")
            continue;
        std::error_code typeEc;
        if (!fs::is_socket(entry.symlink_status(typeEc)))
            continue;
        std::string serial = p.stem().string();
        if (serial.empty())
            continue;
        if (auto board = readDevFile(folder, serial))
            boards.push_back(std::move(*board));
    }
    std::sort(boards.begin(), boards.end(),
              [](const auto& a, const auto& b) { return a.serialNumber < b.serialNumber; });
    return boards;
}

} // namespace sparvel::usb
