#include "ui/panel/jog_distance_box.h"

#include "ui_base/kit/num_edit.h"
#include "ui_base/kit/typed_number_validator.h"

#include <QLineEdit>

namespace sparvel {

JogDistanceBox::JogDistanceBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("CBJogDist"));
    setEditable(true);
    // Typed distances join the list only when jogged by, not on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    // The combo hands the keys it has the focus for straight to its line
    // edit, past any filter on that edit, and a paste or a replaced selection
    // is no key at all: only the edit's validator sees every change of the
    // text, so the typed-number rule (a comma is the point) lives there.
    lineEdit()->setValidator(new TypedNumberValidator(lineEdit()));
    connect(lineEdit(), &QLineEdit::textEdited, this, &JogDistanceBox::ComboChange);
}

void JogDistanceBox::InitDistCombo(const ConfigSnapshot& config) {
    maxJogDist_ = config.MaxJogDist;
    list_.InitDistCombo(config);
    fillItems();
    setCurrentIndex(0);
}

void JogDistanceBox::fillItems() {
    const QString text = currentText();
    QSignalBlocker block(this);
    clear();
    for (const std::string& item : list_.items())
        addItem(QString::fromStdString(item));
    setEditText(text);
}

void JogDistanceBox::showRefusal(const QString& message) {
    showTypedRefusal(this, mapToGlobal(QPoint(0, height())), message);
}

void JogDistanceBox::ComboChange(const QString& text) {
    const std::optional<std::string> replacement =
        sparvel::ComboChange(text.toStdString(), maxJogDist_);
    if (!replacement)
        return;
    setEditText(QString::fromStdString(*replacement));
    lineEdit()->selectAll();
}

void JogDistanceBox::AddJogDistance() {
    if (!list_.AddJogDistance(currentText().toStdString()))
        return;
    fillItems();
    const auto values = list_.UpdateJogDistValues();
    emit operatorDistancesChanged(QList<double>(values.begin(), values.end()));
}

} // namespace sparvel
