#pragma once
// What the log window shows: the lines of "Sparvel.log" followed by the lines
// the event log still holds in memory. The file is written with CR LF line
// ends; either form is read.

#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

// The log is only ever appended to and may have grown for years: the window
// shows its end, as much of it as its text area takes in a blink.
inline constexpr uint64_t kLogWindowLargestShown = uint64_t{1} << 20;

struct LogText {
    std::vector<std::string> lines;
    // Empty when the file was read or does not exist yet (a new installation
    // has written no log); otherwise why it could not be read, for the window
    // to say, while the pending lines are still shown.
    std::string readError;
};

// The file's lines from where its last `largestShown` bytes start (the first
// line whole: a line cut there is left out), after a line saying that the
// earlier ones are not shown when there are any; then the pending lines.
LogText logWindowText(const std::string& logFilePath, const std::vector<std::string>& pending,
                      uint64_t largestShown = kLogWindowLargestShown);

} // namespace sparvel
