#include "ui/panel/jog_distance_box.h"

#include "ui_base/kit/num_edit.h"
#include "config/typed_number.h"

#include <QLineEdit>

namespace sparvel {

namespace {

// The box shows what the operator typed, letters too: a key dropped here
// would leave the distance before it in the box, unseen, and the next jog
// would go by that one. The typed-number rule still turns a comma into the
// point; a text that is no distance is refused, with its note, when jogged by.
class DistanceTextValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        for (int i = 0; i < input.size(); ++i)
            if (const char32_t put = typedNumberKey(input.at(i).unicode(), i); put != 0)
                input[i] = QChar(static_cast<char16_t>(put));
        return readTypedNumber(input.toStdString()) ? Acceptable : Intermediate;
    }
};

} // namespace

JogDistanceBox::JogDistanceBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("CBJogDist"));
    setEditable(true);
    // Typed distances join the list only when jogged by, not on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    // The toolkit would complete a typed number from the list: "2" would
    // become the 25 listed, and the jog would go 25 mm.
    setCompleter(nullptr);
    // The combo hands the keys it has the focus for straight to its line
    // edit, past any filter on that edit, and a paste or a replaced selection
    // is no key at all: only the edit's validator sees every change of the
    // text, so the typed-number rule (a comma is the point) lives there.
    lineEdit()->setValidator(new DistanceTextValidator(lineEdit()));
    connect(lineEdit(), &QLineEdit::textEdited, this, &JogDistanceBox::ComboChange);
}

void JogDistanceBox::InitDistCombo(const ConfigSnapshot& config) {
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
    const std::optional<std::string> replacement = sparvel::ComboChange(text.toStdString());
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
