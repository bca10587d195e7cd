#pragma once
// What the log window shows: the lines of "Sparvel.log" followed by the lines
// the event log still holds in memory. The file is written with CR LF line
// ends; either form is read.

#include <string>
#include <vector>

namespace sparvel {

struct LogText {
    std::vector<std::string> lines;
    // Empty when the file was read or does not exist yet (a new installation
    // has written no log); otherwise why it could not be read, for the window
    // to say, while the pending lines are still shown.
    std::string readError;
};

LogText logWindowText(const std::string& logFilePath, const std::vector<std::string>& pending);

} // namespace sparvel
