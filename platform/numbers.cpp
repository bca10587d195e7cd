/*
 * Converts and formats numbers with std::to_chars and std::from_chars: rounding to int64 with
 * saturation, fixed and comma-grouped decimal text, a general form with 15 significant digits, and
 * strict parsing of plain decimal text with an optional leading '+'. Each formatter of doubles
 * prints NAN, INF or -INF for non-finite values.
 */
#include "numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sparvel {

// NaN gives 0 and out-of-range values saturate: 1e19 gives the int64 maximum and -1e19 the
// minimum, while -2^63 itself converts exactly.
int64_t Round(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in double; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<int64_t>::min();
    const double r = nearestEven(value);
    if (r >= limit)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(r);
}

uint8_t spindleAnalogValue(double speed, double maxSpeed) {
    // Written with negation so NaN, which fails every comparison, also gives 0. The result scales
    // to 0..255: 250 of 1000 gives 63.75 before rounding.
    if (!(maxSpeed > 0) || !(speed > 0))
        return 0;
    if (speed > maxSpeed)
        return 255;
    return static_cast<uint8_t>(roundSingle(speed / maxSpeed * 255.0) & 0xFF);
}

namespace {

std::string nonFinite(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

} // namespace

void appendFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += nonFinite(value);
        return;
    }
    // Past the last digit a double can carry, more decimals only add zeros;
    // the cap keeps a wild count from asking for gigabytes.
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    // Sign, up to 309 integer digits, the point, the decimals.
    std::array<char, kMaxFixedDecimals + 320> text;
    const auto res = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::fixed, decimals);
    out.append(text.data(), res.ptr);
}

void appendInteger(std::string& out, int64_t value) {
    std::array<char, 24> text;
    const auto res = std::to_chars(text.data(), text.data() + text.size(), value);
    out.append(text.data(), res.ptr);
}

std::string formatFixed(double value, int decimals) {
    std::string out;
    appendFixed(out, value, decimals);
    return out;
}

std::string formatThousands(double value, int decimals) {
    // Only the integer digits are grouped, in threes from the right and outside the sign:
    // 1234567.5 with one decimal gives "1,234,567.5", and i > 0 keeps a comma from leading.
    std::string plain = formatFixed(value, decimals);
    if (!std::isfinite(value))
        return plain;
    size_t start = plain[0] == '-' ? 1 : 0;
    size_t point = plain.find('.');
    size_t intEnd = point == std::string::npos ? plain.size() : point;
    std::string out = plain.substr(0, start);
    size_t digits = intEnd - start;
    for (size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += ',';
        out += plain[start + i];
    }
    out += plain.substr(intEnd);
    return out;
}

std::string formatGeneral(double value) {
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return "0";
    // 15 significant digits in scientific form: d.dddddddddddddde±x
    char buf[64];
    // Fourteen decimals in scientific form give 15 significant digits; trailing zeros are then
    // dropped from the digit string.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    bool negative = sci[0] == '-';
    if (negative)
        sci.remove_prefix(1);
    size_t e = sci.find('e');
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Outside that range the text stays scientific with a bare 'E' exponent: 1e-5 gives "1E-5".
    // Example inside it: 0.00012 has exponent -4 and digits "12", giving "0." plus three zeros
    // plus "12".
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // Example: 123.5 gives digits "1235" and exponent 2, so three integer digits and "123.5"; 1e14
    // gives "1" followed by fourteen zeros.
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits);
        out += '.';
        out += digits.substr(intDigits);
    }
    return out;
}

// Text made only of blanks, CR, LF, VT or FF gives an empty view.
std::string_view trimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

namespace {

// Strips one leading '+' (from_chars takes only '-').
std::string_view signPrepared(std::string_view text) {
    // "+5" becomes "5", while "++5", "+-5" and a lone "+" are left for from_chars to reject.
    if (!text.empty() && text[0] == '+' && text.size() > 1 && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<double> parseDouble(std::string_view text) {
    text = signPrepared(trimBlanks(text));
    if (text.empty())
        return std::nullopt;
    // from_chars would take "inf", "nan" and hex-float spellings; numbers in
    // our files are plain decimals.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    double value = 0;
    auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed, and a value out of range such as "1e999" fails rather than
    // saturating.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseInt(std::string_view text) {
    text = signPrepared(trimBlanks(text));
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    // Base 10 only, so a value past the int64 range or with trailing text, such as "12abc", gives
    // no value, while " 42 " gives 42.
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

double StrToFloatDef(std::string_view text, double fallback) {
    return parseDouble(text).value_or(fallback);
}

int64_t StrToIntDef(std::string_view text, int64_t fallback) {
    return parseInt(text).value_or(fallback);
}

} // namespace sparvel
