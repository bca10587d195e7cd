/*
 * Adapts a program folder's settings, tool file and user variables to the interpreter's machine
 * and user-variable ports. ProgramFolderMachine reads the settings once into a snapshot and
 * answers tool, home and homing queries from that copy. ProgramFolderUserVariables reads the
 * variables file at construction and writes it back through SaveDataToFile. radiusToleranceMm
 * reads the settings afresh on each call.
 */
#include "program_folder.h"

#include <cmath>

#include "config/configuration_store.h"
#include "config/settings/main_settings_file.h"
#include "config/tool_file.h"
#include "platform/text_file.h"

namespace sparvel::ngctrace {

ProgramFolderMachine::ProgramFolderMachine(const std::string& home) {
    // The store is local: only its snapshot outlives the constructor, so later edits to the folder
    // are not seen.
    ConfigurationStore config(home);
    RegistryUnit settings(home, config);
    settings.SelectMachine();
    settings.ReadINI();
    config_ = *config.snapshot();
    // When the tool file reads as text within kLargestToolFile, the library is rebuilt from it;
    // otherwise it keeps what the settings gave.
    if (const auto text = readTextFile(home + std::string(ToolFileName), RegularFileReading::text(kLargestToolFile)))
        rebuildToolTable(config_.ToolLibrary, parseToolFile(*text).tools);
}

interp::CANON_TOOL_TABLE ProgramFolderMachine::toolBySlot(int32_t slot) const {
    // Only ID, length and diameter reach the interpreter.
    const TToolEntry tool = config_.GetToolByID(slot);
    return {tool.ID, tool.length, tool.diameter};
}

std::array<double, 6> ProgramFolderMachine::homePositions() const {
    std::array<double, 6> home{};
    for (size_t i = 0; i < home.size(); ++i)
        home[i] = config_.Axis[i].HomePosition;
    return home;
}

interp::HomingSettings ProgramFolderMachine::homingSettings() const {
    interp::HomingSettings h;
    // Every entry of axes is filled from config_.Axis, not only the first axisCount.
    h.axisCount = config_.AxisNumber + 2;
    for (size_t i = 0; i < h.axes.size(); ++i) {
        const TAxis& a = config_.Axis[i];
        h.axes[i] = {a.resolution,   a.MaxVelocity,  a.HomeVelocity1,
                     a.HomePosition, a.HomeSequence, a.ReverseHome};
    }
    // The setting is a double and is rounded to the nearest integer, halves away from zero: 2.5
    // gives 3.
    h.HmVelDiv = static_cast<int32_t>(std::lround(config_.HmVelDiv));
    return h;
}

ProgramFolderUserVariables::ProgramFolderUserVariables(const std::string& home)
    : file_(home + kUserVariablesFileName) {
    vars_.ReadUserVar(file_);
}

void ProgramFolderUserVariables::fill(interp::UserVariableTable& table) const {
    for (int i = 0; i < kUserVariableCount; ++i) {
        const TUserVariable v = vars_.get(i);
        table.set(i, {v.name, v.current, v.minv, v.maxv});
    }
}

bool ProgramFolderUserVariables::SaveDataToFile(std::span<const double> currentValues) {
    // Values beyond kUserVariableCount are ignored; a shorter span leaves the remaining variables
    // as they were read.
    for (size_t i = 0; i < currentValues.size() && i < size_t{kUserVariableCount}; ++i)
        vars_.setCurrent(static_cast<int>(i), currentValues[i]);
    // Only a FileWriteError becomes false; any other exception passes to the caller.
    try {
        vars_.SaveDataToFile(file_);
    } catch (const FileWriteError&) {
        return false;
    }
    return true;
}

double radiusToleranceMm(const std::string& home) {
    ConfigurationStore config(home);
    RegistryUnit settings(home, config);
    settings.SelectMachine();
    settings.ReadINI();
    return settings.RadiusTolerance_MM();
}

} // namespace sparvel::ngctrace
