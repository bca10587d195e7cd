/*
 * Maps a numeric cell's range onto the shared typed-number rule, formats variable values, and
 * picks each editor column's range from the row's own limits, so Max cannot go below Min and
 * Default stays between them.
 */
#include "ui/dialogs/user_variable_cells.h"

#include "platform/numbers.h"

#include <cmath>
#include <cstdio>

namespace sparvel {

namespace {
constexpr double kEditorLimit = 1000000000.0;
}

NumberField numEditField(NumEditRange range, int decimals) {
    // An unlimited range (both ends 0) becomes -1 000 000 000 to 1 000 000 000.
    if (!range.limited())
        return {decimals, -kEditorLimit, kEditorLimit};
    return {decimals, range.min, range.max};
}

TypedValue checkNumEdit(std::string_view text, NumEditRange range, int decimals) {
    return takeTyped(text, numEditField(range, decimals));
}

std::string formatVariableValue(double value, int decimals) {
    // From 1e12 up the exponent form is used: 1.5e12 with 2 decimals gives 1.50E+12; negative
    // decimals count as 0.
    if (std::isfinite(value) && std::fabs(value) >= 1e12) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*E", decimals < 0 ? 0 : decimals, value);
        return text;
    }
    return formatFixed(value, decimals);
}

NumEditRange editorCellRange(int column, const TUserVariable& row) {
    switch (column) {
    case kEditorDecimalsColumn:
        return {0, kMaxUserVariableDecimals};
    case kEditorMaxColumn:
        return {row.minv, kEditorLimit};
    case kEditorMinColumn:
        return {-kEditorLimit, row.maxv};
    case kEditorDefaultColumn:
        return {row.minv, row.maxv};
    // Other columns get both ends 0, which NumEditRange reads as no limits.
    default:
        return {};
    }
}

} // namespace sparvel
