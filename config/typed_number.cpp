/*
 * Checks numbers typed into a field. It decides which keys the field accepts and reads the typed
 * text with a point or a comma as separator. It refuses text that is empty, not a number, has too
 * many decimals or lies outside the field's range.
 */
#include "config/typed_number.h"

#include "platform/numbers.h"

#include <string>

namespace sparvel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimals written after the separator, trailing zeros not counted; the text
// is one readTypedNumber takes.
int writtenDecimals(std::string_view text) {
    // The first point or comma marks the separator; e.g. "1,2500" gives "2500", cut to "25", so
    // two decimals.
    const auto separator = text.find_first_of(".,");
    if (separator == std::string_view::npos)
        return 0;
    std::string_view decimals = trimBlanks(text.substr(separator + 1));
    while (!decimals.empty() && decimals.back() == '0')
        decimals.remove_suffix(1);
    return static_cast<int>(decimals.size());
}

} // namespace

char32_t typedNumberKey(char32_t key, int caret) {
    if (key >= U'0' && key <= U'9')
        return key;
    switch (key) {
    case U',':
        return U'.';
    case U'.':
    case U' ':
    case U'\'':
        return key;
    case U'-':
        // A minus passes only while the caret is at 0 or 1.
        return caret <= 1 ? key : 0;
    default:
        return 0;
    }
}

std::optional<double> readTypedNumber(std::string_view text) {
    text = trimBlanks(text);
    std::string plain;
    plain.reserve(text.size());
    bool separator = false;
    bool digit = false;
    // A minus counts only as the first character after trimming, and a second separator refuses
    // the text; e.g. "-1,5" reads as -1.5, while "1.2.3" and "-" read nothing.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digit = true;
            plain += c;
        } else if (c == '-' && i == 0) {
            plain += c;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return parseDouble(plain);
}

double typedMinimum(const NumberField& field) {
    // An unlimited field is still bounded by kLargestTypedNumber on each side.
    return field.limited() ? field.minimum : -kLargestTypedNumber;
}

double typedMaximum(const NumberField& field) {
    return field.limited() ? field.maximum : kLargestTypedNumber;
}

TypedValue takeTyped(std::string_view text, const NumberField& field) {
    // Checks run in this order, and the last two return the number along with the refusal; e.g.
    // with 2 decimals, "3.145" is TooManyDecimals, while "3.140" counts two and goes on to the
    // range check.
    if (trimBlanks(text).empty())
        return {0, TypedRefusal::Empty};
    const std::optional<double> number = readTypedNumber(text);
    if (!number)
        return {0, TypedRefusal::NotANumber};
    if (writtenDecimals(text) > field.decimals)
        return {*number, TypedRefusal::TooManyDecimals};
    if (*number < typedMinimum(field) || *number > typedMaximum(field))
        return {*number, TypedRefusal::OutOfRange};
    return {*number, TypedRefusal::None};
}

} // namespace sparvel
