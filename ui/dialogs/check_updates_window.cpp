/*
 * Runs the update check window: each show clears the log and notes and starts a fetch, and
 * startupCheck starts one with the menu item disabled. Each check creates its own WebUpdateFetch;
 * its progress lines go to the log, and its finished signal parses the list, notifies the main
 * window, lowers checksRunning_ and emits checkEnded. The verdict from judgeUpdateList sets
 * NewVerAvail_ and the download button. downloadClick asks the operator, opens the browser on the
 * setup archive address, and only then closes the program. Log items keep their untranslated
 * source text in UserRole, so retranslateUi can redo them.
 */
#include "check_updates_window.h"

#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/web_update_fetch.h"

#include "platform/qt/catalogue_translator.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sparvel {

CheckUpdatesWindow::CheckUpdatesWindow(DialogService& dialogs, CheckUpdatesHost& host,
                               CheckUpdatesOptions options, QWidget* parent)
    : QDialog(parent, Qt::Tool), dialogs_(dialogs), host_(host), options_(std::move(options)) {
    setObjectName(QStringLiteral("FCheckUpdates"));
    // A default opener is put in when none is given, so openBrowser always holds something
    // callable after construction.
    if (!options_.openBrowser)
        options_.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    versionCaption = new QLabel(this);
    versionCaption->setObjectName(QStringLiteral("Label1"));
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("Label4"));
    notesCaption = new QLabel(this);
    notesCaption->setObjectName(QStringLiteral("Label3"));
    notesView = new QPlainTextEdit(this);
    notesView->setObjectName(QStringLiteral("Memo1"));
    notesView->setReadOnly(true);
    notesView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progressLog = new QListWidget(this);
    progressLog->setObjectName(QStringLiteral("ListBox1"));
    // The height fits five text lines plus 8 pixels of frame; with a 16-pixel font height the log
    // is 88 pixels tall.
    progressLog->setFixedHeight(5 * progressLog->fontMetrics().height() + 8);
    downloadButton = new QPushButton(this);
    downloadButton->setObjectName(QStringLiteral("Button2"));
    downloadButton->setEnabled(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("Button3"));
    connect(downloadButton, &QPushButton::clicked, this, &CheckUpdatesWindow::downloadClick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* version = new QHBoxLayout;
    version->addWidget(versionCaption);
    version->addWidget(versionLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(downloadButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(version);
    layout->addWidget(notesCaption);
    layout->addWidget(notesView, 1);
    layout->addWidget(progressLog);
    layout->addLayout(buttons);
    resize(480, 420);
    // Every caption is set here, after all the widgets exist, so the constructor and a language
    // change share one code path.
    retranslateUi();
}

void CheckUpdatesWindow::retranslateUi() {
    setWindowTitle(tr("Check Updates"));
    versionCaption->setText(tr("Current version:"));
    notesCaption->setText(tr("Release notes"));
    downloadButton->setText(tr("Download new version"));
    cancelButton->setText(tr("Cancel"));
    // The log keeps its lines' source texts, so it follows a language change.
    for (int i = 0; i < progressLog->count(); ++i) {
        QListWidgetItem* item = progressLog->item(i);
        item->setText(qtr(item->data(Qt::UserRole).toString().toStdString()));
    }
}

void CheckUpdatesWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void CheckUpdatesWindow::showEvent(QShowEvent* event) {
    // The base handler runs first; then onShow starts a new check on every show, including a show
    // after the window was hidden again.
    QDialog::showEvent(event);
    onShow();
}

void CheckUpdatesWindow::onShow() {
    progressLog->clear();
    notesView->clear();
    downloadButton->setEnabled(false);
    versionLabel->setText(QString::fromStdString(options_.programVersion));
    startCheck();
}

void CheckUpdatesWindow::startupCheck() {
    // The menu item stays disabled until NotifyMain turns it back on when this fetch ends.
    host_.setCheckForUpdatesEnabled(false);
    startCheck();
}

QStringList CheckUpdatesWindow::progressLines() const {
    QStringList lines;
    for (int i = 0; i < progressLog->count(); ++i)
        lines << progressLog->item(i)->text();
    return lines;
}

QString CheckUpdatesWindow::releaseNotes() const {
    return notesView->toPlainText();
}

void CheckUpdatesWindow::AddProgress(std::string_view line) {
    auto* item = new QListWidgetItem(qtr(line), progressLog);
    item->setData(Qt::UserRole,
                  QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    progressLog->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void CheckUpdatesWindow::startCheck() {
    // Checks can overlap, one from startup and one from a show, and each has its own fetch and its
    // own count.
    ++checksRunning_;
    auto* fetch = new WebUpdateFetch(this);
    connect(fetch, &WebUpdateFetch::progress, this, &CheckUpdatesWindow::AddProgress);
    connect(fetch, &WebUpdateFetch::finished, this, [this, fetch](bool ok, const QByteArray& list) {
        const UpdateVerdict verdict = ParseUpdates(ok, list);
        NotifyMain();
        --checksRunning_;
        // deleteLater is needed because deleting the fetch directly inside its own finished signal
        // would destroy the sender while it is still emitting.
        fetch->deleteLater();
        // NotifyMain runs before the emit, so listeners already see the menu item enabled and the
        // hint shown.
        emit checkEnded(verdict);
    });
    fetch->start(QUrl(QString::fromStdString(updateListUrl(options_.server))), options_.timeoutMs);
}

UpdateVerdict CheckUpdatesWindow::ParseUpdates(bool ok, const QByteArray& list) {
    // On a failed fetch the text stays empty, and judgeUpdateList judges that absence.
    std::optional<std::string> text;
    if (ok) {
        text = list.toStdString();
        // CRLF line ends become LF, and the view is scrolled back to the first line of the notes.
        notesView->appendPlainText(QString::fromUtf8(list).replace(QStringLiteral("\r\n"), "\n"));
        notesView->moveCursor(QTextCursor::Start);
        notesView->ensureCursorVisible();
    }
    const UpdateVerdict verdict = judgeUpdateList(text, options_.programVersion);
    AddProgress(verdictLine(verdict));
    // A failed check forgets what an earlier one found: the download is
    // offered only for a release this check has just seen.
    NewVerAvail_ = verdict == UpdateVerdict::NewVersion;
    downloadButton->setEnabled(NewVerAvail_);
    return verdict;
}

void CheckUpdatesWindow::NotifyMain() {
    // The hint appears only when the window is hidden, as in the startup check; a visible window
    // shows the enabled button instead.
    if (!isVisible() && NewVerAvail_)
        dialogs_.messageHint(parentWidget(), QPoint(210, 50),
                             tr("An update is available.") + QStringLiteral("\n") +
                                 tr("Click on ? Check Updates"));
    host_.setCheckForUpdatesEnabled(true);
}

void CheckUpdatesWindow::downloadClick() {
    const QString caption = tr("Sparvel-CNC update");
    const bool yes = dialogs_.askYesNo(
        DialogService::Icon::Information, caption,
        tr("This will close the program and launch the browser for downloading the update.") +
            QStringLiteral("\n") + tr("Are you sure you want to close the program?"));
    // Answering no closes the window as well, not just the question.
    if (!yes) {
        accept();
        return;
    }
    const QUrl url(QString::fromStdString(setupArchiveUrl(options_.server)));
    // The program goes only when the browser is there to fetch the update.
    if (!options_.openBrowser(url)) {
        // On failure the program and this window both stay open, and the message gives the address
        // to download from by hand.
        dialogs_.warning(caption, tr("The browser could not be started. The update can be "
                                     "downloaded from %1")
                                      .arg(url.toString()));
        return;
    }
    accept();
    host_.closeProgram();
}

} // namespace sparvel
