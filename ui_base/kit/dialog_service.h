#pragma once
// Every message box, question and file chooser of the operator program goes
// through one DialogService, so that tests script the operator's answers and
// never wait on a modal window. Texts arrive already translated.

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

class QWidget;

namespace sparvel {

class DialogService {
public:
    enum class Icon { Information, Warning, Question, Critical };

    virtual ~DialogService() = default;

    // A message with an OK button.
    virtual void message(Icon icon, const QString& caption, const QString& text) = 0;
    // A message with an OK button that returns at once and leaves the window
    // usable: what is said while the machine may still move must never keep
    // the operator from Stop nor the program from watching the board. A
    // service that opens no windows records it as a message.
    virtual void notice(Icon icon, const QString& caption, const QString& text) {
        message(icon, caption, text);
    }
    // A question; returns the button chosen (Cancel or No when the box is closed).
    virtual QMessageBox::StandardButton question(Icon icon, const QString& caption,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // File choosers; an empty result means the operator cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // A file to open known by its bytes: a name that is not UTF-8 (a program
    // named on Windows in its code page) is listed and chosen like any other.
    // Empty when the operator cancelled. A service without such a chooser
    // answers with openFileName's.
    virtual std::filesystem::path openFilePath(const QString& caption,
                                               const std::filesystem::path& folder,
                                               const QString& filter) {
        return openFileName(caption, QString::fromStdString(folder.native()), filter).toStdString();
    }
    // A folder chooser; `prompt` tells inside it what to choose (too long for
    // a title bar).
    virtual QString existingFolder(const QString& caption, const QString& prompt,
                                   const QString& folder) = 0;
    // A one-line text input; nothing when the operator cancelled.
    virtual std::optional<QString> textInput(const QString& caption, const QString& prompt,
                                             const QString& text) = 0;
    // A short hint shown at a control that goes away by itself (the refusal to
    // close while a program runs).
    virtual void balloonHint(QWidget* at, const QString& text) = 0;
    // A message hint at `offset` from the top left corner of `window` that
    // stays until the operator clicks or types (the news of an update).
    virtual void messageHint(QWidget* window, QPoint offset, const QString& text) = 0;

    // The common shapes.
    void warning(const QString& caption, const QString& text) {
        message(Icon::Warning, caption, text);
    }
    void information(const QString& caption, const QString& text) {
        message(Icon::Information, caption, text);
    }
    bool askYesNo(Icon icon, const QString& caption, const QString& text) {
        return question(icon, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }

    // The window the dialogs are asked from; null for the service's own
    // parent. A modeless window that asks sets itself for its questions, so
    // that the focus returns to it and not to the window behind.
    QWidget* owner() const { return owner_; }

    class OwnerScope {
    public:
        OwnerScope(DialogService& service, QWidget* owner)
            : service_(service), previous_(service.owner_) {
            service_.owner_ = owner;
        }
        ~OwnerScope() { service_.owner_ = previous_; }
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        DialogService& service_;
        QWidget* previous_;
    };

private:
    QWidget* owner_ = nullptr;
};

// The real windows, parented to `parent` (the main window).
class QtDialogService final : public DialogService {
public:
    explicit QtDialogService(QWidget* parent) : parent_(parent) {}

    void message(Icon icon, const QString& caption, const QString& text) override;
    void notice(Icon icon, const QString& caption, const QString& text) override;
    QMessageBox::StandardButton question(Icon icon, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    std::filesystem::path openFilePath(const QString& caption, const std::filesystem::path& folder,
                                       const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& prompt,
                           const QString& folder) override;
    std::optional<QString> textInput(const QString& caption, const QString& prompt,
                                     const QString& text) override;
    void balloonHint(QWidget* at, const QString& text) override;
    void messageHint(QWidget* window, QPoint offset, const QString& text) override;

private:
    QWidget* parentNow() const { return owner() ? owner() : parent_; }

    QWidget* parent_;
};

} // namespace sparvel
