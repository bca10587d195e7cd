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
    if (!options_.openBrowser)
        options_.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedHeight(5 * ListBox1->fontMetrics().height() + 8);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button2, &QPushButton::clicked, this, &CheckUpdatesWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto* version = new QHBoxLayout;
    version->addWidget(Label1);
    version->addWidget(Label4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(version);
    layout->addWidget(Label3);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ListBox1);
    layout->addLayout(buttons);
    resize(480, 420);
    retranslateUi();
}

void CheckUpdatesWindow::retranslateUi() {
    setWindowTitle(tr("Check Updates"));
    Label1->setText(tr("Current version:"));
    Label3->setText(tr("Release notes"));
    Button2->setText(tr("Download new version"));
    Button3->setText(tr("Cancel"));
    // The log keeps its lines' source texts, so it follows a language change.
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem* item = ListBox1->item(i);
        item->setText(qtr(item->data(Qt::UserRole).toString().toStdString()));
    }
}

void CheckUpdatesWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void CheckUpdatesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    onShow();
}

void CheckUpdatesWindow::onShow() {
    ListBox1->clear();
    Memo1->clear();
    Button2->setEnabled(false);
    Label4->setText(QString::fromStdString(options_.programVersion));
    startCheck();
}

void CheckUpdatesWindow::startupCheck() {
    host_.setCheckForUpdatesEnabled(false);
    startCheck();
}

QStringList CheckUpdatesWindow::progressLines() const {
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    return lines;
}

QString CheckUpdatesWindow::releaseNotes() const {
    return Memo1->toPlainText();
}

void CheckUpdatesWindow::AddProgress(std::string_view line) {
    auto* item = new QListWidgetItem(qtr(line), ListBox1);
    item->setData(Qt::UserRole,
                  QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    ListBox1->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void CheckUpdatesWindow::startCheck() {
    ++checksRunning_;
    auto* fetch = new WebUpdateFetch(this);
    connect(fetch, &WebUpdateFetch::progress, this, &CheckUpdatesWindow::AddProgress);
    connect(fetch, &WebUpdateFetch::finished, this, [this, fetch](bool ok, const QByteArray& list) {
        const UpdateVerdict verdict = ParseUpdates(ok, list);
        NotifyMain();
        --checksRunning_;
        fetch->deleteLater();
        emit checkEnded(verdict);
    });
    fetch->start(QUrl(QString::fromStdString(updateListUrl(options_.server))), options_.timeoutMs);
}

UpdateVerdict CheckUpdatesWindow::ParseUpdates(bool ok, const QByteArray& list) {
    std::optional<std::string> text;
    if (ok) {
        text = list.toStdString();
        Memo1->appendPlainText(QString::fromUtf8(list).replace(QStringLiteral("\r\n"), "\n"));
        Memo1->moveCursor(QTextCursor::Start);
        Memo1->ensureCursorVisible();
    }
    const UpdateVerdict verdict = judgeUpdateList(text, options_.programVersion);
    AddProgress(verdictLine(verdict));
    // A failed check forgets what an earlier one found: the download is
    // offered only for a release this check has just seen.
    NewVerAvail_ = verdict == UpdateVerdict::NewVersion;
    Button2->setEnabled(NewVerAvail_);
    return verdict;
}

void CheckUpdatesWindow::NotifyMain() {
    if (!isVisible() && NewVerAvail_)
        dialogs_.messageHint(parentWidget(), QPoint(210, 50),
                             tr("An update is available.") + QStringLiteral("\n") +
                                 tr("Click on ? Check Updates"));
    host_.setCheckForUpdatesEnabled(true);
}

void CheckUpdatesWindow::Button2Click() {
    const QString caption = tr("Sparvel-CNC update");
    const bool yes = dialogs_.askYesNo(
        DialogService::Icon::Information, caption,
        tr("This will close the program and launch the browser for downloading the update.") +
            QStringLiteral("\n") + tr("Are you sure you want to close the program?"));
    if (!yes) {
        accept();
        return;
    }
    const QUrl url(QString::fromStdString(setupArchiveUrl(options_.server)));
    // The program goes only when the browser is there to fetch the update.
    if (!options_.openBrowser(url)) {
        dialogs_.warning(caption, tr("The browser could not be started. The update can be "
                                     "downloaded from %1")
                                      .arg(url.toString()));
        return;
    }
    accept();
    host_.closeProgram();
}

} // namespace sparvel
