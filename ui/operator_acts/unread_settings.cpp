/*
 * Collects, for each settings source the start could not read (the general settings, the machine
 * profiles and the interpreter's parameter file), one text saying what went wrong and one saying
 * what would be used instead, then asks the operator once whether to go on. confirmUnreadSettings
 * builds the question from unreadSettings. It sets MachineState::SettingsUnconfirmed before the
 * dialog opens and clears it only after a Yes. Both functions take `parameterInit`, so they must
 * run after the interpreter's start has produced that code.
 */
#include "ui/operator_acts/unread_settings.h"

#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/kit/dialog_service.h"

#include "config/config_types.h"
#include "interpreter/error_codes.h"
#include "platform/filled_in.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"

namespace sparvel {

// Each test stands on its own, so any subset may appear, always in the order settings, profiles,
// parameter file; an empty vector means everything was read.
std::vector<UnreadSetting> unreadSettings(OperatorRuntime& runtime, int32_t parameterInit) {
    std::vector<UnreadSetting> unread;
    const RegistryUnit& registry = runtime.registry();
    if (registry.settingsUnread())
        unread.push_back({registry.settingsRefusal(),
                          filledIn(_("Sparvel would use the settings of a new installation and "
                                     "the machine profile \"%1\"."),
                                   {DefaultMachine})});
    if (registry.profilesUnread())
        unread.push_back({registry.profilesRefusal(),
                          filledIn(_("Sparvel would use the factory values of the machine "
                                     "profile \"%1\"."),
                                   {runtime.config().snapshot()->CurrentMachine})});
    // Any code other than RS274NGC_OK counts as unread. The front end's own refusal is preferred;
    // only when it is empty is a text built from the program path plus varFileName and the
    // interpreter's message for the code.
    if (parameterInit != interp::RS274NGC_OK) {
        InterpreterFrontEnd& fe = runtime.frontEnd();
        std::string refusal = fe.parameterFileRefusal();
        if (refusal.empty())
            refusal = filledIn(_("The parameter file %1 cannot be used: %2"),
                               {runtime.ProgramPath() + std::string(varFileName),
                                fe.messageText(parameterInit)});
        unread.push_back({std::move(refusal),
                          _("Sparvel would use work offsets of zero in every coordinate system, "
                            "with G54 active.")});
    }
    return unread;
}

bool confirmUnreadSettings(OperatorRuntime& runtime, DialogService& dialogs,
                           int32_t parameterInit) {
    const std::vector<UnreadSetting> unread = unreadSettings(runtime, parameterInit);
    // With nothing unread there is no dialog and the flag is left untouched.
    if (unread.empty())
        return true;
    // Set before the operator is asked: a board met meanwhile is not
    // configured from values nobody chose.
    MachineState& state = runtime.state();
    state.SettingsUnconfirmed = true;
    std::string text;
    for (const UnreadSetting& setting : unread)
        text += setting.refusal + "\n" + setting.instead + "\n\n";
    text += _("Until you choose, the controller is not configured and the machine does not move. "
              "Go on with these values? The files that could not be read are left as they are; "
              "No ends Sparvel.");
    // On No the flag stays set and the front end is not touched.
    if (!dialogs.askYesNo(DialogService::Icon::Warning, qtr(N_("Settings not read")),
                          QString::fromStdString(text)))
        return false;
    // Factory parameters are loaded only for a failed parameter start; nothing is loaded here for
    // the other two entries.
    if (parameterInit != interp::RS274NGC_OK)
        runtime.frontEnd().useFactoryParameters();
    // Cleared only after the factory parameters are in place.
    state.SettingsUnconfirmed = false;
    return true;
}

} // namespace sparvel
