#pragma once
// The wizards' messages and input box go through this port, so that tests
// script the answers and no test waits on a modal window. It has the shape of
// the program's dialog service; the main window may hand in an adapter of its
// own service, or replace this port with it when both exist.

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

namespace sparvel::drilling {

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual void warning(QString caption, QString text) = 0;
    virtual void information(QString caption, QString text) = 0;
    virtual QMessageBox::StandardButton question(QString caption, QString text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // A one-line input box; nullopt when the operator cancels.
    virtual std::optional<QString> getText(QString caption, QString prompt, QString text) = 0;
};

// Real message boxes over `parent`.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* parent) : parent_(parent) {}
    void warning(QString caption, QString text) override;
    void information(QString caption, QString text) override;
    QMessageBox::StandardButton question(QString caption, QString text,
                                         QMessageBox::StandardButtons buttons) override;
    std::optional<QString> getText(QString caption, QString prompt, QString text) override;

private:
    QWidget* parent_;
};

} // namespace sparvel::drilling
