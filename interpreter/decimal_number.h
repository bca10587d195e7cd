#pragma once
// The digits of a plain decimal number ("12.375", ".5", "7.", "000.25") as
// the double nearest to them, ties to even, with the point as separator
// whatever the locale: the same double the C library's strtod gives for the
// same text. Every number of every program line comes through here.

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace sparvel::interp {

enum class DecimalRead {
    ok,
    noDigits,      // neither before nor after the point
    unconvertible, // beyond what a double holds
};

// Reads the digits from `at` (the sign, if any, is `negative` and already
// passed), with at most one point, up to the first other character or a
// second point, never beyond `last`. `at` is left after the digits read, also
// on failure; `value` is set only on success.
inline DecimalRead readDecimal(const char*& at, const char* last, bool negative, double& value) {
    const char* const first = at;
    // The digits as one whole number: it holds 19 of them without wrapping,
    // and the count tells when it may have wrapped.
    uint64_t whole = 0;
    const char* p = at;
    unsigned digit;
    while (p < last && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
        whole = whole * 10 + digit;
        ++p;
    }
    const ptrdiff_t before = p - at;
    ptrdiff_t decimals = 0;
    if (p < last && *p == '.') {
        const char* const point = ++p;
        while (p < last && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
            whole = whole * 10 + digit;
            ++p;
        }
        decimals = p - point;
    }
    at = p;
    if (before + decimals == 0)
        return DecimalRead::noDigits;
    // A whole number up to 2^53 is exact in a double, and so is every power of
    // ten up to 10^22 (19 is the most needed here): one division of two exact
    // values is then the correctly rounded quotient, the nearest double to the
    // text.
    static constexpr double kPowers[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                           1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    if (before + decimals <= 19 && whole <= (uint64_t{1} << 53)) {
        const double magnitude = static_cast<double>(whole) / kPowers[decimals];
        value = negative ? -magnitude : magnitude;
        return DecimalRead::ok;
    }
    // Longer texts: the library's exact conversion, which knows no locale.
    double converted = 0;
    const auto [end, error] = std::from_chars(first, at, converted);
    if (error != std::errc{} || end != at)
        return DecimalRead::unconvertible;
    value = negative ? -converted : converted;
    return DecimalRead::ok;
}

} // namespace sparvel::interp
