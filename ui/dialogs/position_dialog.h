#pragma once
// The position dialog (FPositions): the six new axis positions of the
// set-position command. The caller fills the fields, names the axis the
// operator asked for in CurrentAxis, runs it modally and on OK reads the values.
// Enter accepts what was typed, unless a field refuses it; Escape cancels.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;

namespace sparvel {

class TPBNumEdit;

class PositionDialog : public QDialog {
    Q_OBJECT
public:
    explicit PositionDialog(QWidget* parent = nullptr);

    // X, Y, Z in mm; A, B, C in degrees.
    void setValues(const std::array<double, 6>& values);
    std::array<double, 6> values() const;

    // 0..5 for X..C: the field that takes the focus when the dialog shows.
    int32_t CurrentAxis = 0;

    TPBNumEdit* field(int axis) const { return fields_[static_cast<std::size_t>(axis)]; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::array<TPBNumEdit*, 6> fields_{};
    std::array<QLabel*, 6> units_{};
};

} // namespace sparvel
