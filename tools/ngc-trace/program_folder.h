#pragma once
// What ngc-trace reads of a program folder, as the program does: the tool file,
// the user variables, the macro files and the arc radius tolerance; whatever is
// missing keeps its factory value. At the end of a run the user variables are
// saved back to their file.

#include <array>
#include <span>
#include <string>

#include "config/config_snapshot.h"
#include "config/macro_files.h"
#include "config/settings/user_variables.h"
#include "interpreter/canon_ports.h"
#include "interpreter/core_ports.h"
#include "interpreter/user_variables.h"

namespace sparvel::ngctrace {

class ProgramFolderMachine : public interp::CanonMachine {
public:
    // Reads the settings (with the machine profile's axes) and
    // "rs274ngc.tool_default" from `home` (with its trailing separator).
    explicit ProgramFolderMachine(const std::string& home);
    interp::CANON_TOOL_TABLE toolBySlot(int32_t slot) const override;
    std::array<double, 6> homePositions() const override;
    interp::HomingSettings homingSettings() const override;
    // The settings read, for the command generator and the toolpath model.
    const ConfigSnapshot& config() const { return config_; }

private:
    ConfigSnapshot config_;
};

// "Macros.ini" and "ToolChange.ini" of the folder, read at each call.
class ProgramFolderMacros : public interp::MacroSource {
public:
    explicit ProgramFolderMacros(const std::string& home) : files_(home) {}
    void ReadMacroFromFile(interp::MacroLines& list, int32_t macroid) const override {
        files_.ReadMacroFromFile(list, macroid);
    }
    void GetToolChangeLoad(interp::MacroLines& list, int32_t id) const override {
        files_.GetToolChangeLoad(list, id);
    }
    void GetToolChangeUnload(interp::MacroLines& list, int32_t id) const override {
        files_.GetToolChangeUnload(list, id);
    }

private:
    MacroFiles files_;
};

// "UserVariables.var" of the folder: read once, saved with the current values.
class ProgramFolderUserVariables : public interp::UserVariableStore {
public:
    explicit ProgramFolderUserVariables(const std::string& home);
    // The interpreter's view of the variables (names, values, limits).
    void fill(interp::UserVariableTable& table) const;
    bool SaveDataToFile(std::span<const double> currentValues) override;

private:
    std::string file_;
    TUserVariables vars_;
};

// "RadiusTolerance" of "Sparvel.ini", as the settings reader takes it.
double radiusToleranceMm(const std::string& home);

} // namespace sparvel::ngctrace
