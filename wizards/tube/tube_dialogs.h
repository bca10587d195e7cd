#pragma once
// The tube wizard's small dialogs: the catalogue cells' value dialogs and the
// view's Posizione, Ruota and Direzione. Each mirrors one of the models of
// cut_catalogue.h; the linked limits live there.

#include "ui_base/kit/num_edit.h"
#include "wizards/tube/cut_catalogue.h"

#include <QDialog>
#include <QLineEdit>

#include <optional>

class QCheckBox;
class QFormLayout;
class QRadioButton;

namespace sparvel::tube {

// A numeric field of the kit bound to one of the models' NumberFields, three
// decimals. The model takes a typed number only once the field has taken it
// (on leaving it, on Enter, or when the window checks its fields): a text the
// field refuses never reaches the model, and neither do the numbers on the way
// to the one typed ("25" then Backspace is 2, never 25).
class TubeFieldBinding : public QObject {
    Q_OBJECT
public:
    // The field is made as a child of `parent`; the binding lives as long as it.
    TubeFieldBinding(NumberField& field, QWidget* parent);
    TPBNumEdit* edit() const { return edit_; }
    // Shows the model's value, limits and enabling.
    void refresh();
    // Takes the model's limits only: a field being typed in keeps its text.
    void refreshLimits();

signals:
    // The field took a typed value other than the model's.
    void valueEdited();

private:
    NumberField& field_;
    TPBNumEdit* edit_;
};

// A tool window with a form of fields and the buttons "Ok" and "Annulla".
class TubeValueDialog : public QDialog {
    Q_OBJECT
public:
    TubeValueDialog(const QString& title, QWidget* parent);

protected:
    TubeFieldBinding* addField(const QString& label, NumberField& field);
    void addRow(const QString& label, QWidget* widget);
    void setRowVisible(TubeFieldBinding* field, bool visible);
    // Every field shows its model again, but the one being typed in.
    void refreshAll();
    void showEvent(QShowEvent* event) override;
    // The field that takes the focus when the dialog shows; none keeps Qt's.
    TubeFieldBinding* firstFocus_ = nullptr;

private:
    QFormLayout* form_;
    std::vector<TubeFieldBinding*> fields_;
};

// FPC1: the X position only.
class PositionOnlyWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit PositionOnlyWindow(QWidget* parent);
    PositionOnlyDialog values;
};

// FPC2: saddle against a base pipe.
class SaddleWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit SaddleWindow(QWidget* parent);
    // Before showing: the limits for this tube; the angle only for the 45
    // degree cell.
    void prepare(double tubeRadius, bool showAngle);
    SaddleDialog values;

private:
    TubeFieldBinding* offset_;
    TubeFieldBinding* angle_;
};

// FPC3: hole of a joining pipe.
class HoleWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit HoleWindow(QWidget* parent);
    void prepare(double tubeRadius, bool showAngle);
    HoleDialog values;

private:
    TubeFieldBinding* angle_;
};

// FPC4: elbow cut.
class ElbowWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit ElbowWindow(QWidget* parent);
    ElbowDialog values;
};

// FPC8: rectangular window.
class RectangleWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit RectangleWindow(QWidget* parent);
    void prepare(double tubeRadius);
    RectangleDialog values;
};

// FPC5: "Direzione del taglio".
class CutDirectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit CutDirectionWindow(QWidget* parent);
    void setRight(bool right);
    bool left() const;

private:
    QRadioButton* right_;
    QRadioButton* left_;
};

// FPC6: "Posizione X", a new position or a shift.
class PositionWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit PositionWindow(QWidget* parent);
    void prepare(double pathPosition);
    PositionDialog values;

private:
    QCheckBox* relative_;
    double pathPosition_ = 0;
};

// FPC7: "Rotazione taglio".
class CutRotationWindow : public TubeValueDialog {
    Q_OBJECT
public:
    explicit CutRotationWindow(QWidget* parent);
    void prepare(double rotation);
    NumberField angle;
};

} // namespace sparvel::tube
