#pragma once
// What the operator may type or paste into a box that takes a number: the
// one rule of config/typed_number.h, applied to the whole text after every
// edit, so that it holds whichever widget the keys reach and whatever way the
// text changes (a key, a paste, a replaced selection). A comma becomes the
// point; a character the rule drops is refused; a text that is no number yet
// ("-", ".", "1 2") stands, to be refused whole when it is taken.

#include <QValidator>

namespace sparvel {

class TypedNumberValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace sparvel
