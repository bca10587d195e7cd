/*
 * Each typed character is mapped through typedNumberKey, and the whole text is refused when any
 * one maps to 0. Text that readTypedNumber cannot read stays Intermediate, not Invalid.
 */
#include "ui_base/kit/typed_number_validator.h"

#include "config/typed_number.h"

namespace sparvel {

QValidator::State TypedNumberValidator::validate(QString& input, int&) const {
    for (int i = 0; i < input.size(); ++i) {
        const char32_t put = typedNumberKey(input.at(i).unicode(), i);
        if (put == 0)
            return Invalid;
        input[i] = QChar(static_cast<char16_t>(put));
    }
    return readTypedNumber(input.toStdString()) ? Acceptable : Intermediate;
}

} // namespace sparvel
