#include "ui_base/kit/num_edit.h"

#include "platform/numbers.h"
#include "ui_base/kit/message_hint.h"
#include "ui_base/kit/typed_number_validator.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <utility>
#include <vector>

namespace sparvel {

namespace {

QString limitText(double value, int decimals) {
    return QString::fromStdString(formatFixed(value, decimals));
}

QString withoutAccelerator(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Whether a layout item is `widget`, a widget holding it or a layout holding it.
bool holds(QLayoutItem* item, const QWidget* widget) {
    if (item->widget() != nullptr && (item->widget() == widget || item->widget()->isAncestorOf(widget)))
        return true;
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            if (holds(layout->itemAt(i), widget))
                return true;
    }
    return false;
}

// The text of the label that names `field` on screen: the label it is the
// buddy of, the label of the form row it is in (alone or with others), or the
// nearest label before it in its row of a grid; empty when there is none.
QString labelOf(const QWidget& field) {
    for (const QLabel* label : field.window()->findChildren<QLabel*>())
        if (label->buddy() == &field && !label->text().trimmed().isEmpty())
            return withoutAccelerator(label->text());
    for (const QWidget* up = field.parentWidget(); up != nullptr; up = up->parentWidget()) {
        for (QFormLayout* form : up->findChildren<QFormLayout*>()) {
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                if (item == nullptr || label == nullptr || !holds(item, &field))
                    continue;
                if (auto* text = qobject_cast<QLabel*>(label->widget()))
                    return withoutAccelerator(text->text());
            }
        }
        for (QGridLayout* grid : up->findChildren<QGridLayout*>()) {
            for (int i = 0; i < grid->count(); ++i) {
                if (!holds(grid->itemAt(i), &field))
                    continue;
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                for (int before = column - 1; before >= 0; --before) {
                    QLayoutItem* item = grid->itemAtPosition(row, before);
                    if (auto* text = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                        return withoutAccelerator(text->text());
                }
            }
        }
    }
    return {};
}

} // namespace

TPBNumEdit::TPBNumEdit(QWidget* parent) : TPBNumEdit(NumberField{}, parent) {}

TPBNumEdit::TPBNumEdit(const NumberField& field, QWidget* parent)
    : QLineEdit(parent), field_(field) {
    setValidator(new TypedNumberValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue(field_.load(0));
}

void TPBNumEdit::setField(const NumberField& field) {
    field_ = field;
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

void TPBNumEdit::setCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(caption);
}

QString TPBNumEdit::caption() const {
    if (!caption_.isEmpty())
        return caption_;
    const QString label = labelOf(*this);
    return label.isEmpty() ? objectName() : label;
}

void TPBNumEdit::setValue(double value) {
    showValue(field_.load(value));
}

void TPBNumEdit::showValue(double value) {
    const bool changed = value != value_;
    value_ = value;
    setText(QString::fromStdString(field_.text(value)));
    if (changed) {
        emit valueChanged(value_);
    }
}

QString typedRefusalText(const QString& name, const QString& text, const TypedValue& typed,
                         const NumberField& field) {
    switch (typed.refusal) {
    case TypedRefusal::Empty:
        return TPBNumEdit::tr("%1: a number is needed.").arg(name);
    case TypedRefusal::NotANumber:
        return TPBNumEdit::tr("%1: \"%2\" is not a number.")
            .arg(name, text);
    case TypedRefusal::TooManyDecimals:
        return field.decimals == 0
                   ? TPBNumEdit::tr("%1: a whole number is needed.")
                         .arg(name)
                   : TPBNumEdit::tr("%1: at most %2 decimals.")
                         .arg(name)
                         .arg(field.decimals);
    case TypedRefusal::OutOfRange:
        return TPBNumEdit::tr("%1: the value must lie between %2 and %3.")
            .arg(name, limitText(typedMinimum(field), field.decimals),
                 limitText(typedMaximum(field), field.decimals));
    case TypedRefusal::None:
        break;
    }
    return {};
}

void showTypedRefusal(QWidget* widget, QPoint globalPos, const QString& message) {
    QApplication::beep();
    QPointer<QWidget> at = widget;
    QTimer::singleShot(0, widget, [at, globalPos, message] {
        if (at)
            showMessageHint(at->window(), globalPos, message);
    });
}

bool TPBNumEdit::commit() {
    const TypedValue typed = takeTyped(text().toStdString(), field_);
    if (!typed.taken()) {
        refusal_ = typedRefusalText(caption(), text(), typed, field_);
        return false;
    }
    refusal_.clear();
    showValue(field_.load(typed.value));
    emit taken(value_);
    return true;
}

void TPBNumEdit::showRefusal() {
    if (refusal_.isEmpty())
        return;
    bringPagesToFront(this);
    showTypedRefusal(this, mapToGlobal(QPoint(0, height())), refusal_);
    if (isVisibleTo(window())) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    emit refused(refusal_);
}

void TPBNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window coming to the front, or a menu opening, is no leaving.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!commit()) {
        // Back into the field once the focus change under way has ended.
        QTimer::singleShot(0, this, [this] { showRefusal(); });
    }
}

void TPBNumEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter takes the typed value as leaving the field would, and the
        // field keeps the focus; a refused text does not reach the window's
        // default button.
        if (!commit()) {
            showRefusal();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

// A field its window does not use now: hidden itself, or inside a hidden row or
// group below `root`. A tab page behind another is hidden by its stack only.
bool setAside(const QWidget* field, const QWidget* root) {
    for (const QWidget* w = field; w != nullptr && w != root; w = w->parentWidget()) {
        if (w->isHidden() && qobject_cast<const QStackedWidget*>(w->parentWidget()) == nullptr)
            return true;
    }
    return false;
}

} // namespace

void bringPagesToFront(QWidget* widget) {
    std::vector<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        QWidget* up = w->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(up))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages.emplace_back(tabs, w);
    }
    // From the outside in, as the operator would click them.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        it->first->setCurrentWidget(it->second);
}

bool commitNumberFields(QWidget* root) {
    TPBNumEdit* first = nullptr;
    for (TPBNumEdit* field : root->findChildren<TPBNumEdit*>()) {
        if (field->window() != root->window() || setAside(field, root) || !field->isEnabled())
            continue;
        if (!field->commit() && first == nullptr)
            first = field;
    }
    if (first != nullptr)
        first->showRefusal();
    return first == nullptr;
}

} // namespace sparvel
