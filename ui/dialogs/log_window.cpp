/*
 * Builds the log dialog as one read-only, unwrapped, fixed-font text area that fills the window,
 * and fills it on demand. load takes its lines from logWindowText, which gives the end of the file
 * followed by the pending lines. It joins them with newlines and scrolls to the last one. The
 * EventLog overload only supplies that log's file path and pending lines.
 */
#include "ui/dialogs/log_window.h"

#include "machine/event_log.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/log_text.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sparvel {

LogWindow::LogWindow(DialogService& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("FLog"));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("log"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(log_);
    setWindowTitle(tr("Sparvel Log file"));
    resize(720, 420);
}

void LogWindow::load(const std::string& logFilePath, const std::vector<std::string>& pending) {
    const LogText text = logWindowText(logFilePath, pending);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(text.lines.size()));
    for (const std::string& line : text.lines)
        lines.append(QString::fromStdString(line));
    log_->setPlainText(lines.join(QLatin1Char('\n')));
    log_->moveCursor(QTextCursor::End);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    // The warning comes after the text is set, so the pending lines are already on screen while it
    // is shown.
    if (!text.readError.empty())
        dialogs_.warning(tr("Sparvel Log file"),
                         tr("Cannot read %1: %2")
                             .arg(QString::fromStdString(logFilePath),
                                  QString::fromStdString(text.readError)));
}

void LogWindow::load(const EventLog& log) {
    load(log.filePath(), log.pendingLines());
}

void LogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Sparvel Log file"));
    QDialog::changeEvent(event);
}

} // namespace sparvel
