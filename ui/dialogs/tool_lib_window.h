#pragma once
// TFToolLib, "Tool library": the small modal window that runs the tool-length
// measurement on its 300 ms timer, and waits while a tool-change macro runs.
// The steps themselves are TToolMeasureSequence's; the window shows what is
// going on and offers "STOP".

#include "ui/dialogs/tool_measure_sequence.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace sparvel {

class TFToolLib final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = 300;

    explicit TFToolLib(ToolMeasureHost& host, QWidget* parent = nullptr);
    ~TFToolLib() override;

    // Prepare the window for a measurement or for a macro wait (the starter
    // has already set the macro going); then show it modally with exec().
    void startMeasuring();
    void startMacroWait();

    void Button1Click();
    TToolMeasureSequence& sequence() { return sequence_; }
    QLabel* label() const { return Label1; }
    QPushButton* stopButton() const { return Button1; }
    QTimer* timer() const { return Timer1; }

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void Timer1Timer();
    void retranslateUi();

    TToolMeasureSequence sequence_;
    QLabel* Label1;
    QPushButton* Button1;
    QTimer* Timer1;
};

} // namespace sparvel
