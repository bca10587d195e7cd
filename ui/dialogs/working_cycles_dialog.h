#pragma once
// WorkingCyclesDialog, "Working cycle": how many times in a row the loaded program runs
// (2 to 10000). "Run" accepts, "Cancel" rejects.

#include <QDialog>

class QLabel;
class QPushButton;

namespace sparvel {

class TPBNumEdit;

class WorkingCyclesDialog final : public QDialog {
    Q_OBJECT

public:
    explicit WorkingCyclesDialog(QWidget* parent = nullptr);

    int32_t cycles() const;
    void setCycles(int32_t cycles);
    // A cycle thread runs.
    bool CycleStarted() const { return CycleStarted_; }
    void setCycleStarted(bool started) { CycleStarted_ = started; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QLabel* prompt_ = nullptr;
    TPBNumEdit* cyclesField = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool CycleStarted_ = false;
};

} // namespace sparvel
