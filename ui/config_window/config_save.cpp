#include "config_save.h"

#include "machine/config_block.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "platform/translation.h"

namespace sparvel {

ConfigSnapshot settingsToSave(ConfigSnapshot s) {
    s.DROFontSize = s.DROSIze;
    s.ToolBarLeftPanel = s.ToolBarOnPanel;
    s.Carriage = s.EnableCarriage ? 1 : 0;
    GetInOptions(s);
    GetOutputBits(s);
    SetFilterValues(s);
    return s;
}

std::optional<std::string> validateEdits(const ConfigEdits& edits) {
    if (edits.tools && edits.tools->size() > static_cast<size_t>(kMaxTools)) {
        return _("The tool library holds more than 255 tools.");
    }
    try {
        // The block the board will get: a value it cannot hold stops the save here.
        (void)BuildConfigData(settingsToSave(edits.values), edits.values.HomeDelayValue);
    } catch (const ConfigRangeError& e) {
        return _("The configuration was not saved:") + std::string(" ") + e.what();
    }
    return std::nullopt;
}

SaveOutcome SaveConfig(ConfigSaveServices services, const ConfigEdits& edits) {
    if (auto refusal = validateEdits(edits)) {
        return {false, *refusal};
    }
    TFconfig& config = services.config;
    ConfigWindowHost& host = services.host;
    const std::shared_ptr<const ConfigSnapshot> before = config.snapshot();

    config.edit([&](ConfigSnapshot& s) {
        ConfigSnapshot next = settingsToSave(edits.values);
        // The table may have changed since the window was shown (a tool
        // measurement); the grid's rows, when shown, replace it below.
        next.ToolLibrary = s.ToolLibrary;
        s = std::move(next);
    });
    try {
        services.registry.WriteINI(host.activeTool(), host.recentFiles());
        host.SetToolTreeColors();
        host.setDefaultFileExt(config.snapshot()->DefFileExt);
        config.WriteOffsets(host.interpreterParameters());
        if (edits.tools) {
            if (auto refusal = config.ConfirmTools(*edits.tools)) {
                return {false, *refusal};
            }
        }
        config.SaveToolFile();
    } catch (const std::runtime_error& e) {
        // The program goes on with what it ran with before, not with values
        // its files do not hold.
        config.edit([&](ConfigSnapshot& s) { s = *before; });
        return {false, _("The configuration could not be saved.") + std::string("\n") + e.what()};
    }
    host.fillSettingCopies();
    host.rs274InitInterpreter();
    host.UpdateOriginPos();
    host.SetupGrid();
    host.FillHomeMenu();
    host.applyAxisVisibility();
    host.InitDistCombo();

    SaveOutcome outcome{true, {}};
    if (services.board.storeIfDifferent(edits.storeOnFlash) == BoardStore::Refused) {
        outcome.message = _("The controller did not accept the configuration.");
    }
    host.applyPanelOptions();
    return outcome;
}

} // namespace sparvel
