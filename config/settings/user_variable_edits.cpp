/*
 * Applies the user-variable windows' edits to TUserVariables and writes the variables file when
 * needed. SaveViewerValues sets current values and saves only if a permanent variable was touched.
 * CheckValues and SaveDataFromTree serve the editor: the first finds a changed row with an
 * out-of-limits default, and the second stores the changed rows.
 */
#include "user_variable_edits.h"

namespace sparvel {

bool SaveViewerValues(TUserVariables& vars, std::span<const UserVariableValueChange> changed,
                      const std::string& fileName) {
    bool permanentChanged = false;
    for (const UserVariableValueChange& c : changed) {
        vars.setCurrent(c.index, c.current);
        // Checked after setCurrent for each change. One permanent variable among several changes
        // is enough to save the whole of vars.
        if (vars.get(c.index).permanent)
            permanentChanged = true;
    }
    if (permanentChanged)
        vars.SaveDataToFile(fileName);
    return permanentChanged;
}

int CheckValues(std::span<const TUserVariableRow> rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Changed && rows[i].variable.isOutsideLimits(rows[i].variable.default_))
            return static_cast<int>(i);
    return -1;
}

void SaveDataFromTree(TUserVariables& vars, std::span<TUserVariableRow> rows,
                      const std::string& fileName) {
    // Rows beyond kUserVariableCount are ignored, so a longer span never indexes past the
    // variables.
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kUserVariableCount); ++i) {
        if (!rows[i].Changed)
            continue;
        TUserVariable v = rows[i].variable;
        v.current = v.default_;
        vars.set(static_cast<int>(i), v);
        rows[i].Changed = false;
    }
    vars.SaveDataToFile(fileName);
}

} // namespace sparvel
