/*
 * Implements the dialog service with real Qt windows, each parented by parentNow(). That is the
 * owner set by an OwnerScope, or else the main window. The modal calls run their own event loop
 * and return the operator's answer; notice and the two hints return at once.
 */
#include "ui_base/kit/dialog_service.h"

#include "ui_base/kit/file_chooser.h"
#include "ui_base/kit/message_hint.h"
#include "ui_base/kit/title_width.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QWidget>

namespace sparvel {
namespace {

QMessageBox::Icon boxIcon(DialogService::Icon icon) {
    switch (icon) {
    case DialogService::Icon::Information: return QMessageBox::Information;
    case DialogService::Icon::Warning: return QMessageBox::Warning;
    case DialogService::Icon::Question: return QMessageBox::Question;
    case DialogService::Icon::Critical: return QMessageBox::Critical;
    }
    // Reached only by a value outside the four enum cases.
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogService::message(Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parentNow());
    fitTitle(box);
    box.exec();
}

void QtDialogService::notice(Icon icon, const QString& caption, const QString& text) {
    // The box is allocated on the heap and deleted on close, because this function returns before
    // the operator dismisses it.
    auto* box = new QMessageBox(boxIcon(icon), caption, text, QMessageBox::Ok, parentNow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

QMessageBox::StandardButton QtDialogService::question(Icon icon, const QString& caption,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons) {
    QMessageBox box(boxIcon(icon), caption, text, buttons, parentNow());
    fitTitle(box);
    // exec returns the clicked standard button as an int, which is cast back.
    const int chosen = box.exec();
    return static_cast<QMessageBox::StandardButton>(chosen);
}

QString QtDialogService::openFileName(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(parentNow(), caption, folder, filter);
}

QString QtDialogService::saveFileName(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getSaveFileName(parentNow(), caption, folder, filter);
}

std::filesystem::path QtDialogService::openFilePath(const QString& caption,
                                                   const std::filesystem::path& folder,
                                                   const QString& filter) {
    // FileChooser works on path bytes, so names that are not UTF-8 survive; a cancel gives an
    // empty path.
    FileChooser chooser(*this, parentNow(), caption, folder, filter);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.chosen();
}

QString QtDialogService::existingFolder(const QString& caption, const QString& prompt,
                                        const QString& folder) {
    QFileDialog dialog(parentNow(), caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own chooser, whose layout takes the prompt below the folders.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The prompt becomes a new row below the dialog's existing widgets and spans every column.
    // Nothing is added when the prompt is empty or the layout is not a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && !prompt.isEmpty()) {
        auto* text = new QLabel(prompt, &dialog);
        text->setObjectName(QStringLiteral("FolderPrompt"));
        text->setWordWrap(true);
        grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Accepted with nothing selected is treated like a cancel and gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogService::textInput(const QString& caption, const QString& prompt,
                                                  const QString& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parentNow(), caption, prompt, QLineEdit::Normal, text, &ok);
    // ok tells a cancel apart from an accepted empty answer.
    if (!ok)
        return std::nullopt;
    return answer;
}

void QtDialogService::balloonHint(QWidget* at, const QString& text) {
    // With no control given, the main window is the anchor, not the current owner; with neither,
    // nothing is shown.
    QWidget* anchor = at != nullptr ? at : parent_;
    if (anchor == nullptr)
        return;
    // The tip appears at the anchor's bottom centre and disappears after 3000 ms. For example, a
    // 100×30 button puts it at (50,30) in the button's coordinates, mapped to the screen.
    QToolTip::showText(anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height())), text,
                       anchor, {}, 3000);
}

void QtDialogService::messageHint(QWidget* window, QPoint offset, const QString& text) {
    QWidget* owner = window != nullptr ? window : parent_;
    if (owner == nullptr)
        return;
    // The offset is measured from the frame's top left, so it includes the title bar.
    showMessageHint(owner, owner->frameGeometry().topLeft() + offset, text);
}

} // namespace sparvel
