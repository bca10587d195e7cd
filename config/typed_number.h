#pragma once
// The one reading of a number the operator types, shared by every numeric field,
// grid cell and cell editor of the program. Operators of Italian and German
// desktops type a comma for the decimal point by habit, so a comma is read as
// the point; a text with a second separator, or a blank or an apostrophe inside,
// is no number at all, so a thousands separator can never join the digits on
// either side of it and make a value ten or a thousand times larger.

#include "config/setting_fields.h"

#include <optional>
#include <string_view>

namespace sparvel {

// What a typed character puts into a number being typed, 0 when it is dropped.
// Digits pass; a comma becomes the point; a second separator, a blank or an
// apostrophe pass as typed so that taking the text refuses it whole; '-' passes
// only at the first two caret positions; anything else is dropped.
char32_t typedNumberKey(char32_t key, int caret);

// The text as a number: blanks around it, an optional '-', digits with at most
// one decimal separator ('.' or ','). Nothing else: no group separator, no
// exponent, no '+', not a lone "-" or ".".
std::optional<double> readTypedNumber(std::string_view text);

// The largest magnitude a field without limits takes: a typing slip of a few
// extra digits is refused rather than stored.
inline constexpr double kLargestTypedNumber = 999999.999;

enum class TypedRefusal { None, Empty, NotANumber, TooManyDecimals, OutOfRange };

struct TypedValue {
    double value = 0;
    TypedRefusal refusal = TypedRefusal::None;
    bool taken() const { return refusal == TypedRefusal::None; }
};

// The lowest and highest value a field takes from the operator: its limits,
// or +-kLargestTypedNumber when it has none.
double typedMinimum(const NumberField& field);
double typedMaximum(const NumberField& field);

// The text taken into a field: a number, with no more decimals than the field
// shows (trailing zeros aside), inside the field's range.
TypedValue takeTyped(std::string_view text, const NumberField& field);

} // namespace sparvel
