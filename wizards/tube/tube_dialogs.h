#pragma once
// The tube wizard's small dialogs: the catalogue cells' value dialogs and the
// view's Posizione, Ruota and Direzione. Each mirrors one of the models of
// cut_catalogue.h; the linked limits live there.

#include "wizards/tube/cut_catalogue.h"

#include <QDialog>
#include <QLineEdit>

class QCheckBox;
class QFormLayout;
class QRadioButton;

namespace sparvel::tube {

// A numeric field with three decimals bound to a NumberField. Typing stores
// each complete number; leaving it with a value outside its limits puts the
// nearer limit in, beeps and keeps the focus.
class TubeNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    TubeNumberEdit(NumberField& field, QWidget* parent);
    // Shows the field's value and enabling.
    void refresh();

signals:
    // A complete number was typed and stored, or leaving put a limit in its place.
    void valueEdited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    NumberField& field_;
};

// A tool window with a form of fields and the buttons "Ok" and "Annulla".
class TubeValueDialog : public QDialog {
    Q_OBJECT
public:
    TubeValueDialog(const QString& title, QWidget* parent);

protected:
    TubeNumberEdit* addField(const QString& label, NumberField& field);
    void addRow(const QString& label, QWidget* widget);
    void setRowVisible(QWidget* field, bool visible);
    // Every field shows its model again, but the one being typed in.
    void refreshAll();
    void showEvent(QShowEvent* event) override;
    // The field that takes the focus when the dialog shows; none keeps Qt's.
    TubeNumberEdit* firstFocus_ = nullptr;

private:
    QFormLayout* form_;
    std::vector<TubeNumberEdit*> edits_;
};

// FPC1: the X position only.
class TFPC1 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC1(QWidget* parent);
    PositionOnlyDialog values;
};

// FPC2: saddle against a base pipe.
class TFPC2 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC2(QWidget* parent);
    // Before showing: the limits for this tube; the angle only for the 45
    // degree cell.
    void prepare(double tubeRadius, bool showAngle);
    SaddleDialog values;

private:
    TubeNumberEdit* offset_;
    TubeNumberEdit* angle_;
};

// FPC3: hole of a joining pipe.
class TFPC3 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC3(QWidget* parent);
    void prepare(double tubeRadius, bool showAngle);
    HoleDialog values;

private:
    TubeNumberEdit* angle_;
};

// FPC4: elbow cut.
class TFPC4 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC4(QWidget* parent);
    ElbowDialog values;
};

// FPC8: rectangular window.
class TFPC8 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC8(QWidget* parent);
    void prepare(double tubeRadius);
    RectangleDialog values;
};

// FPC5: "Direzione del taglio".
class TFPC5 : public QDialog {
    Q_OBJECT
public:
    explicit TFPC5(QWidget* parent);
    void setRight(bool right);
    bool left() const;

private:
    QRadioButton* right_;
    QRadioButton* left_;
};

// FPC6: "Posizione X", a new position or a shift.
class TFPC6 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC6(QWidget* parent);
    void prepare(double pathPosition);
    PositionDialog values;

private:
    QCheckBox* relative_;
    double pathPosition_ = 0;
};

// FPC7: "Rotazione taglio".
class TFPC7 : public TubeValueDialog {
    Q_OBJECT
public:
    explicit TFPC7(QWidget* parent);
    void prepare(double rotation);
    NumberField angle;
};

} // namespace sparvel::tube
