#include "ui/dialogs/log_text.h"

#include "platform/filled_in.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace sparvel {

LogText logWindowText(const std::string& logFilePath, const std::vector<std::string>& pending,
                      uint64_t largestShown) {
    LogText text;
    // Read only as a regular file and only as far as its size: a pipe named
    // like the log would otherwise hold the window's thread for good.
    errno = 0;
    // One byte before the end shown tells whether its first line is whole.
    RegularFileRead read =
        readRegularFile(logFilePath, RegularFileReading::tail(std::min(largestShown, UINT64_MAX - 1) + 1));
    switch (read.outcome) {
    case RegularFileRead::Outcome::Read: {
        std::string_view bytes = read.bytes;
        if (bytes.size() < read.size) {
            const size_t lineStart = bytes.find('\n');
            bytes.remove_prefix(lineStart == std::string_view::npos ? bytes.size() : lineStart + 1);
            text.lines.push_back(filledIn(_("Earlier lines of %1 are not shown here."), {logFilePath}));
        }
        for (std::string_view line : splitLines(bytes))
            text.lines.emplace_back(line);
        break;
    }
    case RegularFileRead::Outcome::Missing:
        break;
    case RegularFileRead::Outcome::NotRegular:
        text.readError = _("not a regular file");
        break;
    case RegularFileRead::Outcome::Unreadable:
    case RegularFileRead::Outcome::HoldsNul: // not asked for
    case RegularFileRead::Outcome::TooLarge: // not asked for
    case RegularFileRead::Outcome::Stopped:
        text.readError = errno != 0 ? std::strerror(errno) : _("cannot be opened");
        break;
    }
    text.lines.insert(text.lines.end(), pending.begin(), pending.end());
    return text;
}

} // namespace sparvel
