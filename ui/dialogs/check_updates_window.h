#pragma once
// "Check Updates" (CheckUpdatesWindow): the program's version, the update list
// fetched from the maker's server as release notes, the progress log, and the
// button that opens the download page of a newer release in the operator's
// browser. A check runs each time the window is shown, and once at start-up
// with the window hidden, which then leaves only a hint on the main window.
// Nothing downloaded is ever run by the program: the browser gets the address.

#include "ui/dialogs/update_list.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace sparvel {

class DialogService;

// What the window needs of the main window.
class CheckUpdatesHost {
public:
    virtual ~CheckUpdatesHost() = default;
    // The "?" menu's "Check for updates" (Checkforupdates1).
    virtual void setCheckForUpdatesEnabled(bool enabled) = 0;
    // Ends the program in its normal way, as closing the main window does.
    virtual void closeProgram() = 0;
};

struct CheckUpdatesOptions {
    // The maker's server: updateServerAddress() of the setting "UpdateServer".
    std::string server = std::string(kDefaultUpdateServer);
    // ProgramVersion, "V " + major.minor.release.
    std::string programVersion;
    // Starts the operator's browser on an address; false when none started.
    std::function<bool(const QUrl&)> openBrowser;
    // A server silent for this long counts as unreachable.
    int timeoutMs = 30000;
};

class CheckUpdatesWindow final : public QDialog {
    Q_OBJECT
public:
    CheckUpdatesWindow(DialogService& dialogs, CheckUpdatesHost& host, CheckUpdatesOptions options,
                   QWidget* parent = nullptr);

    // The check at program start: the menu item is disabled until it ends and
    // the window stays hidden.
    void startupCheck();

    // The last check that ended found a newer release.
    bool NewVerAvail() const { return NewVerAvail_; }
    // Checks not yet ended.
    int checksRunning() const { return checksRunning_; }
    // The progress log as shown, and the release notes.
    QStringList progressLines() const;
    QString releaseNotes() const;

    // Appends a progress line (its source text) and keeps the last in view.
    void AddProgress(std::string_view line);

signals:
    // A check ended with its verdict.
    void checkEnded(sparvel::UpdateVerdict verdict);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void onShow();
    void startCheck();
    UpdateVerdict ParseUpdates(bool ok, const QByteArray& list);
    void NotifyMain();
    void downloadClick();

    DialogService& dialogs_;
    CheckUpdatesHost& host_;
    CheckUpdatesOptions options_;
    bool NewVerAvail_ = false;
    int checksRunning_ = 0;

    QLabel* versionCaption = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* notesCaption = nullptr;
    QPlainTextEdit* notesView = nullptr;
    QListWidget* progressLog = nullptr;
    QPushButton* downloadButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace sparvel
