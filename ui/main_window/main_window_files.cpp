// The program file in the editor: new, open, reopen, save, save as, the
// prompt for unsaved changes, the reload offer, files dropped on the window,
// and the start block.

#include "ui/main_window/main_window.h"

#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/operator_input_gate.h"
#include "ui_base/kit/widget_style.h"
#include "ui/editor/gcode_editor.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/sim_panel.h"
#include "ui_base/session/program_end.h"

#include "config/settings/file_name_text.h"
#include "machine/polling_thread.h"
#include "platform/minimize_name.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/qt/local_file_url.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <filesystem>
#include <thread>

namespace sparvel {
namespace {

// A file is known by its bytes; a name that is not UTF-8 shows as the
// Windows program that wrote it meant it.
QString shownName(const std::string& path) {
    return QString::fromStdString(fileNameText(path));
}

// `target` is `outer` or a widget inside it.
bool within(const QObject* target, const QWidget* outer) {
    for (const auto* w = qobject_cast<const QWidget*>(target); w != nullptr; w = w->parentWidget())
        if (w == outer)
            return true;
    return false;
}

QString shortName(const std::string& path) {
    return shownName(std::filesystem::path(path).filename().native());
}

// A program larger than this is read on a thread of its own, the window
// showing the read's progress and able to stop it, and goes into the editor
// a piece at a time; the window meanwhile takes Stop and nothing else.
constexpr uint64_t kReadOnWindowThreadBytes = uint64_t{16} << 20;
constexpr int kProgressSteps = 1000;
constexpr int kProgressPollMs = 50;

constexpr std::string_view kOpenFilter =
    N_("File g-code (*.iso *.dnc *.tap *.nc *.?nc *.ncc *.dat *.ngc);;All files (*)");

} // namespace

void MainWindow::dropToolpath() {
    windows_.SimPanel_->StopSimulation();
    runtime_->session().model().ClearWork();
    mainView->ClearGraphics();
    st_.CompiledOK = false;
}

void MainWindow::clearProgram() {
    dropToolpath();
    programEditor->clearDocument();
    run_.compiledVersion_.reset();
    showMessage(QString(), false);
    st_.programEmpty = true;
    st_.programFileName = runtime_->ProgramPath() + translate("Unnamed");
    st_.programEncoding = ProgramEncoding::Utf8;
    st_.programLineEnds = LineEnds::CrLf;
    st_.OpenProgramFile.set(std::string());
    if (PollingThread* polling = pollingThread())
        polling->InitFilename();
    showProgramCaption();
    st_.IsNewFile = true;
}

// The folder a file chooser starts in: the one last used, or the program
// folder, never the folder the program happened to be started from.
std::string MainWindow::dialogFolder(const std::string& remembered) const {
    return remembered.empty() ? runtime_->ProgramPath() : remembered;
}

bool MainWindow::takesInputWhileReading(QObject* target) const {
    // The Stop button, and the Stop command's shortcut.
    return target == action("StopP") || within(target, lightsPanel_.stopButton_);
}

RegularFileRead MainWindow::readProgramFile(const std::string& fileName, ProgramFileText& file) {
    // The type and the size first: a pipe or a device named like a program
    // is refused before anything is read.
    const RegularFileRead looked = readRegularFile(fileName, RegularFileReading::nothing());
    if (looked.outcome != RegularFileRead::Outcome::Read)
        return looked;
    RegularFileReading how = RegularFileReading::text();
    // (A NUL byte refuses the file: the editor would cut the text there, and
    // a save would then write the shortened program over the whole one.)
    const auto decoded = [&file](RegularFileRead read) {
        if (read.outcome == RegularFileRead::Outcome::Read)
            file = decodeProgramFileInPlace(std::move(read.bytes));
        return read;
    };
    if (looked.size <= kReadOnWindowThreadBytes)
        return decoded(readRegularFile(fileName, how));

    QProgressDialog progress(tr("Reading %1").arg(shortName(fileName)), tr("Cancel"), 0, kProgressSteps, this);
    progress.setObjectName(QStringLiteral("ReadProgress"));
    // The board may be running a program from its card meanwhile: the box
    // holds off everything the window offers but Stop, which must reach the
    // board as at any other time.
    progress.setWindowModality(Qt::NonModal);
    OperatorInputGate onlyStop([this, &progress](QObject* target) {
        return takesInputWhileReading(target) || within(target, &progress);
    });
    const OperatorInputGate::Opened gated(onlyStop);
    progress.setMinimumDuration(0);
    // The box stays up until the text is decoded too, not only read: the gate
    // holds as long as the box says the window is busy.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    std::atomic<int> step{0};
    std::atomic<bool> stopped{false};
    how.progress = [&step, &stopped](uint64_t done, uint64_t size) {
        step = size == 0 ? kProgressSteps : static_cast<int>(done * kProgressSteps / size);
        return !stopped.load();
    };
    RegularFileRead read;
    std::atomic<bool> finished{false};
    // Decoded there too: a large program's text is gone through once more.
    std::thread reader([&] {
        read = decoded(readRegularFile(fileName, how));
        finished = true;
    });
    QEventLoop waiting;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (progress.wasCanceled())
            stopped = true;
        if (finished)
            waiting.quit();
        else
            progress.setValue(step.load());
    });
    poll.start(kProgressPollMs);
    waiting.exec();
    reader.join();
    return read;
}

