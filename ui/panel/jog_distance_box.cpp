#include "ui/panel/jog_distance_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace sparvel {

JogDistanceBox::JogDistanceBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("CBJogDist"));
    setEditable(true);
    // Typed distances join the list only when jogged by, not on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // The combo hands its keys to the line edit past that edit's filters, and
    // a paste or a replaced selection never passes a key filter at all: the
    // validator holds every path to an unsigned decimal number.
    lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), lineEdit()));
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

bool JogDistanceBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Editing and moving keys pass; of the typed characters, only those
        // of an unsigned decimal number.
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            const std::string text = currentText().toStdString();
            for (QChar c : typed)
                if (!ComboKeyPress(c.unicode(), text))
                    return true;
            if (typed == QStringLiteral(",")) {
                // A comma typed by habit is the decimal point, never dropped
                // to join the digits around it.
                lineEdit()->insert(QStringLiteral("."));
                return true;
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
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
