#pragma once
// What the user-variable windows do with the operator's edits, apart from the
// grids themselves: the viewer changes current values, the editor changes
// definitions.

#include "config/settings/user_variables.h"

#include <span>
#include <string>

namespace sparvel {

// A value the operator changed in the viewer.
struct UserVariableValueChange {
    int index = 0; // variable index 0..199
    double current = 0;
};

// The viewer's Ok. Returns true when a permanent variable was among the
// changes: the file has then been written, and the interpreter must be
// initialised again. A change of volatile variables only is neither saved nor
// followed by a re-initialisation. Throws FileWriteError.
bool SaveViewerValues(TUserVariables& vars, std::span<const UserVariableValueChange> changed,
                      const std::string& fileName);

// One row of the editor: row i defines variable i.
struct TUserVariableRow {
    TUserVariable variable; // name, permanent, default, minimum, maximum, decimals
    bool Changed = false;
};

// The editor's check before saving: the first changed row whose default lies
// outside its limits, or -1. Unchanged rows are not checked.
int CheckValues(std::span<const TUserVariableRow> rows);

// The editor's Save: each changed row's definition replaces its variable's,
// whose current value becomes the default; unchanged variables keep their
// current values. Then the whole file; the marks are cleared. Throws
// FileWriteError.
void SaveDataFromTree(TUserVariables& vars, std::span<TUserVariableRow> rows,
                      const std::string& fileName);

} // namespace sparvel