bool MainWindow::openProgramFile(std::string fileName) {
    // The compile's or the run's thread reads the open program meanwhile; a
    // read under way, up to the program in the editor, answers no second one.
    if (compiling() || programEditor->held() || life_.readingProgram_)
        return false;
    const QScopedValueRollback<bool> reading(life_.readingProgram_, true);
    // The file is read whole and checked before anything of the open program
    // goes, so a file that is refused leaves the editor and its toolpath as
    // they were.
    ProgramFileText file;
    const RegularFileRead read = readProgramFile(fileName, file);
    if (read.outcome == RegularFileRead::Outcome::Stopped)
        return false; // the operator stopped the read
    if (read.outcome != RegularFileRead::Outcome::Read) {
        dialogs_->warning(tr("Open NC"), QString::fromStdString(readRefusalText(read, fileNameText(fileName))));
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // A save into this folder that was killed half way left its temporary
    // there; it goes now rather than at the next save into the same folder.
    removeStaleTemporaries(folder);
    runtime_->registry().globals.OpenDialogMainID = folder.string();
    st_.StartBlockRow = 1;
    // The old program (editor, toolpath, the compiled lines) is let go before
    // the new one takes its place, so the two are never held together.
    clearProgram();
    // A large program goes into the editor a piece at a time, Stop served
    // between the pieces as during its read.
    if (file.utf8.size() > kReadOnWindowThreadBytes) {
        OperatorInputGate onlyStop([this](QObject* target) { return takesInputWhileReading(target); });
        const OperatorInputGate::Opened gated(onlyStop);
        programEditor->loadUtf8(file.utf8, [] { QCoreApplication::processEvents(); });
    } else {
        programEditor->loadUtf8(file.utf8);
    }
    // The compile reads the editor's own bytes: the decoded ones go now.
    std::string().swap(file.utf8);
    st_.programEncoding = file.encoding;
    st_.programLineEnds = file.lineEnds;
    showStartBlock();
    runtime_->log().LogFileOpen(fileName);
    st_.programFileName = fileName;
    st_.OpenProgramFile.set(fileName);
    if (PollingThread* polling = pollingThread())
        polling->InitFilename();
    showProgramCaption();
    st_.IsNewFile = false;
    st_.programEmpty = false;
    QCoreApplication::processEvents();
    compileEditorProgram();
    mainView->SetView(runtime_->config().snapshot()->InitialView != 0
                          ? scene::StandardView::Isometric
                          : scene::StandardView::Top);
    if (fileName.size() <= 255)
        runtime_->recentFiles().Add(fileName);
    return true;
}

void MainWindow::chooseProgram() {
    if (!askToSaveProgram())
        return;
    // Known by its bytes: a program named on Windows in its code page is
    // listed and opened like any other.
    const std::filesystem::path name = dialogs_->openFilePath(
        tr("Open NC"), dialogFolder(runtime_->registry().globals.OpenDialogMainID), qtr(kOpenFilter));
    if (!name.empty())
        openProgramFile(name.native());
}

void MainWindow::appendWizardCode(const QString& text) {
    const size_t end = programEndLine(programEditor->utf8Text());
    if (!programEditor->appendLines(text)) {
        showMessage(tr("The program cannot change while it is compiled or run."), true);
        return;
    }
    st_.programEmpty = false;
    if (end > 0)
        dialogs_->warning(tr("Program end"),
                          tr("The program ends in line %1 (M2 or M30): the lines added after it will not be run.")
                              .arg(end));
}

void MainWindow::newProgram() {
    if (programEditor->held() || !askToSaveProgram())
        return;
    clearProgram();
    st_.StartBlockRow = 1;
    showStartBlock();
    runtime_->log().LogNewFile();
    updateActions();
}

bool MainWindow::writeProgram(const std::string& fileName) {
    const std::string text = withLineEnds(programEditor->utf8Text(), st_.programLineEnds);
    // A program opened through a link is saved into the file the link names:
    // the link stays, as the operator made it.
    if (!tryWriteFileAtomically(fileName, encodeProgramFile(text, st_.programEncoding),
                                FileWriting{.throughLink = true})) {
        dialogs_->warning(tr("Save"), QString::fromStdString(FileWriteError(fileName).what()));
        return false;
    }
    return true;
}

bool MainWindow::saveProgramFile() {
    if (!writeProgram(st_.programFileName))
        return false;
    programEditor->setModified(false);
    if (PollingThread* polling = pollingThread())
        polling->InitFilename();
    runtime_->log().LogFileSave(st_.programFileName);
    return true;
}

bool MainWindow::saveProgramFileAs() {
    // The toolkit's chooser knows names by UTF-8 only: a name in the Windows
    // code page is offered as it shows, so a save never goes to a name of
    // replacement characters.
    const QString start = shownName(
        (std::filesystem::path(dialogFolder(runtime_->registry().globals.SaveDialogMainID)) /
         std::filesystem::path(st_.programFileName).filename())
            .native());
    QString name = dialogs_->saveFileName(tr("Save as"), start, qtr(kOpenFilter));
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".") + QString::fromStdString(runtime_->config().snapshot()->DefFileExt);
    const std::string fileName = name.toStdString();
    if (!writeProgram(fileName))
        return false;
    programEditor->setModified(false);
    runtime_->log().LogFileSave(fileName);
    st_.programFileName = fileName;
    st_.OpenProgramFile.set(fileName);
    if (PollingThread* polling = pollingThread())
        polling->InitFilename();
    st_.IsNewFile = false;
    showProgramCaption();
    runtime_->registry().globals.SaveDialogMainID =
        std::filesystem::path(fileName).parent_path().string();
    return true;
}

