/*
 * Keeps a double in value_ and shows it through field_.text, with typing limited to an optional
 * minus, digits and one point. Typed text reaches value_ only through commit, on focus loss or
 * Return/Enter. Every shown value first passes field_.load, and show emits valueChanged only when
 * the number differs.
 */
#include "ui/kit/num_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace sparvel {

TPBNumEdit::TPBNumEdit(QWidget* parent) : TPBNumEdit(NumberField{}, parent) {}

TPBNumEdit::TPBNumEdit(const NumberField& field, QWidget* parent)
    : QLineEdit(parent), field_(field) {
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An empty or half-typed text ("-", ".") is no number yet.
        bool ok = false;
        // The C locale always reads a point as the decimal separator, which matches the
        // comma-to-point key mapping in keyPressEvent.
        const double typed = QLocale::c().toDouble(text, &ok);
        if (ok)
            emit numberTyped(typed);
    });
    show(field_.load(0));
}

void TPBNumEdit::setField(const NumberField& field) {
    field_ = field;
    // Re-showing the current value puts it into the new format; setLimits does not, so its limits
    // first act at the next commit.
    setValue(value_);
}

void TPBNumEdit::setDecimals(int decimals) {
    field_.decimals = decimals;
    setValue(value_);
}

void TPBNumEdit::setLimits(double minimum, double maximum) {
    field_.minimum = minimum;
    field_.maximum = maximum;
}

void TPBNumEdit::setValue(double value) {
    show(field_.load(value));
}

void TPBNumEdit::show(double value) {
    const bool changed = value != value_;
    value_ = value;
    setText(QString::fromStdString(field_.text(value)));
    if (changed) {
        emit valueChanged(value_);
    }
}

bool TPBNumEdit::commit() {
    bool ok = false;
    const double typed = QLocale::c().toDouble(text(), &ok);
    if (!ok) {
        show(value_);
        return false;
    }
    const NumberField::Left left = field_.leave(typed);
    show(field_.load(left.value));
    return !left.clamped;
}

void TPBNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!commit()) {
        QApplication::beep();
        emit corrected();
        // Back into the field once the focus change under way has ended.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
}

void TPBNumEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter takes the typed value as leaving the field would, and the
        // field keeps the focus.
        if (!commit()) {
            QApplication::beep();
            emit corrected();
            selectAll();
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->text() == QStringLiteral(",")) {
        // A typed comma is replaced by a Period key event carrying '.', which the validator
        // accepts.
        QKeyEvent point(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."));
        QLineEdit::keyPressEvent(&point);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace sparvel
