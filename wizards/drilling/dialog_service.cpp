/*
 * Implements the dialog port with Qt's static message boxes and input box, each one modal over the
 * parent given at construction.
 */
#include "wizards/drilling/dialog_service.h"

#include <QInputDialog>

namespace sparvel::drilling {

void QtDialogService::warning(QString caption, QString text) {
    QMessageBox::warning(parent_, caption, text);
}

void QtDialogService::information(QString caption, QString text) {
    QMessageBox::information(parent_, caption, text);
}

QMessageBox::StandardButton QtDialogService::question(QString caption, QString text,
                                                      QMessageBox::StandardButtons buttons) {
    return QMessageBox::question(parent_, caption, text, buttons);
}

// ok stays false when the operator cancels the box, and that case is turned into nullopt. An
// accepted empty answer still comes back as an empty string.
std::optional<QString> QtDialogService::getText(QString caption, QString prompt, QString text) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

} // namespace sparvel::drilling