bool MainWindow::askToSaveProgram(bool mayStay) {
    if (!programEditor->isModified())
        return true;
    const auto answer =
        dialogs_->question(DialogService::Icon::Warning, tr("The file has changed"),
                           tr("Save changes to ") + shortName(st_.programFileName) + "?",
                           mayStay ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                   : QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return st_.IsNewFile ? saveProgramFileAs() : saveProgramFile();
    return answer == QMessageBox::No;
}

void MainWindow::openRecent(int index) {
    const auto& items = runtime_->recentFiles().Items();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    const std::string fileName = items[static_cast<size_t>(index)];
    if (!std::filesystem::exists(fileName)) {
        dialogs_->information(QString(), tr("Impossible to find ") + shortName(fileName));
        runtime_->recentFiles().Remove(index);
        return;
    }
    if (askToSaveProgram())
        openProgramFile(fileName);
}

void MainWindow::rebuildRecentMenu() {
    ownMenus_.reopenMenu_->clear();
    // Each name fits 200 pixels of the menu's font, as the entries always had.
    const QFontMetrics metrics(ownMenus_.reopenMenu_->font());
    const auto captions = runtime_->recentFiles().captions([&metrics](const std::string& name) {
        return MinimizeName(fileNameText(name), 200, [&metrics](std::string_view text) {
            return metrics.horizontalAdvance(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        });
    });
    for (size_t i = 0; i < captions.size(); ++i) {
        QAction* item = ownMenus_.reopenMenu_->addAction(QString::fromStdString(captions[i]));
        connect(item, &QAction::triggered, this, [this, i] { openRecent(static_cast<int>(i)); });
    }
    ownMenus_.reopenMenu_->setEnabled(!captions.empty());
}

void MainWindow::programFileChanged() {
    // Never in the middle of work (a question over a held jog key would take
    // its release), nor while another window has the operator.
    if (st_.Running || st_.Homing || st_.Jogging || st_.ScannerStatus != TScannerStatus::scsIdle ||
        st_.RunningSD || st_.SimON || compiling() || !isVisible() || !isActiveWindow()) {
        return;
    }
    action("RunP")->setEnabled(false);
    const bool reload =
        dialogs_->askYesNo(DialogService::Icon::Information, shortName(st_.programFileName),
                           tr("File changed by another program. Do you want to reload?"));
    if (reload)
        openProgramFile(st_.programFileName);
    if (PollingThread* polling = pollingThread())
        polling->InitFilename();
}

void MainWindow::startFromCursor() {
    int line = 0;
    int index = 0;
    programEditor->getCursorPosition(&line, &index);
    st_.StartBlockRow = line + 1;
    showStartBlock();
}

void MainWindow::showStartBlock() {
    const int row = st_.StartBlockRow;
    statusPanels[6]->setText(tr("Start Block: ") + QString::number(row));
    setStyleOnChange(*statusPanels[6], row < 2 ? QString() : QStringLiteral("color: red;"));
    programEditor->setStartBlock(row);
}

void MainWindow::dropFiles(const std::vector<std::string>& paths) {
    std::error_code error;
    if (paths.size() != 1 || std::filesystem::is_directory(paths.front(), error))
        return;
    if (st_.Running || st_.Homing || st_.ScannerStatus != TScannerStatus::scsIdle)
        return;
    if (askToSaveProgram())
        openProgramFile(paths.front());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Each move over the window is answered as its entry was, so the pointer
// keeps showing a drop wherever it goes.
void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (compiling())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (std::string path = localFileBytes(url); !path.empty())
            paths.push_back(std::move(path));
    dropFiles(paths);
    event->acceptProposedAction();
}

} // namespace sparvel
