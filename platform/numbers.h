#pragma once
// Number conversion and text that never depends on the process locale: files,
// G-code and displays always use the point as decimal separator.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

// Angles are written in degrees and computed with in radians.
inline constexpr double kDegToRad = std::numbers::pi / 180.0;

// Nearest whole number, ties to the even one, without a library call: every
// step of every generated move goes through here. Adding and taking away 2^52
// leaves no fraction bits, so the sum is rounded by the default rounding mode,
// to nearest with ties to even. Only for magnitudes below 2^52: larger ones may
// come back off by one, still as large; infinities and NaN come back as they are.
inline double nearestEvenBelow2p52(double value) {
    const double shift = std::copysign(4503599627370496.0, value); // 2^52
    return (value + shift) - shift;
}
// The same for every value: magnitudes of 2^52 and more are whole already.
inline double nearestEven(double value) {
    return std::fabs(value) < 4503599627370496.0 ? nearestEvenBelow2p52(value) : value;
}

// Whether every double within `error` of `value` rounds to the same float as
// `value` does: a value worked out a quicker way, with a known bound on how far
// it can be from the exact one, then stands for it once in single precision.
inline bool roundsToSameFloat(double value, double error) {
    // Rounding never reverses an order: when both ends of the span round to
    // one float, so does everything between them. The ends are widened by a
    // unit of the value's last place, as working them out rounds too.
    const double span = error + std::fabs(value) * 0x1p-52;
    return std::isfinite(value) &&
           static_cast<float>(value - span) == static_cast<float>(value + span);
}

// Nearest integer, ties to the even one (banker's rounding).
// NaN gives 0 and values beyond the range saturate at its ends: a NaN or an
// infinity never reaches an integer conversion, whose result would be undefined.
int64_t Round(double value);

// The same in int32, but nullopt for NaN, infinities and values outside int32,
// for callers that must refuse rather than clamp.
inline std::optional<int32_t> tryRoundToInt32(double value) {
    // What lands beyond int32 is refused, so a value too large for the quick
    // rounding needs no check of its own.
    const double r = nearestEvenBelow2p52(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

inline int32_t roundToInt32(double value) {
    if (auto r = tryRoundToInt32(value))
        return *r;
    if (value != value)
        return 0;
    return value > 0 ? INT32_MAX : INT32_MIN;
}

// R(v): reduce to single precision first, then round ties to even. This is how
// every step count and analog value is taken, so that a product landing on .5 in
// single precision goes to the even step on every machine.
inline int32_t roundSingle(double value) {
    return roundToInt32(static_cast<double>(static_cast<float>(value)));
}
inline std::optional<int32_t> tryRoundSingle(double value) {
    return tryRoundToInt32(static_cast<double>(static_cast<float>(value)));
}

// Axis quantity to board steps: R(value x resolution).
inline int32_t toSteps(double value, double resolution) {
    return roundSingle(value * resolution);
}

// Spindle speed to the 8-bit analog output: R(speed / max x 255) while speed does
// not exceed max, else 255. A negative speed or a max of zero or less gives 0.
uint8_t spindleAnalogValue(double speed, double maxSpeed);

// "%.*f": fixed notation with `decimals` digits after the point (at most
// kMaxFixedDecimals; a negative count gives none).
inline constexpr int kMaxFixedDecimals = 400;
std::string formatFixed(double value, int decimals);
// formatFixed's text appended to `out`: no string of its own, for writers of
// many numbers a line.
void appendFixed(std::string& out, double value, int decimals);
// The decimal digits of `value` appended to `out`, as std::to_string writes them.
void appendInteger(std::string& out, int64_t value);
// Fixed notation with the comma as thousands separator ("1,234.50").
std::string formatThousands(double value, int decimals);
// General format with up to 15 significant digits, trailing zeros dropped,
// exponent form below 0.0001 in magnitude or above 15 digits before the point
// ("0.005", "8000", "1E-5", "1.5E20"); "NAN", "INF", "-INF" for the non-finite.
std::string formatGeneral(double value);

// Whole-text conversions; blanks around the number are allowed, a leading '+'
// too. "inf" and "nan" are not numbers here.
std::optional<double> parseDouble(std::string_view text);
std::optional<int64_t> parseInt(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
int64_t StrToIntDef(std::string_view text, int64_t fallback);

std::string_view trimBlanks(std::string_view text);

} // namespace sparvel
