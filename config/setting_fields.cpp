/*
 * Applies the field rules: a number loads by round-tripping through its own text and is clamped
 * only when the operator leaves it, while a choice index or track-bar position is settled at load.
 */
#include "setting_fields.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace sparvel {

std::string NumberField::text(double value) const {
    return formatFixed(value, decimals);
}

double NumberField::load(double value) const {
    // A NaN or infinite value loads as 0 instead of passing through its text.
    if (!std::isfinite(value))
        return 0;
    return parseDouble(text(value)).value_or(0);
}

NumberField::Left NumberField::leave(double value) const {
    if (!limited())
        return {value, false};
    if (value < minimum)
        return {minimum, true};
    if (value > maximum)
        return {maximum, true};
    return {value, false};
}

int ChoiceField::load(int64_t index) const {
    if (index < 0 || index >= count)
        return fallback;
    return static_cast<int>(index);
}

int TrackBarField::load(int64_t position) const {
    return static_cast<int>(std::clamp<int64_t>(position, minimum, maximum));
}

} // namespace sparvel
