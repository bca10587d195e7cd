#pragma once
// ToolLibraryWindow, "Tool library": the small modal window that runs the tool-length
// measurement on its 300 ms timer, and waits while a tool-change macro runs.
// The steps themselves are TToolMeasureSequence's; the window shows what is
// going on and offers "STOP".

#include "ui/dialogs/tool_measure_sequence.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace sparvel {

class ToolLibraryWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = 300;

    explicit ToolLibraryWindow(ToolMeasureHost& host, QWidget* parent = nullptr);
    ~ToolLibraryWindow() override;

    // Prepare the window for a measurement or for a macro wait (the starter
    // has already set the macro going); then show it modally with exec().
    void startMeasuring();
    void startMacroWait();

    void stopClick();
    TToolMeasureSequence& sequence() { return sequence_; }
    QLabel* label() const { return label_; }
    QPushButton* stopButton() const { return stopButton_; }
    QTimer* timer() const { return timer_; }

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void timerTick();
    void retranslateUi();

    TToolMeasureSequence sequence_;
    QLabel* label_;
    QPushButton* stopButton_;
    QTimer* timer_;
};

} // namespace sparvel
