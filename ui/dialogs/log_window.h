#pragma once
// The log window (FLog): the event log file followed by the lines still held
// in memory, read-only, scrolled to the end. Shown modally from the status bar.

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace sparvel {

class DialogService;
class EventLog;

class LogWindow : public QDialog {
    Q_OBJECT
public:
    LogWindow(DialogService& dialogs, QWidget* parent = nullptr);

    // Fills the text from the log file and the pending lines and scrolls to
    // the end. A log file that exists but cannot be read is reported with its
    // path and reason; the pending lines are shown all the same.
    void load(const std::string& logFilePath, const std::vector<std::string>& pending);
    void load(const EventLog& log);

    QPlainTextEdit* log() const { return log_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    DialogService& dialogs_;
    QPlainTextEdit* log_ = nullptr;
};

} // namespace sparvel
