#pragma once
// distanceBox: the editable jog-distance box. Its list and its checks are
// JogDistCombo's; the box reads what the operator types by the program's one
// rule for typed numbers, clamps the typed distance to the maximum jog
// distance and remembers the distances jogged by.

#include "ui/panel/jog_distances.h"

#include <QComboBox>
#include <QList>

namespace sparvel {

class JogDistanceBox : public QComboBox {
    Q_OBJECT
public:
    explicit JogDistanceBox(QWidget* parent = nullptr);

    // Fills the list from the configuration (InitDistCombo) and takes its
    // maximum jog distance; when the configuration is loaded and saved.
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
    double maxJogDist_ = 0;
};

} // namespace sparvel
