/*
 * Runs the SD page. SdPage owns the file manager, the tree model over its tree, the tree view and
 * a transfer observer that drives the progress bar. Each command returns early while USB is not
 * connected, then calls the file manager and shows the messages it collected as warnings. A drag
 * out copies the selection into the temp folder before QDrag starts and hands over those paths. A
 * drop turns the URLs into paths and copies them into the first selected node while the controller
 * is marked busy.
 */
#include "ui/sd/sd_page.h"

#include "machine/firmware_update.h"
#include "platform/clock.h"
#include "platform/qt/local_file_url.h"
#include "platform/update_pacer.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/operator_input_gate.h"
#include "ui/sd/card_program_compile.h"
#include "ui/sd/sd_tree_model.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace sparvel {

namespace {

// The pacer built from this interval decides which transferAdvanced calls repaint; the call that
// reaches the total is always passed as finished.
constexpr uint32_t kTransferPaintIntervalMs = 200;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Decodes the FAT packed fields: year-since-1980 in bits 9–15, month in 5–8 and day in 0–4; hours
// in 11–15, minutes in 5–10 and seconds/2 in 0–4. For example, time 27594 gives 13:30:20.
QDateTime fatDateTime(uint16_t date, uint16_t time) {
    const QDate d(1980 + (date >> 9), (date >> 5) & 15, date & 31);
    const QTime t(time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return QDateTime(d, t);
}

} // namespace

// The transfer bar as the file manager's transfer observer: shown for a transfer, in
// thousandths so that any file size fits the bar's range.
class SdPage::ProgressBar final : public SdTransferObserver {
public:
    // While a copy holds the window the operator's input goes only where the
    // host lets it (Stop), the rest of it is dropped.
    ProgressBar(QProgressBar* bar, SdPageHost& host)
        : bar_(bar), gate_([&host](QObject* target) { return host.takesInputDuringCardCopy(target); }) {}
    // The bar runs 0 to 1000, in thousandths of the transfer. The pump right after showing it lets
    // the empty bar appear before the first chunk arrives.
    void transferStarted(uint64_t totalBytes) override {
        total_ = totalBytes;
        done_ = 0;
        pacer_.reset();
        bar_->setRange(0, 1000);
        bar_->setValue(0);
        bar_->show();
        pump();
    }
    void transferAdvanced(uint64_t bytes) override {
        // Clamped so a last chunk that overshoots stops at the total. With total 3000 and done
        // 1500 the bar shows 500; a zero-byte total shows 1000 rather than dividing by zero.
        done_ = std::min(total_, done_ + bytes);
        if (!pacer_.due(realClock().tickCountMs(), done_ == total_))
            return;
        bar_->setValue(total_ ? static_cast<int>(done_ * 1000 / total_) : 1000);
        pump();
    }
    // Only hides the bar; the counters are reset by the next transferStarted.
    void transferEnded() override { bar_->hide(); }

private:
    // The copy runs on the window's thread, the board held between its
    // chunks: a few times a second the window repaints (the question just
    // answered goes, the bar moves), takes what the other threads handed it,
    // and lets the operator stop the board. Nothing else the operator does
    // gets through, so nothing starts on the board or the card meanwhile.
    void pump() {
        // The gate is open only for this one processEvents pass and closes when the scope ends.
        const OperatorInputGate::Opened gated(gate_);
        // Unlike the file manager's own callback, which excludes user input, this pass takes all
        // events and leaves the filtering to the gate.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QProgressBar* bar_;
    uint64_t total_ = 0, done_ = 0;
    UpdatePacer pacer_{kTransferPaintIntervalMs};
    OperatorInputGate gate_;
};

// --- the tree view ---------------------------------------------------------------------

SdTreeView::SdTreeView(SdPage& page, QWidget* parent) : QTreeView(parent), page_(page) {
    setObjectName("SDTv");
    header()->hide();
    // A long name or a deep folder scrolls sideways instead of ending in "...".
    header()->setStretchLastSection(false);
    // Columns take their content's width and nothing stretches, which gives the sideways scrolling
    // described above.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Our own drag carries the copies in the temp folder, not model items.
    setDragEnabled(false);
}

// Either axis alone is enough: a press at (0,0) starts a drag at (10,3), but not at (9,9).
bool SdTreeView::isDragMove(QPoint press, QPoint at) {
    return std::abs(at.x() - press.x()) >= kDragDistance ||
           std::abs(at.y() - press.y()) >= kDragDistance;
}

void SdTreeView::mousePressEvent(QMouseEvent* event) {
    // Stored so that mouseMoveEvent can measure the distance from the press.
    DragPoint = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void SdTreeView::mouseMoveEvent(QMouseEvent* event) {
    const auto nodes = page_.selectedNodes();
    // The view handles the move as usual unless a button is down, the move is far enough,
    // something is selected and the first selected node is not the root.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) ||
        !isDragMove(DragPoint, event->position().toPoint()) || nodes.empty() ||
        nodes.front()->isRoot()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // The copy to the temp folder happens before the drag starts. On failure the move is swallowed
    // and no drag begins.
    const QStringList paths = page_.prepareDragOut();
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.push_back(QUrl::fromLocalFile(p));
    // QDrag takes ownership of the mime data, and the drag is parented to the view.
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Our own drop target is off while our drag runs.
    setAcceptDrops(false);
    // exec blocks until the drag ends, so accepting drops again afterwards covers the whole drag.
    drag->exec(Qt::CopyAction);
    setAcceptDrops(true);
}

void SdTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs can be dropped here.
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // With several entries selected, the selection shrinks to the first of selectedNodes, the node
    // dropFiles will copy into.
    if (selectionModel()->selectedIndexes().size() > 1) {
        const QModelIndex first = page_.model().indexOf(page_.selectedNodes().front());
        selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
    }
    event->acceptProposedAction();
}

void SdTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // Hovering over an item makes it current, which also selects it, so the drop goes to the item
    // under the cursor. Over empty space the previous target stays.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        setCurrentIndex(at);
    event->acceptProposedAction();
}

void SdTreeView::dropEvent(QDropEvent* event) {
    // URLs whose localFileBytes is empty are skipped. The drop is still accepted when none are
    // left, and then nothing is copied.
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (std::string path = localFileBytes(url); !path.empty())
            paths.emplace_back(std::move(path));
    event->acceptProposedAction();
    if (!paths.empty())
        page_.dropFiles(paths);
}

// --- the page --------------------------------------------------------------------------

SdPage::SdPage(SdPageContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    setObjectName("SdPage");
    // The last argument lets the file manager process events other than user input while it works.
    files_ = std::make_unique<SdFileManager>(SdFileManagerContext{
        ctx_.state, ctx_.card, ctx_.log, GetTimedate,
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cardTree = new SdTreeView(*this, this);
    model_ = new SdTreeModel(*files_, this);
    cardTree->setModel(model_);
    layout->addWidget(cardTree, 1);
    dateLabel = new QLabel(this);
    dateLabel->setObjectName("SDLabel1");
    sizeLabel = new QLabel(this);
    sizeLabel->setObjectName("SDLabel2");
    layout->addWidget(dateLabel);
    layout->addWidget(sizeLabel);
    transferBar = new QProgressBar(this);
    transferBar->setObjectName("PbSD");
    transferBar->hide();
    layout->addWidget(transferBar);
    // The observer is registered only after the bar exists, since it drives that bar.
    progress_ = std::make_unique<ProgressBar>(transferBar, ctx_.host);
    files_->setObserver(progress_.get());

    // After every rebuild of the tree only the root is expanded again.
    connect(model_, &SdTreeModel::treeRebuilt, this, &SdPage::restoreExpansion);
    // The labels update before the signal, so the main window sees the new selection when it
    // re-enables commands.
    connect(cardTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ShowFileInfo();
        emit selectionChanged();
    });
    askFolderName = [this] { return defaultFolderDialog(); };
    restoreExpansion();
}

SdPage::~SdPage() {
    // The model and the view point into the file manager's tree, which goes
    // with the members, before Qt deletes the children.
    cardTree->setModel(nullptr);
    delete model_;
    // progress_ is declared after files_ and so is destroyed first; clearing the observer keeps
    // the file manager from calling into it.
    files_->setObserver(nullptr);
}

void SdPage::restoreExpansion() {
    cardTree->expand(model_->rootIndex());
}

void SdPage::retranslateUi() {
    model_->retranslate();
    ShowFileInfo();
}

std::vector<SdNode*> SdPage::selectedNodes() const {
    std::vector<SdNode*> nodes;
    const QModelIndex current = cardTree->currentIndex();
    const QModelIndexList selected = cardTree->selectionModel()->selectedIndexes();
    // The current index leads only if it is also selected; the rest follow in the selection
    // model's order.
    if (current.isValid() && selected.contains(current))
        nodes.push_back(model_->node(current));
    for (const QModelIndex& i : selected)
        if (i != current)
            nodes.push_back(model_->node(i));
    return nodes;
}

bool SdPage::cardIdle() const {
    // The card counts as idle only when none of the four host states is set.
    return !ctx_.host.Running() && !ctx_.host.Homing() && !ctx_.host.ScannerStatus() &&
           !ctx_.host.RunningSD();
}

SdActionStates SdPage::actionStates() const {
    SdActionStates s;
    const TControllerStatus board = ctx_.state.CInfo().MStatus;
    const auto nodes = selectedNodes();
    const SdNode* first = nodes.empty() ? nullptr : nodes.front();
    // Delete needs a non-root entry with no children, so a folder can go only once it is empty.
    // New Folder needs the first node to be a folder. Start does not depend on Refresh, but it
    // requires an enabled machine and a board exactly in csIdle.
    s.RefreshSD = cardIdle() && board != TControllerStatus::csPause;
    s.DeleteSD = s.RefreshSD && first && !first->isRoot() && first->children().empty();
    s.NewFolderSD = s.RefreshSD && first && SdFileManager::NodeIsFolder(*first);
    s.StartSD = SdFileManager::IsRunFileSD(first) && cardIdle() && ctx_.host.MachineEnabled() &&
                board == TControllerStatus::csIdle;
    return s;
}

void SdPage::showMessages(std::vector<SdMessage> messages) {
    // Each message becomes its own warning box, shown in the order collected.
    for (const SdMessage& m : messages)
        ctx_.dialogs.message(DialogService::Icon::Warning, qs(m.caption), qs(m.text));
}

void SdPage::ShowFileInfo() {
    const auto nodes = selectedNodes();
    // No selection (the selected files were deleted) shows no file's date.
    if (nodes.empty() || nodes.front()->isRoot()) {
        dateLabel->clear();
        sizeLabel->clear();
        return;
    }
    const SdEntry& e = *nodes.front()->entry();
    // A folder shows only its date; a file also shows its size.
    if (e.isFolder())
        sizeLabel->clear();
    else
        sizeLabel->setText(qs(ShowFileSize(e.fsize)));
    // The date shown is the entry's creation date and time, in the system's short format.
    dateLabel->setText(tr("Date: ") + QLocale::system().toString(fatDateTime(e.fcrtDate, e.fcrtTime),
                                                                QLocale::ShortFormat));
}

ReplaceAnswer SdPage::askReplace(ReplaceKind kind, const std::string& name) {
    const QString n = qs(name);
    QString caption, text;
    if (kind == ReplaceKind::Folder) {
        caption = tr("Confirm Folder Replace");
        text = tr("This folder already contains a folder named ") + n + "\n\n" +
               tr("If the files in the existing folder have the same name as files in the "
                  "folder they will be replaced. Overwrite files?");
    } else {
        caption = tr("Confirm File Replace");
        text = tr("The folder contains") + "\n" + tr("Replace existing file") + "\n" + n + "\n" +
               tr("With this file?") + "\n" + n;
    }
    // Any answer outside the four buttons, such as closing the box, counts as Cancel.
    const auto answer = ctx_.dialogs.question(
        DialogService::Icon::Question, caption, text,
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Yes: return ReplaceAnswer::Yes;
    case QMessageBox::YesToAll: return ReplaceAnswer::YesToAll;
    case QMessageBox::No: return ReplaceAnswer::No;
    default: return ReplaceAnswer::Cancel;
    }
}

std::optional<QString> SdPage::defaultFolderDialog() {
    QInputDialog dialog(this);
    dialog.setObjectName("TFNewFolderSD");
    dialog.setWindowTitle(tr("New Folder"));
    dialog.setLabelText(tr("New Folder"));
    dialog.setTextValue(tr("New Folder"));
    dialog.setOkButtonText(tr("OK"));
    dialog.setCancelButtonText(tr("Cancel"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// The read's result is ignored here; any failure appears only through the messages.
void SdPage::RefreshSDExecute() {
    if (!connected())
        return;
    files_->GetDiskDirStruct();
    showMessages(files_->takeMessages());
}

void SdPage::NewFolderSDExecute() {
    if (!connected())
        return;
    // The name is asked before the selection is read, so the target is the one selected when the
    // dialog closes. With nothing selected the folder goes under the root.
    const std::optional<QString> name = askFolderName();
    if (!name)
        return;
    const auto nodes = selectedNodes();
    SdNode& target = nodes.empty() ? files_->root() : *nodes.front();
    SdNode* made = files_->AddNewFolder(name->toStdString(), target);
    showMessages(files_->takeMessages());
    // Making the new folder current also selects it.
    if (made)
        cardTree->setCurrentIndex(model_->indexOf(made));
}

void SdPage::DeleteSDExecute() {
    if (!connected() || selectedNodes().empty())
        return;
    if (!ctx_.dialogs.askYesNo(DialogService::Icon::Question, tr("Confirm"),
                               tr("Are you sure that you want to delete the selected files?")))
        return;
    // Asked first, then the card is locked: the selection is taken only now.
    files_->DeleteSelectedFiles(selectedNodes());
    // The labels refresh because the shown entries may be gone.
    ShowFileInfo();
    showMessages(files_->takeMessages());
}

bool SdPage::StartSDExecute() {
    const auto nodes = selectedNodes();
    // actionStates is checked again so that a command enabled earlier cannot start once the state
    // has changed.
    if (!connected() || nodes.empty() || !actionStates().StartSD)
        return false;
    // The work page comes to the front before the start. Followtool runs only when the board took
    // the program.
    ctx_.host.showWorkPage();
    const bool started = files_->StartFromSD(*nodes.front());
    if (started)
        ctx_.host.Followtool();
    showMessages(files_->takeMessages());
    return started;
}

bool SdPage::SaveSDExecute() {
    // An empty editor returns false without any message.
    if (ctx_.host.programEmpty())
        return false;
    const std::string program = ctx_.host.programFileName();
    if (isSdProgramName(program)) {
        ctx_.dialogs.message(DialogService::Icon::Warning, QString(),
                             tr("The extention must not be .SPV"));
        return false;
    }
    const std::string spv = sdProgramNameFor(program);
    std::string error;
    bool compiled = false;
    try {
        // An exception from the compile becomes the error text. A failure with empty error text
        // shows no message here.
        compiled = compileToSdProgram({ctx_.state, ctx_.generator, ctx_.config}, spv,
                                      [this] { return ctx_.host.compileProgram(); }, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!compiled) {
        if (!error.empty())
            ctx_.dialogs.message(DialogService::Icon::Warning, tr("Error"), qs(error));
        return false;
    }
    return SaveToSDMemory(spv);
}

bool SdPage::SaveToSDMemory(const std::string& filename) {
    ctx_.host.showSdPage();
    // If the tree cannot be read, the collected messages are discarded and replaced by a single
    // warning.
    if (!files_->GetDiskDirStruct()) {
        files_->takeMessages();
        ctx_.dialogs.warning(tr("Error"), tr("SD disk is not present."));
        return false;
    }
    if (ctx_.dialogs.question(DialogService::Icon::Information, tr("Save to SD"),
                              tr("Press OK to save the file to SD memory") + "\n" +
                                  tr("If the file exists it will be overrwritten"),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // Same folder path as the keypad session's Work folder, created level by level when missing.
    SdNode* sparvel = files_->GetFolderNode("Sparvel", files_->root());
    if (!sparvel)
        sparvel = files_->CreateDirSD("Sparvel", files_->root());
    SdNode* work = nullptr;
    if (sparvel) {
        work = files_->GetFolderNode("Work", *sparvel);
        if (!work)
            work = files_->CreateDirSD("Work", *sparvel);
    }
    if (!work) {
        // The file manager's messages are dropped in favour of one warning.
        files_->takeMessages();
        ctx_.dialogs.warning(tr("Error"), tr("Failed to create directory."));
        return false;
    }
    const bool copied = files_->CopyFileToDisk(filename, *work);
    showMessages(files_->takeMessages());
    // After the copy the Sparvel folder is looked up again and expanded so the saved file's folder
    // is visible.
    if (SdNode* folder = files_->GetFolderNode("Sparvel", files_->root()))
        cardTree->expand(model_->indexOf(folder));
    return copied;
}

bool SdPage::dropFiles(const std::vector<std::filesystem::path>& dropped) {
    if (!connected())
        return false;
    const auto nodes = selectedNodes();
    SdNode& target = nodes.empty() ? files_->root() : *nodes.front();
    bool ok = false;
    {
        // The busy scope covers only the copy, including any replace questions asked during it; it
        // ends before the messages are shown.
        UsbBusyScope busy(ctx_.controller);
        ok = files_->CopyFilesToDisk(
            dropped, target, [this](ReplaceKind k, const std::string& n) { return askReplace(k, n); });
    }
    showMessages(files_->takeMessages());
    return ok;
}

QStringList SdPage::prepareDragOut() {
    const auto nodes = selectedNodes();
    if (!connected() || nodes.empty() || nodes.front()->isRoot())
        return {};
    const std::vector<const SdNode*> selection(nodes.begin(), nodes.end());
    // The destination paths are computed before the copy but handed out only when the copy
    // succeeded.
    const auto paths = files_->AddSelectedFilesToSource(selection, ctx_.tempDir);
    bool ok = false;
    {
        UsbBusyScope busy(ctx_.controller);
        ok = files_->CopySelectedToTemp(selection, ctx_.tempDir);
    }
    showMessages(files_->takeMessages());
    QStringList out;
    if (ok)
        for (const std::string& p : paths)
            out.push_back(qs(p));
    return out;
}

} // namespace sparvel
