#pragma once
// FPass: "Password required", a masked field, OK and Cancel; and the prompt the
// password gate asks through it.

#include "ui/config_window/config_gates.h"
#include "ui_base/kit/dialog_service.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace sparvel {

class FPass final : public QDialog {
    Q_OBJECT
public:
    explicit FPass(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    QLabel* text_;
    QLineEdit* field_;
};

class DialogPasswordPrompt final : public PasswordPrompt {
public:
    DialogPasswordPrompt(QWidget* parent, DialogService& dialogs)
        : parent_(parent), dialogs_(dialogs) {}
    std::optional<std::string> askPassword() override;
    void showInvalidPassword() override;

private:
    QWidget* parent_;
    DialogService& dialogs_;
};

} // namespace sparvel
