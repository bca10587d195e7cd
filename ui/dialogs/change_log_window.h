#pragma once
// The release-notes window "Changelog": one read-only text filling the window,
// refilled in the current language on every display and on a language change.
// The main window shows it modally.

#include <QDialog>

class QPlainTextEdit;

namespace sparvel {

class ChangeLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChangeLogWindow(QWidget* parent = nullptr);

    // Fills the text with the release notes; the "changelog" command calls it
    // before showing the window.
    void Update();
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace sparvel
