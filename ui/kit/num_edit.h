#pragma once
// TPBNumEdit: the numeric entry field of every settings window. It shows its
// value with a fixed number of decimals and always a decimal point (a comma
// typed on a keyboard of another locale becomes one), and on leaving the field
// a value outside the limits becomes the nearer limit, with a beep and the focus
// kept in the field so that the operator sees what changed.

#include "config/setting_fields.h"

#include <QLineEdit>

namespace sparvel {

class TPBNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPBNumEdit(QWidget* parent = nullptr);
    TPBNumEdit(const NumberField& field, QWidget* parent);

    void setField(const NumberField& field);
    const NumberField& field() const { return field_; }
    void setDecimals(int decimals);
    void setLimits(double minimum, double maximum);

    // The value put in by the program passes through the field's text.
    void setValue(double value);
    double value() const { return value_; }

    // Takes the typed text as the operator leaving the field would: clamps it to
    // the limits, and restores the last value for a text that is not a number.
    // True when the typed value was kept as typed.
    bool commit();

signals:
    void valueChanged(double value);
    // Each complete number the operator types, before the field is left; the
    // field's own value changes only on leaving.
    void numberTyped(double value);
    // The typed value was out of range or not a number and was replaced.
    void corrected();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(double value);

    NumberField field_;
    double value_ = 0;
};

} // namespace sparvel
