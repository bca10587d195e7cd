#pragma once
// The release-notes window "Changelog": one read-only text filling the window,
// refilled in the current language on every display and on a language change.

#include <QWidget>

class QPlainTextEdit;

namespace sparvel {

class ChangeLogWindow : public QWidget {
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
