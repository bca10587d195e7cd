/*
 * Asks the close questions in turn and refuses at the first one that says no. A running, enabled
 * machine gets only the stop hint.
 */
#include "ui/main_window/close_decision.h"

namespace sparvel {

bool mayClose(const CloseState& state, const CloseQuestions& ask) {
    if (state.machineEnabled && state.running) {
        ask.showStopHint();
        return false;
    }
    if (state.machineEnabled && !ask.confirmEnabledClose())
        return false;
    if (!ask.checkFileSave())
        return false;
    if (state.runningSD && !ask.confirmLeaveSDRun())
        return false;
    return true;
}

} // namespace sparvel
