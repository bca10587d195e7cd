#pragma once
// An event log for tests: every line carries one fixed time and its texts stay
// untranslated, so that a test compares what was logged and nothing else.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/event_log.h"
#include "machine/log_clock.h"

namespace sparvel::test_support {

inline EventLog fixedTimeEventLog(const std::string& folder) {
    return EventLog(folder, std::make_shared<FixedLogClock>(LocalDateTime{2026, 1, 2, 3, 4, 5, 0}),
                    [](std::string_view s) { return std::string(s); });
}

// The lines not yet written, each without the time in front.
inline std::vector<std::string> logTexts(const EventLog& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.pendingLines())
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

} // namespace sparvel::test_support
