#include "ui/operator_acts/operator_runtime.h"

#include "machine/log_clock.h"
#include "machine/setting_copies.h"
#include "platform/private_folder.h"
#include "platform/program_path.h"
#include "platform/translation.h"

#include <filesystem>

namespace sparvel {

std::string catalogueFolder(const std::string& programPath) {
    std::error_code ec;
    if (std::filesystem::is_directory(programPath + "locale", ec))
        return programPath;
    return executableFolder();
}

std::string_view catalogueLanguage(int32_t index) {
    switch (index) {
    case 0: return "it_IT";
    case 2: return "de_DE";
    default: return "en_US";
    }
}

OperatorRuntime::OperatorRuntime(std::string programPath, RuntimeHosts hosts, MachineState& state,
                                 Clock& clock)
    : programPath_(std::move(programPath)), state_(state), clock_(clock), config_(programPath_),
      registry_(programPath_, config_), log_(programPath_, std::make_shared<SystemLogClock>()),
      maintenance_(programPath_ + "Maintenance.ini",
                   [this] {
                       AxisValues steps{};
                       const auto s = config_.snapshot();
                       for (size_t i = 0; i < steps.size(); ++i)
                           steps[i] = s->Axis[i].resolution;
                       return steps;
                   }),
      controller_(ControllerComContext{state_, config_, boardPort_, hosts.controller, log_, clock_,
                                       &maintenance_}),
      session_(InterpreterSessionContext{state_, config_, hosts.frontEnd, log_, clock_}) {
    setTranslationFolder(catalogueFolder(programPath_));
    // Files dragged out of the card land here; one folder per user, kept
    // between runs so that a drop still being read is not pulled away, and
    // reachable by that user alone.
    tempDir_ = privateTempFolder().value_or(programPath_);
}

void OperatorRuntime::CheckINI() {
    registry_.CheckINI();
}

OperatorRuntime::LoadMessages OperatorRuntime::loadSettings() {
    registry_.ReadINI();
    // What the other files say of themselves is said in the operator's
    // language, which the settings just read hold.
    applyLanguage(languageIndex());
    // Until the operator has chosen to go on without them, no board is
    // configured from the values standing in for them.
    state_.SettingsUnconfirmed = registry_.settingsUnread() || registry_.profilesUnread();
    LoadMessages messages;
    const ConfigurationStore::ToolFileLoad tools = config_.loadToolFile();
    std::vector<RefusedFileLine> refused;
    std::string variablesRefusal;
    state_.UserVariables.ReadUserVar(programPath_ + kUserVariablesFileName, &refused, &variablesRefusal);
    maintenance_.readFile();
    registry_.ReadMRU(recentFiles_);
    fillSettingCopies(state_, *config_.snapshot(), registry_);
    session_.loadSettings();
    messages.tools = tools.message();
    if (!refused.empty())
        messages.userVariables = refusedLinesMessage(kUserVariablesFileName, refused);
    if (!variablesRefusal.empty())
        messages.userVariables = variablesRefusal;
    // The counters and the event log are kept in files of their own: one that
    // is there and refused keeps them in memory only, which the operator is told.
    for (std::string refusal : {maintenance_.readRefusal(), log_.fileRefusal()})
        if (!refusal.empty())
            messages.memoryOnly.push_back(std::move(refusal));
    return messages;
}

int32_t OperatorRuntime::languageIndex() const {
    return config_.snapshot()->language;
}

void OperatorRuntime::applyLanguage(int32_t index) {
    session_.frontEnd().SetLanguage(index);
    setLanguage(catalogueLanguage(index));
}

} // namespace sparvel
