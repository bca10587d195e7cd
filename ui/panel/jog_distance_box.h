#pragma once
// distanceBox: the editable jog-distance box. Its list and its checks are
// JogDistCombo's; the box shows the distance as the operator typed it (a
// comma turned into the point, nothing completed, clamped or dropped), the
// jog refuses what is no distance or lies over the maximum jog distance, and
// the box remembers the distances jogged by.

#include "ui/panel/jog_distances.h"

#include <QComboBox>
#include <QList>

namespace sparvel {

class JogDistanceBox : public QComboBox {
    Q_OBJECT
public:
    explicit JogDistanceBox(QWidget* parent = nullptr);

    // Fills the list from the configuration (InitDistCombo); when the
    // configuration is loaded and saved.
    void InitDistCombo(const ConfigSnapshot& config);
    // The distance the operator chose, as typed.
    QString distanceText() const { return currentText(); }
    const JogDistCombo& list() const { return list_; }
    // A typed distance was refused: a beep, and the note at the box.
    void showRefusal(const QString& message);

public slots:
    // Before a step jog: remembers the current distance (AddJogDistance).
    void AddJogDistance();

signals:
    // The operator's distances changed (IniJogDistValues, oldest first, 0 for
    // empty places); the main window keeps them with the machine profile.
    void operatorDistancesChanged(const QList<double>& IniJogDistValues);

private:
    void ComboChange(const QString& text);
    void fillItems();

    JogDistCombo list_;
};

} // namespace sparvel
