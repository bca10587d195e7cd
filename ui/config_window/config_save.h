#pragma once
// Saving the configuration window's edits. Every check runs before anything is
// written, so a value the board or the files cannot take never leaves the
// configuration half saved; then the files, the offsets, the tool file, the
// interpreter's restart (which then loads the new tools), the main window, and
// last the board's configuration block.

#include "config/config_snapshot.h"
#include "config/configuration_store.h"
#include "config/offsets.h"
#include "config/settings/main_settings_file.h"
#include "ui/config_window/board_config_port.h"
#include "ui/config_window/config_program_host.h"
#include "ui/config_window/config_views_host.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

struct ConfigSaveServices {
    ConfigurationStore& config;
    RegistryUnit& registry;
    ConfigProgramHost& program;
    ConfigViewsHost& views;
    BoardConfigPort& board;
};

struct ConfigEdits {
    ConfigSnapshot values;                        // the window's controls
    std::optional<std::vector<TToolEntry>> tools; // the tool grid's rows, when it was shown
    bool storeOnFlash = false;
    // The offsets the operator typed; every other offset stays as it is.
    std::vector<ParameterValue> offsets{};
};

// A setting the board cannot take, as the window shows it.
struct RefusedSetting {
    std::string control;                   // the object name of its field
    std::vector<std::string_view> caption; // the source texts of its caption on the page
    int axis = -1;                         // for the fields of one axis
    bool perResolution = false;            // a value the board keeps in steps
};

// The field of the window behind a field of the board's configuration block.
std::optional<RefusedSetting> settingOfBlockField(const std::string& field, int axis);
// The field of the window behind a key of the machine profile; none for a key
// the window has no field of its own for.
std::optional<RefusedSetting> settingOfProfileKey(std::string_view key);

struct SaveRefusal {
    std::string message;                   // translated
    std::optional<RefusedSetting> setting; // when the refusal has a field
};

struct SaveOutcome {
    bool saved = false;  // the files hold the edits
    std::string message; // translated; empty when there is nothing to tell
    std::optional<RefusedSetting> refused{};
};

// The values a save takes from the controls: the DRO size and tool-bar place,
// the output bits, the filter values and the carriage flag.
ConfigSnapshot settingsToSave(ConfigSnapshot values);

// A reason the edits cannot be saved, before anything is written.
std::optional<SaveRefusal> validateEdits(const ConfigEdits& edits);

SaveOutcome SaveConfig(ConfigSaveServices services, const ConfigEdits& edits);

} // namespace sparvel
