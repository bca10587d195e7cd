/*
 * Shows a modal dialog with a masked field and OK/Cancel buttons to ask for the configuration
 * password, and reports a rejected password as a warning through the dialog service.
 */
#include "password_dialog.h"

#include "platform/qt/catalogue_translator.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sparvel {

FPass::FPass(QWidget* parent)
    : QDialog(parent), text_(new QLabel(this)), field_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("FPass"));
    field_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    // Sets the title and label texts once here; changeEvent sets them again on each language
    // change.
    retranslate();
}

void FPass::retranslate() {
    setWindowTitle(tr("Password required"));
    text_->setText(tr("Insert the configuration password."));
}

void FPass::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

void FPass::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is given after the base show, so the user can type at once.
    field_->setFocus();
}

std::optional<std::string> DialogPasswordPrompt::askPassword() {
    FPass dialog(parent_);
    dialog.field()->clear();
    // A cancelled or closed dialog returns no value, which the caller can tell apart from an empty
    // password.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.field()->text().toStdString();
}

void DialogPasswordPrompt::showInvalidPassword() {
    dialogs_.warning(qtr("Configuration"), qtr("Invalid password"));
}

} // namespace sparvel
