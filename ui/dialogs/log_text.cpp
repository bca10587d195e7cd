#include "ui/dialogs/log_text.h"

#include "platform/translation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sparvel {
namespace {

void splitLines(const std::string& content, std::vector<std::string>& out) {
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        const bool last = end == std::string::npos;
        if (last)
            end = content.size();
        std::string line = content.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(std::move(line));
        begin = end + 1;
    }
}

} // namespace

LogText logWindowText(const std::string& logFilePath, const std::vector<std::string>& pending) {
    LogText text;
    std::error_code ec;
    if (std::filesystem::exists(logFilePath, ec)) {
        errno = 0;
        std::ifstream in(logFilePath, std::ios::binary);
        if (!std::filesystem::is_regular_file(logFilePath, ec)) {
            text.readError = _("not a regular file");
        } else if (!in) {
            text.readError = errno != 0 ? std::strerror(errno) : _("cannot be opened");
        } else {
            const std::string content{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
            if (in.bad())
                text.readError = _("read error");
            else
                splitLines(content, text.lines);
        }
    }
    text.lines.insert(text.lines.end(), pending.begin(), pending.end());
    return text;
}

} // namespace sparvel
