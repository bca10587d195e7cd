/*
 * Holds the MDI line's trimming and history, and looks up the jog speed of the slider step in the
 * configuration's table.
 */
#include "ui_base/session/operator_session.h"

#include <algorithm>

namespace sparvel {

std::string OperatorSession::trimmedMdiLine() const {
    constexpr const char* kBlanks = " \t\r\n\v\f";
    // An empty line or one of blanks only gives an empty string.
    const size_t first = mdiLine_.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return mdiLine_.substr(first, mdiLine_.find_last_not_of(kBlanks) - first + 1);
}

std::string OperatorSession::confirmMdiLine() {
    std::string line = trimmedMdiLine();
    if (!line.empty() &&
        std::find(mdiHistory_.begin(), mdiHistory_.end(), line) == mdiHistory_.end())
        mdiHistory_.push_back(line);
    return line;
}

double OperatorSession::jogSpeedMmPerMin(const ConfigSnapshot& config) const {
    // The step is clamped to 1..5 and made 0-based, so a step of 7 reads index 4.
    const size_t step = static_cast<size_t>(std::clamp(jogSpeedStep, 1, kJogSpeedSteps) - 1);
    return config.*ConfigSnapshot::jogSpeeds()[step];
}

} // namespace sparvel
