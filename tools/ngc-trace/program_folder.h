#pragma once
// What ngc-trace reads of a program folder, as the program does: the tool file
// and the user variables; whatever is missing keeps its factory value.

#include <string>

#include "config/config_snapshot.h"
#include "interpreter/canon_ports.h"
#include "interpreter/user_variables.h"

namespace sparvel::ngctrace {

class ProgramFolderMachine : public interp::CanonMachine {
public:
    // Reads "rs274ngc.tool_default" from `home` (with its trailing separator).
    explicit ProgramFolderMachine(const std::string& home);
    interp::CANON_TOOL_TABLE toolBySlot(int32_t slot) const override;

private:
    ConfigSnapshot config_;
};

// Reads "UserVariables.var" from `home` into the interpreter's table.
void loadUserVariables(const std::string& home, interp::UserVariableTable& table);

} // namespace sparvel::ngctrace
