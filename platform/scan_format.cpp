/*
 * Reads values out of a text by a scanf-like format, walking the format and the input with two
 * cursors. A blank in the format skips any run of input blanks, and other format characters must
 * match the input exactly. Each directive takes the next target in order and fills it through
 * readInt, readReal or a blank-delimited word. The result counts the stored conversions, or is -1
 * when the input ends before the first one.
 */
#include "scan_format.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace sparvel {

namespace {

// The cast to unsigned char keeps a negative char from reaching isspace, which is undefined for
// such values.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(std::string_view in, size_t& pos) {
    while (pos < in.size() && isBlank(in[pos]))
        ++pos;
}

// Longest prefix at `pos` that reads as a decimal integer; false if none.
bool readInt(std::string_view in, size_t& pos, int& out) {
    size_t p = pos;
    bool negative = false;
    // The sign is only noted here; from_chars below sees the digits alone, and the sign is applied
    // afterwards.
    if (p < in.size() && (in[p] == '+' || in[p] == '-'))
        negative = in[p++] == '-';
    size_t digitsStart = p;
    while (p < in.size() && isDigit(in[p]))
        ++p;
    if (p == digitsStart)
        return false;
    // The digits are read as a long long so that an int's range can be checked. Example:
    // "-2147483648" has digits above INT_MAX, so it saturates to INT_MIN, which is also its exact
    // value.
    long long value = 0;
    auto res = std::from_chars(in.data() + digitsStart, in.data() + p, value);
    // sscanf's overflow is undefined; we saturate.
    if (res.ec == std::errc::result_out_of_range || value > std::numeric_limits<int>::max())
        value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    else if (negative)
        value = -value;
    out = static_cast<int>(value);
    pos = p;
    return true;
}

// Longest prefix at `pos` of the form [sign] digits [. digits] [e [sign] digits].
bool readReal(std::string_view in, size_t& pos, double& out) {
    size_t p = pos;
    if (p < in.size() && (in[p] == '+' || in[p] == '-'))
        ++p;
    size_t mantissa = p;
    while (p < in.size() && isDigit(in[p]))
        ++p;
    size_t intDigits = p - mantissa;
    size_t fracDigits = 0;
    // A dot is taken only when digits stand on either side of it. So "5." reads as 5 with the dot
    // consumed, while a lone "." reads nothing.
    if (p < in.size() && in[p] == '.') {
        size_t q = p + 1;
        while (q < in.size() && isDigit(in[q]))
            ++q;
        fracDigits = q - p - 1;
        if (intDigits + fracDigits > 0)
            p = q;
    }
    if (intDigits + fracDigits == 0)
        return false;
    // An exponent is taken only when digits follow it. "1e" reads 1 and leaves the "e" in the
    // input.
    if (p < in.size() && (in[p] == 'e' || in[p] == 'E')) {
        size_t q = p + 1;
        if (q < in.size() && (in[q] == '+' || in[q] == '-'))
            ++q;
        size_t expDigits = q;
        while (q < in.size() && isDigit(in[q]))
            ++q;
        if (q > expDigits)
            p = q;
    }
    const char* first = in.data() + pos;
    // from_chars rejects a leading '+', so it is stepped over; a '-' is left for from_chars to
    // parse.
    if (*first == '+')
        ++first;
    double value = 0;
    auto res = std::from_chars(first, in.data() + p, value);
    if (res.ec == std::errc::invalid_argument)
        return false;
    out = value; // out of range: from_chars leaves value 0 and reports; keep sscanf's spirit
    if (res.ec == std::errc::result_out_of_range)
        out = (*first == '-') ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
    pos = p;
    return true;
}

} // namespace

int DeFormat(std::string_view in, std::string_view fmt, std::span<const ScanTarget> targets) {
    size_t pos = 0;
    size_t f = 0;
    size_t next = 0;
    int stored = 0;
    while (f < fmt.size()) {
        char c = fmt[f];
        if (isBlank(c)) {
            skipBlanks(in, pos);
            ++f;
            continue;
        }
        // This covers a literal character, or "%%", which matches a single '%' in the input.
        if (c != '%' || (f + 1 < fmt.size() && fmt[f + 1] == '%')) {
            if (c == '%')
                ++f;
            // When the input ends at a literal, the result is -1 only if nothing was stored yet.
            if (pos >= in.size())
                return stored == 0 ? -1 : stored;
            if (in[pos] != fmt[f])
                return stored;
            ++pos;
            ++f;
            continue;
        }
        // Directive.
        ++f;
        bool isLong = false;
        // The 'l' is accepted and ignored, so "%lf" and "%f" both fill a double.
        if (f < fmt.size() && fmt[f] == 'l') {
            isLong = true;
            ++f;
        }
        if (f >= fmt.size())
            return stored;
        char kind = fmt[f++];
        (void)isLong;
        // Every directive skips leading blanks, %s included. After this, %s always takes at least
        // one character.
        skipBlanks(in, pos);
        if (pos >= in.size())
            return stored == 0 ? -1 : stored;
        // With more directives than targets, the scan stops at the first directive that has no
        // target.
        if (next >= targets.size())
            return stored;
        const ScanTarget& target = targets[next++];
        switch (kind) {
        case 'd': {
            auto dest = std::get_if<int*>(&target);
            int value = 0;
            if (!dest || !readInt(in, pos, value))
                return stored;
            **dest = value;
            break;
        }
        case 'f':
        case 'g':
        case 'e': {
            auto dest = std::get_if<double*>(&target);
            double value = 0;
            if (!dest || !readReal(in, pos, value))
                return stored;
            **dest = value;
            break;
        }
        case 's': {
            auto dest = std::get_if<std::string*>(&target);
            if (!dest)
                return stored;
            size_t start = pos;
            while (pos < in.size() && !isBlank(in[pos]))
                ++pos;
            (*dest)->assign(in.substr(start, pos - start));
            break;
        }
        // An unknown directive stops the scan. Its target has already been used up by then.
        default:
            return stored;
        }
        ++stored;
    }
    return stored;
}

} // namespace sparvel
