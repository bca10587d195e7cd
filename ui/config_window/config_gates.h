#pragma once
// The gates of the configuration window's page tree: the configuration
// password, asked once per run, and the page change that it and the tool
// grid's duplicate-slot check may refuse.

#include <functional>
#include <optional>
#include <string>

namespace sparvel {

// The pages in page-control order; a tree item shows the page of its index.
enum ConfigPage : int {
    pgProgram = 0,
    pgOptions,
    pgColors,
    pgCoordinateSystems,
    pgToolLibrary,
    pgMachine,
    pgAxis,
    pgMacros,
    pgToolChange,
    pgDigitizer,
    pgJog,
    pgController,
    pgInputsOutputs,
    pgKeypad,
    kConfigPageCount
};

// The operator's side of the password question.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // The password dialog, its field emptied first; nullopt unless closed with OK.
    virtual std::optional<std::string> askPassword() = 0;
    // "Invalid password".
    virtual void showInvalidPassword() = 0;
};

class ConfigGates {
public:
    // True while the window is being built: nothing is gated then.
    bool InCreation = false;
    // Set by the first correct password; lives until the program ends.
    bool PasswordOK = false;

    // True when the configuration may be changed: during creation, without a
    // password, once the password was given in this run, or when the operator
    // types it now (exact comparison).
    bool CheckPassword(const std::string& ConfPass, PasswordPrompt& prompt);

    // A change of the tree selection to `page`: the coordinate systems and the
    // tool library need no password, every other page does; and no page changes
    // while the tool grid holds a slot twice (`noDoubleSlot` shows its own
    // message and returns false then).
    bool TVconfigChanging(int page, const std::string& ConfPass, PasswordPrompt& prompt,
                          const std::function<bool()>& noDoubleSlot);
};

} // namespace sparvel
