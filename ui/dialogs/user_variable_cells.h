#pragma once
// What the user-variable grids decide about a cell, apart from the widgets:
// how a value is shown, the range a numeric cell accepts and the check of a
// typed number against it.

#include "config/settings/user_variables.h"
#include "config/typed_number.h"

#include <string>
#include <string_view>

namespace sparvel {

// A numeric cell's range; both ends 0 means no limits.
struct NumEditRange {
    double min = 0;
    double max = 0;
    bool limited() const { return !(min == 0 && max == 0); }
};

// The field a numeric cell is to the program's rule for typed numbers: the
// cell's decimals and range; a cell without limits takes what the editor takes
// for a limit, up to 1 000 000 000 either way.
NumberField numEditField(NumEditRange range, int decimals);

// A typed number for a cell: taken when it reads as a number (a comma is the
// point), has no more decimals than the cell shows and lies inside the range;
// otherwise refused with the reason, and the cell keeps its value.
TypedValue checkNumEdit(std::string_view text, NumEditRange range, int decimals);

// A value with `decimals` decimals, in exponent form when it has more than 12
// digits before the point.
std::string formatVariableValue(double value, int decimals);

// The editor's columns: 0 holds no data, then entries 0..6 of a row.
enum EditorColumn : int {
    kEditorParColumn = 1,
    kEditorNameColumn = 2,
    kEditorDecimalsColumn = 3,
    kEditorMaxColumn = 4,
    kEditorMinColumn = 5,
    kEditorDefaultColumn = 6,
    kEditorPermanentColumn = 7,
    kEditorColumnCount = 8,
};

// The range of a numeric cell of the editor for the row's definition.
NumEditRange editorCellRange(int column, const TUserVariable& row);

// The viewer's columns.
enum ViewerColumn : int {
    kViewerNumberColumn = 1,
    kViewerNameColumn = 2,
    kViewerValueColumn = 3,
    kViewerColumnCount = 4,
};

} // namespace sparvel
