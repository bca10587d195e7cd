/*
 * Applies the configuration password and the page-change gate; the first correct password sets
 * PasswordOK, so later checks pass without asking.
 */
#include "config_gates.h"

namespace sparvel {

bool ConfigGates::CheckPassword(const std::string& ConfPass, PasswordPrompt& prompt) {
    if (InCreation || ConfPass.empty() || PasswordOK) {
        return true;
    }
    const std::optional<std::string> typed = prompt.askPassword();
    if (!typed) {
        return false;
    }
    if (*typed != ConfPass) {
        prompt.showInvalidPassword();
        return false;
    }
    PasswordOK = true;
    return true;
}

bool ConfigGates::TVconfigChanging(int page, const std::string& ConfPass, PasswordPrompt& prompt,
                                   const std::function<bool()>& noDoubleSlot) {
    const bool free = page == pgCoordinateSystems || page == pgToolLibrary;
    if (!free && !CheckPassword(ConfPass, prompt)) {
        return false;
    }
    // With no duplicate-slot check given, the change goes through; the password is checked first,
    // so a refusal there never runs it.
    return !noDoubleSlot || noDoubleSlot();
}

} // namespace sparvel
