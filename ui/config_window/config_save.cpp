#include "config_save.h"

#include "machine/config_block.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "platform/translation.h"

namespace sparvel {

ConfigSnapshot settingsToSave(ConfigSnapshot s) {
    s.Carriage = s.EnableCarriage ? 1 : 0;
    GetInOptions(s);
    GetOutputBits(s);
    SetFilterValues(s);
    return s;
}

std::optional<RefusedSetting> settingOfBlockField(const std::string& field, int axis) {
    struct Entry {
        const char* field;
        RefusedSetting setting;
    };
    // The velocity and acceleration are edited on the profile editor; the
    // other axis values on the axis frame.
    static const Entry kEntries[] = {
        {"MaxSpeed", {"vel", {N_("Max velocity")}, 0, true}},
        {"MaxAccel", {"accel", {N_("Acceleration")}, 0, true}},
        {"MaxLimits", {"MaxLim", {N_("Limits"), N_("Max")}, 0, true}},
        {"MinLimits", {"MinLim", {N_("Limits"), N_("Min")}, 0, true}},
        {"HomeOffset", {"HMOffs", {N_("Home Offset")}, 0, true}},
        {"HomePosition", {"HPos", {N_("Home Position")}, 0, true}},
        {"HomeVelocity", {"HmVel", {N_("Home Velocity")}, 0, false}},
        {"Backlash", {"BacklashValue", {N_("Backlash")}, 0, true}},
        {"HomeVelocityRatio", {"HmVelDiv", {N_("Home final velocity")}, -1, false}},
        {"HomeDecel", {"HomeDecDist", {N_("Home decel. distance")}, -1, false}},
        {"THCMaxVel", {"THCZMaxVel", {N_("Max Z Velocity")}, -1, false}},
        {"THCAccel", {"THCAccel", {N_("Acceleration Z")}, -1, false}},
    };
    for (const Entry& e : kEntries) {
        if (field == e.field) {
            RefusedSetting s = e.setting;
            s.axis = s.axis < 0 ? -1 : axis;
            return s;
        }
    }
    return std::nullopt;
}

std::optional<RefusedSetting> settingOfProfileKey(std::string_view key) {
    static constexpr std::string_view kRows[] = {"1", "2", "3", "4", "5"};
    struct Row {
        std::string_view key;
        std::string_view control;
        std::string_view caption;
    };
    // The jog page shows its speeds and distances in two columns of rows
    // numbered 1 to 5: the column's caption and the row's number name one.
    static constexpr Row kNumbered[] = {
        {"JOGSpeed", "JS", N_("Jog velocity")},
        {"JOGDist", "JD", N_("Jog distances (Keypad)")},
    };
    for (const Row& r : kNumbered) {
        if (key.size() == r.key.size() + 1 && key.starts_with(r.key)) {
            const char n = key.back();
            if (n < '1' || n > '5') {
                return std::nullopt;
            }
            return RefusedSetting{std::string(r.control) + n,
                                  {r.caption, kRows[n - '1']}};
        }
    }
    if (key == "MaxJogDist") {
        return RefusedSetting{"MaxJogDist", {N_("Max jog distance (PC)")}};
    }
    // The axis keys: the axis letter, then the value.
    struct AxisRow {
        std::string_view key;
        RefusedSetting setting;
    };
    static const AxisRow kAxis[] = {
        {"Resolution", {"Resolution", {N_("Resolution")}, 0, false}},
        {"Max Velocity", {"vel", {N_("Max velocity")}, 0, false}},
        {"Acceleration", {"accel", {N_("Acceleration")}, 0, false}},
        {"Min Limit", {"MinLim", {N_("Limits"), N_("Min")}, 0, false}},
        {"Max Limit", {"MaxLim", {N_("Limits"), N_("Max")}, 0, false}},
    };
    for (int axis = 0; axis < kAxisCount && !key.empty(); ++axis) {
        if (key.substr(0, 1) != axisNames[axis]) {
            continue;
        }
        for (const AxisRow& r : kAxis) {
            if (key.substr(1) == r.key) {
                RefusedSetting setting = r.setting;
                setting.axis = axis;
                return setting;
            }
        }
    }
    return std::nullopt;
}

std::optional<SaveRefusal> validateEdits(const ConfigEdits& edits) {
    if (edits.tools && edits.tools->size() > static_cast<size_t>(kMaxTools)) {
        return SaveRefusal{_("The tool library holds more than 255 tools."), std::nullopt};
    }
    // What the next load of the profile would refuse is not saved either; the
    // first such value is named as its field shows it.
    const ConfigSnapshot toSave = settingsToSave(edits.values);
    if (const std::vector<RefusedProfileKey> refused = unacceptableValues(toSave);
        !refused.empty()) {
        return SaveRefusal{unacceptableValuesMessage(toSave).value_or(std::string()),
                           settingOfProfileKey(refused.front().key)};
    }
    try {
        // The block the board will get: a value it cannot hold stops the save here.
        (void)BuildConfigData(settingsToSave(edits.values), edits.values.HomeDelayValue);
    } catch (const ConfigRangeError& e) {
        return SaveRefusal{_("The configuration was not saved:") + std::string(" ") + e.what(),
                           settingOfBlockField(e.field(), e.axis())};
    }
    return std::nullopt;
}

SaveOutcome SaveConfig(ConfigSaveServices services, const ConfigEdits& edits) {
    if (auto refusal = validateEdits(edits)) {
        return {false, refusal->message, refusal->setting};
    }
    ConfigurationStore& config = services.config;
    ConfigProgramHost& program = services.program;
    ConfigViewsHost& views = services.views;
    const std::shared_ptr<const ConfigSnapshot> before = config.snapshot();

    config.edit([&](ConfigSnapshot& s) {
        ConfigSnapshot next = settingsToSave(edits.values);
        // The table may have changed since the window was shown (a tool
        // measurement); the grid's rows, when shown, replace it below.
        next.ToolLibrary = s.ToolLibrary;
        s = std::move(next);
    });
    try {
        services.registry.WriteINI(program.activeTool(), program.recentFiles());
        views.SetToolTreeColors();
        views.setDefaultFileExt(config.snapshot()->DefFileExt);
        storeOffsets(program.interpreterParameters(), edits.offsets);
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
    program.fillSettingCopies();
    program.rs274InitInterpreter();
    views.UpdateOriginPos();
    views.SetupGrid();
    views.fillHomeMenu();
    views.applyAxisVisibility();
    views.InitDistCombo();

    SaveOutcome outcome{true, {}};
    if (services.board.storeIfDifferent(edits.storeOnFlash) == BoardStore::Refused) {
        outcome.message = _("The controller did not accept the configuration.");
    }
    views.applyPanelOptions();
    return outcome;
}

} // namespace sparvel
