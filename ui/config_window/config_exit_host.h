#pragma once
// Where the configuration window leads out of itself: back to the main window
// once it closed, on to the user variables' editor, or out of the program.
// Every call is on the main thread.

namespace sparvel {

class ConfigExitHost {
public:
    virtual ~ConfigExitHost() = default;

    // After the window closed: tbTHC visible with EnableTHC, CompiledOK := false,
    // ScaleOrigin, feedOverrideSlider enabled unless UseADFOverride.
    virtual void afterConfigClosed() = 0;
    // The user-variable grid editor, modally ("Parameters Editor").
    virtual void showUserVariables() = 0;
    // Ends the program (after the board's USB product id was rewritten).
    virtual void closeProgram() = 0;
};

} // namespace sparvel
