#pragma once
// Whether the main window may close, asked in the order an operator expects:
// a running machine is never closed from under the operator (only a hint to
// stop it first); an enabled machine asks for confirmation; a modified program
// is offered for saving; a program running from the board's card is only left
// running after a last question. Each question is asked only when the earlier
// ones allowed closing.

#include <functional>

namespace sparvel {

struct CloseState {
    bool machineEnabled = false;
    bool running = false;
    bool runningSD = false;
};

struct CloseQuestions {
    // "Stop machine." at the Stop button.
    std::function<void()> showStopHint;
    // "Are you sure you want to close?": true for Yes.
    std::function<bool()> confirmEnabledClose;
    // The save prompt for a modified program: false when the operator cancelled
    // (or the save failed).
    std::function<bool()> checkFileSave;
    // "A work is running on SD. Quit Sparvel-CNC?": true for Yes.
    std::function<bool()> confirmLeaveSDRun;
};

bool mayClose(const CloseState& state, const CloseQuestions& ask);

} // namespace sparvel
