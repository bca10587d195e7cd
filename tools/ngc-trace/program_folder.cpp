#include "program_folder.h"

#include "config/settings/user_variables.h"
#include "config/text_file.h"
#include "config/tool_file.h"

namespace sparvel::ngctrace {

ProgramFolderMachine::ProgramFolderMachine(const std::string& home) {
    if (const auto text = readTextFile(home + std::string(ToolFileName)))
        rebuildToolTable(config_.ToolLibrary, parseToolFile(*text).tools);
}

interp::CANON_TOOL_TABLE ProgramFolderMachine::toolBySlot(int32_t slot) const {
    const TToolEntry tool = config_.GetToolByID(slot);
    return {tool.ID, tool.length, tool.diameter};
}

void loadUserVariables(const std::string& home, interp::UserVariableTable& table) {
    TUserVariables vars;
    vars.ReadUserVar(home + kUserVariablesFileName);
    for (int i = 0; i < kUserVariableCount; ++i) {
        const TUserVariable v = vars.get(i);
        table.set(i, {v.name, v.current, v.minv, v.maxv});
    }
}

} // namespace sparvel::ngctrace
