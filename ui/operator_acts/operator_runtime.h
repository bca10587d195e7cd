#pragma once
// The objects the operator program keeps for its whole run, wired together:
// the configuration store and its settings files, the event log, the board's
// ports onto the controller library, the controller object, the interpreter
// session (front end, generator, toolpath model), the maintenance counters and
// the recent-files list. The main window owns one and lends it its hosts.
// Nothing here needs a display.

#include "config/configuration_store.h"
#include "config/settings/main_settings_file.h"
#include "config/settings/maintenance_counters.h"
#include "config/settings/recent_files.h"
#include "run/front_end_parameters.h"
#include "run/interpreter_session.h"
#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/library_board_port.h"
#include "machine/library_run_board_port.h"
#include "machine/machine_state.h"
#include "machine/sd_card_port.h"
#include "platform/clock.h"

#include <memory>
#include <string>

namespace sparvel {

struct RuntimeHosts {
    ControllerHost& controller;
    FrontEndHost& frontEnd;
};

class OperatorRuntime {
public:
    // `programPath` with its trailing separator. Reads nothing yet.
    OperatorRuntime(std::string programPath, RuntimeHosts hosts,
                    MachineState& state = machineState(), Clock& clock = realClock());
    OperatorRuntime(const OperatorRuntime&) = delete;
    OperatorRuntime& operator=(const OperatorRuntime&) = delete;

    // Selects the machine profile and marks the session open in "Sparvel.ini".
    // Throws IniWriteError when the program folder cannot be written.
    void CheckINI();
    // Every setting and the interface language they hold; then the tool
    // table, the offsets, the user variables, the maintenance counters and
    // the recent files. Returns the operator's messages, in that language,
    // about lines of the tool file and of the user-variables file that were
    // not loaded. Settings files that were there and not read hold the
    // board's configuration back (MachineState::SettingsUnconfirmed) until
    // the operator has chosen (unread_settings.h).
    struct LoadMessages {
        std::optional<std::string> tools;
        std::optional<std::string> userVariables;
        // the maintenance counters' and the event log's files refused, each
        // naming its file: what they hold is kept in memory only
        std::vector<std::string> memoryOnly;
    };
    LoadMessages loadSettings();
    // The interface language of the settings: 0 Italian, 1 English, 2 German.
    int32_t languageIndex() const;
    // Applies a language index to the interpreter's messages and the catalogues.
    void applyLanguage(int32_t index);

    const std::string& ProgramPath() const { return programPath_; }
    MachineState& state() { return state_; }
    Clock& clock() { return clock_; }
    ConfigurationStore& config() { return config_; }
    RegistryUnit& registry() { return registry_; }
    EventLog& log() { return log_; }
    BoardPort& boardPort() { return boardPort_; }
    RunBoardPort& runBoardPort() { return runBoardPort_; }
    SdCardPort& sdCard() { return sdCard_; }
    // The program's own temporary folder (TempDir), with its trailing '/'.
    const std::string& TempDir() const { return tempDir_; }
    TControllerCom& controller() { return controller_; }
    InterpreterSession& session() { return session_; }
    InterpreterFrontEnd& frontEnd() { return session_.frontEnd(); }
    // The interpreter's parameters, which own the work offsets.
    InterpreterParameters& parameters() { return parameters_; }
    TMaintenanceCounters& maintenance() { return maintenance_; }
    TMRUList& recentFiles() { return recentFiles_; }

private:
    std::string programPath_;
    MachineState& state_;
    Clock& clock_;
    ConfigurationStore config_;
    RegistryUnit registry_;
    EventLog log_;
    LibraryBoardPort boardPort_;
    LibraryRunBoardPort runBoardPort_;
    LibrarySdCardPort sdCard_;
    std::string tempDir_;
    TMaintenanceCounters maintenance_;
    TControllerCom controller_;
    InterpreterSession session_;
    FrontEndParameters parameters_{session_.frontEnd()};
    TMRUList recentFiles_;
};

// The folder whose "locale/" holds the catalogues: the program folder when it
// has them, else the executable's (a program folder given on the command line
// holds only settings).
std::string catalogueFolder(const std::string& programPath);

// The catalogue folder name of a language index: "it_IT", "en_US", "de_DE".
std::string_view catalogueLanguage(int32_t index);

} // namespace sparvel
