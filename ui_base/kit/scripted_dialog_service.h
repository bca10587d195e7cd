#pragma once
// A DialogService for tests: records every dialog asked for and answers from a
// script, never opening a window. An unscripted question answers its "safe"
// default (No, or Cancel when offered) so a forgotten answer never closes or
// deletes anything.

#include "ui_base/kit/dialog_service.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

namespace sparvel {

class ScriptedDialogService final : public DialogService {
public:
    struct Shown {
        enum class Kind { Message, Question, OpenFile, SaveFile, Folder, Balloon, Text, Hint } kind;
        Icon icon = Icon::Information;
        QString caption;
        QString text;
        QPoint offset{}; // of a message hint, from its window's corner
        // The window it was asked from (null: the service's own parent).
        QWidget* owner = nullptr;
        // Where a file or folder chooser starts.
        QString folder{};
        // What a file chooser lists.
        QString filter{};
        // A message that kept its caller until answered (false: a notice).
        bool modal = true;
    };

    // Answers used in order; each list is consumed from the front.
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;

    std::vector<Shown> shown;

    // Answers openFilePath when set, as the operator in the real chooser
    // would (a test that drives a FileChooser); otherwise the next of
    // `fileNames`, taken as UTF-8.
    std::function<std::filesystem::path(QWidget* owner, const QString& caption,
                                        const std::filesystem::path& folder,
                                        const QString& filter)>
        chooseFile;

    // A message (not a notice) is answered only this many milliseconds after
    // it was shown, as by an operator who has not yet clicked OK: its caller
    // waits in an event loop of its own meanwhile, as behind a modal box, while
    // the window's timers and queued calls go on. 0 answers at once.
    int holdMessagesMs = 0;

    void message(Icon icon, const QString& caption, const QString& text) override;
    void notice(Icon icon, const QString& caption, const QString& text) override;
    QMessageBox::StandardButton question(Icon icon, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    // Records the folder as it shows.
    std::filesystem::path openFilePath(const QString& caption, const std::filesystem::path& folder,
                                       const QString& filter) override;
    // Records the prompt as the text.
    QString existingFolder(const QString& caption, const QString& prompt,
                           const QString& folder) override;
    // Answers from `fileNames`; an empty entry or none cancels.
    std::optional<QString> textInput(const QString& caption, const QString& prompt,
                                     const QString& text) override;
    void balloonHint(QWidget* at, const QString& text) override;
    void messageHint(QWidget* window, QPoint offset, const QString& text) override;

    // The texts shown so far, in order.
    QStringList texts() const;

private:
    QString nextFileName();
};

} // namespace sparvel
