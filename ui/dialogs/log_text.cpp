#include "ui/dialogs/log_text.h"

#include "platform/text_file.h"
#include "platform/translation.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace sparvel {

LogText logWindowText(const std::string& logFilePath, const std::vector<std::string>& pending) {
    LogText text;
    // Read only as a regular file and only as far as its size: a pipe named
    // like the log would otherwise hold the window's thread for good.
    errno = 0;
    RegularFileRead read = readRegularFile(logFilePath);
    switch (read.outcome) {
    case RegularFileRead::Outcome::Read:
        for (std::string_view line : splitLines(read.bytes))
            text.lines.emplace_back(line);
        break;
    case RegularFileRead::Outcome::Missing:
        break;
    case RegularFileRead::Outcome::NotRegular:
        text.readError = _("not a regular file");
        break;
    case RegularFileRead::Outcome::Unreadable:
    case RegularFileRead::Outcome::HoldsNul: // not asked for
    case RegularFileRead::Outcome::Stopped:
        text.readError = errno != 0 ? std::strerror(errno) : _("cannot be opened");
        break;
    }
    text.lines.insert(text.lines.end(), pending.begin(), pending.end());
    return text;
}

} // namespace sparvel
