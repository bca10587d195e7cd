#pragma once
// TPBNumEdit: the numeric entry field of every window and wizard. It shows its
// value with a fixed number of decimals and always a decimal point; what the
// operator types is read by the program's one rule for typed numbers
// (config/typed_number.h): a comma is the decimal point, a thousands separator
// makes the text no number. A typed text that is no number, has more decimals
// than the field shows or lies outside the field's range is refused: the value
// stays what it was, the text stays as typed, a beep sounds, a note at the
// field names it and says why, and the focus returns to it.

#include "config/setting_fields.h"
#include "config/typed_number.h"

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

    // The field's name in its refusals and for assistive tools (its accessible
    // name). Without one, the text of the label the field is the buddy of, or
    // of the label beside it in a form, is used, and then the object name.
    void setCaption(const QString& caption);
    QString caption() const;

    // The value put in by the program passes through the field's text.
    void setValue(double value);
    double value() const { return value_; }

    // Takes the typed text as the operator leaving the field would. True when
    // the text was taken as the value; false when it was refused, and then
    // refusal() says why and the value is unchanged.
    bool commit();
    // The last refusal's message, naming the field; empty once a text is taken.
    const QString& refusal() const { return refusal_; }
    // Beeps, shows the refusal at the field and gives it the focus back, with
    // the tab pages it lies on brought to the front. A field that stays out of
    // sight (a page of its window the window does not show now) is not given
    // the focus: the keys typed on the page shown go where the operator sees.
    void showRefusal();

signals:
    // The value changed; a typed text changes it only once it is taken.
    void valueChanged(double value);
    // A typed text was taken as the value (after valueChanged when it changed).
    void taken(double value);
    // A typed text was refused on leaving the field or on Enter.
    void refused(const QString& message);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue(double value);

    NumberField field_;
    double value_ = 0;
    QString caption_;
    QString refusal_;
};

// The message of a refused typed text, naming the field or cell `name`; the
// same words wherever a number is typed.
QString typedRefusalText(const QString& name, const QString& text, const TypedValue& typed,
                         const NumberField& field);
// Beeps and shows `message` at `globalPos` of `widget`'s window once the focus
// change under way has ended.
void showTypedRefusal(QWidget* widget, QPoint globalPos, const QString& message);

// Takes the typed text of every numeric field of `root`'s window inside
// `root`, before the window acts on their values: those on tab pages not in
// front too, but not a field hidden itself or in a hidden row or group (an
// option the window does not use now). False when one refuses: the first
// refusing field shows its refusal, its page in front, and has the focus.
bool commitNumberFields(QWidget* root);

// Brings to the front every tab page `widget` lies on inside its window.
void bringPagesToFront(QWidget* widget);

} // namespace sparvel
