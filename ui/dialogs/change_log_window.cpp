/*
 * Builds the changelog dialog from one read-only text edit that wraps at the widget width and has
 * no margins; Update fills it from releaseNoteLines(), and a language change refills it.
 */
#include "change_log_window.h"

#include "release_notes.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace sparvel {

ChangeLogWindow::ChangeLogWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormChangeLog"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    setWindowTitle(tr("Changelog"));
    resize(560, 320);
}

void ChangeLogWindow::Update() {
    // Clearing first keeps repeated calls from adding the notes twice.
    memo_->clear();
    for (const std::string& line : releaseNoteLines())
        memo_->appendPlainText(QString::fromStdString(line));
}

QString ChangeLogWindow::text() const {
    return memo_->toPlainText();
}

void ChangeLogWindow::changeEvent(QEvent* event) {
    // The title and the text are both redone, so the notes follow the new language.
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Changelog"));
        Update();
    }
    QDialog::changeEvent(event);
}

} // namespace sparvel
