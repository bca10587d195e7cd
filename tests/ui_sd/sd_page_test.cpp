// The SD page and the firmware-update window offscreen, against the simulated
// board's card, with every question answered from a script: a program saved
// on the card and started from it, a failed compile that leaves no file,
// drops with replace confirmations, delete, drag out, and the firmware update.

#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "run/interpreter_session.h"
#include "tests/machine_sd/sd_card_rig.h"
#include "tests/support/qt/wait.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/sd/firmware_update_dialog.h"
#include "ui/sd/sd_page.h"
#include "ui/sd/sd_tree_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>


using namespace sparvel;
using namespace sparvel::test_support;
namespace fs = std::filesystem;
using enum TControllerStatus;

namespace {

// The scripted dialogs, noting whether the board lock was held while the
// operator was asked or told something.
class LockWatchingDialogs final : public DialogService {
public:
    // Keeps a reference to the machine state, so the rig that owns it must be built first and
    // outlive this object.
    explicit LockWatchingDialogs(MachineState& state) : state_(state) {}
    ScriptedDialogService script;
    // Counts only message and question calls made while coCCom's recursion count is above zero.
    // File pickers, text input and hints are passed to the script without counting.
    int askedUnderLock = 0;

    void message(Icon icon, const QString& caption, const QString& text) override {
        note();
        script.message(icon, caption, text);
    }
    QMessageBox::StandardButton question(Icon icon, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons buttons) override {
        note();
        return script.question(icon, caption, text, buttons);
    }
    QString openFileName(const QString& c, const QString& f, const QString& x) override {
        return script.openFileName(c, f, x);
    }
    QString saveFileName(const QString& c, const QString& f, const QString& x) override {
        return script.saveFileName(c, f, x);
    }
    QString existingFolder(const QString& c, const QString& p, const QString& f) override {
        return script.existingFolder(c, p, f);
    }
    std::optional<QString> textInput(const QString& c, const QString& p,
                                     const QString& t) override {
        return script.textInput(c, p, t);
    }
    void balloonHint(QWidget* at, const QString& text) override { script.balloonHint(at, text); }
    void messageHint(QWidget* window, QPoint offset, const QString& text) override {
        script.messageHint(window, offset, text);
    }

private:
    void note() {
        // Looks at the lock at the moment of the call, before the scripted answer is taken.
        if (state_.coCCom.RecursionCount() > 0)
            ++askedUnderLock;
    }
    MachineState& state_;
};

// Plays the main window. The counters record how often each page was shown and the tool followed.
// compile must be set before any save, since compileProgram calls it with no check.
class FakeSdHost final : public SdPageHost {
public:
    bool running = false, enabled = true;
    std::string isoFileName;
    std::function<bool()> compile;
    int workPageShown = 0, sdPageShown = 0, follows = 0;

    bool Running() override { return running; }
    bool Homing() override { return false; }
    bool RunningSD() override { return false; }
    bool ScannerStatus() override { return false; }
    bool MachineEnabled() override { return enabled; }
    std::string programFileName() override { return isoFileName; }
    bool programEmpty() override { return false; }
    bool compileProgram() override { return compile(); }
    void showSdPage() override { ++sdPageShown; }
    void showWorkPage() override { ++workPageShown; }
    void Followtool() override { ++follows; }
    QObject* stopControl = nullptr;
    // Lets only the object set as stopControl take input during a card copy; while it is null,
    // nothing does.
    bool takesInputDuringCardCopy(QObject* target) override { return target == stopControl; }
};

class SdPageTest : public ::testing::Test {
protected:
    SdPageTest() {
        rig.config.edit([](ConfigSnapshot& s) {
            // Widens the soft limits of axes 0 to 5 to -1000 and 1000, so the test programs'
            // moves, X up to 4, fall inside them.
            for (int i = 0; i < 6; ++i) {
                s.Axis[i].MinLim = -1000;
                s.Axis[i].MaxLim = 1000;
            }
        });
        // The main window's compile: the editor's lines through the session.
        host.compile = [this] {
            // Captures this and reads the program member at call time, so each test sets program
            // before saving. Only RS274NGC_OK counts as a successful compile.
            return session.frontEnd().rs274interpretFile(program) == interp::RS274NGC_OK;
        };
    }
    void SetUp() override { ASSERT_TRUE(rig.opened); }

    void select(const SdNode* node) {
        page.tree()->setCurrentIndex(page.model().indexOf(node));
    }
    QStringList shownTexts() const { return dialogs.script.texts(); }

    // Member order matters: rig comes first because dialogs, session and page take references into
    // it, and page comes last because it is built from all the others.
    SdCardRig rig;
    LockWatchingDialogs dialogs{rig.state};
    FakeSdHost host;
    FrontEndHost frontEndHost;
    InterpreterSession session{{rig.state, rig.config, frontEndHost, rig.log, rig.clock}};
    std::vector<std::string> program;
    SdPage page{SdPageContext{rig.state, rig.controller, rig.cardPort, rig.log, session.generator(),
                              rig.config, dialogs, host, rig.tempDir()}};
};

TEST_F(SdPageTest, AProgramSavedOnTheCardIsStartedFromItAndRunsToItsEnd) {
    program = {"G21 G90", "G0 X2 Y1", "G1 X4 F600", "M30"};
    host.isoFileName = (rig.pcFolder() / "Bracket.nc").string();
    // The one Ok answers the save confirmation quoted below.
    dialogs.script.answers = {QMessageBox::Ok};
    ASSERT_TRUE(page.SaveSDExecute()) << shownTexts().join("; ").toStdString();
    EXPECT_FALSE(rig.state.SaveToSDFile);
    EXPECT_EQ(host.sdPageShown, 1);
    // The compiled file is written next to the .nc on the PC under the .spv extension. It is at
    // least 1024 bytes and begins with "V02".
    const auto spv = readBytes(rig.pcFolder() / "Bracket.spv");
    ASSERT_GE(spv.size(), 1024u);
    EXPECT_EQ(std::string(spv.begin(), spv.begin() + 3), "V02");
    // The folders Sparvel and Work are made on the card, and the file copied there.
    EXPECT_EQ(readBytes(rig.cardFolder() / "Sparvel/Work/Bracket.spv"), spv);
    EXPECT_EQ(shownTexts(), QStringList{"Press OK to save the file to SD memory\nIf the file "
                                        "exists it will be overrwritten"});

    const SdNode* node = findNode(page.files().root(), "Sparvel/Work/Bracket.spv");
    ASSERT_NE(node, nullptr);
    select(node);
    // Starting from the card needs the .spv selected and no program running on the host.
    EXPECT_TRUE(page.actionStates().StartSD);
    host.running = true;
    EXPECT_FALSE(page.actionStates().StartSD);
    host.running = false;

    // Sets the simulated board running on the real clock, so the started program advances and can
    // reach idle.
    rig.board->startRunning(realClock(), 20);
    ASSERT_TRUE(page.StartSDExecute()) << shownTexts().join("; ").toStdString();
    EXPECT_EQ(host.workPageShown, 1);
    EXPECT_EQ(host.follows, 1);
    MVCInfo info{};
    ASSERT_TRUE(MVGetPosition(&info));
    EXPECT_EQ(info.MStatus, csExecuteSD);
    ASSERT_TRUE(boardBecomesIdle(info));
    const double resolution = rig.config.snapshot()->Axis[0].resolution;
    // The end position is 4 mm times the X resolution, rounded; a resolution of 100 would give 400
    // steps.
    EXPECT_EQ(info.Position.x, static_cast<int32_t>(std::lround(4 * resolution)));
    EXPECT_EQ(dialogs.askedUnderLock, 0);
}

TEST_F(SdPageTest, AFailedCompileLeavesNoProgramFileOnThePcOrTheCard) {
    // "G1 Q" makes the compile fail.
    program = {"G0 X2", "G1 X4 F600", "G1 Q", "M30"};
    host.isoFileName = (rig.pcFolder() / "Broken.nc").string();
    // A .spv from an earlier save already sits on the PC. The failed save must keep its bytes, and
    // the count of 1 shows that no new or temporary file is left in the folder.
    writeBytes(rig.pcFolder() / "Broken.spv", bytePattern(5));
    dialogs.script.answers = {QMessageBox::Ok};
    EXPECT_FALSE(page.SaveSDExecute());
    EXPECT_FALSE(rig.state.SaveToSDFile);
    EXPECT_EQ(readBytes(rig.pcFolder() / "Broken.spv"), bytePattern(5));
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.pcFolder()), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Sparvel"));

    // A compile that throws leaves nothing either, and says why.
    host.compile = []() -> bool { throw std::runtime_error("compile broke"); };
    EXPECT_FALSE(page.SaveSDExecute());
    EXPECT_FALSE(rig.state.SaveToSDFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.pcFolder()), fs::directory_iterator()), 1);
    EXPECT_EQ(shownTexts().back(), "compile broke");

    // The mixed-case .SpV is still refused, so the extension check ignores case.
    host.isoFileName = (rig.pcFolder() / "card.SpV").string();
    EXPECT_FALSE(page.SaveSDExecute());
    EXPECT_EQ(shownTexts().back(), "The extention must not be .SPV");
}

TEST_F(SdPageTest, DroppedFilesAskBeforeReplacingWithTheBoardUnlocked) {
    writeBytes(rig.cardFolder() / "a.nc", bytePattern(10));
    writeBytes(rig.cardFolder() / "b.nc", bytePattern(10));
    rig.controller.setUSBBusy(false);
    page.RefreshSDExecute();
    writeBytes(rig.pcFolder() / "a.nc", bytePattern(2000, 2));
    writeBytes(rig.pcFolder() / "b.nc", bytePattern(3000, 3));
    writeBytes(rig.pcFolder() / "c.nc", bytePattern(4000, 4));
    // No keeps the card's a.nc, and YesToAll replaces b.nc with no further question. c.nc is new
    // on the card, so it asks nothing, which leaves two questions in all.
    dialogs.script.answers = {QMessageBox::No, QMessageBox::YesToAll};
    select(&page.files().root());
    ASSERT_TRUE(page.dropFiles(
        {rig.pcFolder() / "a.nc", rig.pcFolder() / "b.nc", rig.pcFolder() / "c.nc"}));
    ASSERT_EQ(dialogs.script.shown.size(), 2u);
    EXPECT_EQ(dialogs.script.shown[0].caption, "Confirm File Replace");
    EXPECT_EQ(dialogs.script.shown[0].text,
              "The folder contains\nReplace existing file\na.nc\nWith this file?\na.nc");
    EXPECT_EQ(readBytes(rig.cardFolder() / "a.nc"), bytePattern(10));
    EXPECT_EQ(readBytes(rig.cardFolder() / "b.nc"), bytePattern(3000, 3));
    EXPECT_EQ(readBytes(rig.cardFolder() / "c.nc"), bytePattern(4000, 4));
    EXPECT_EQ(dialogs.askedUnderLock, 0);
    EXPECT_FALSE(rig.controller.USBBusy());
    // The progress bar is hidden again once the drop has finished.
    EXPECT_TRUE(page.progressBar()->isHidden());
}

// A file dragged from a file manager whose name is in the Windows code page
// (bytes that are not UTF-8) reaches the card under its own bytes, and the
// tree shows it as its letters.
TEST_F(SdPageTest, AFileNamedOnWindowsIsDroppedOntoTheCardByItsBytes) {
    rig.controller.setUSBBusy(false);
    page.RefreshSDExecute();
    const std::string name = "pi\350ce.nc";
    writeBytes(rig.pcFolder() / name, bytePattern(700, 6));
    select(&page.files().root());
    page.resize(300, 300);
    // The page must be shown and laid out, so that the viewport has a real rectangle for the drag
    // positions below.
    ASSERT_TRUE(showSettled(page));
    QMimeData data;
    // The URL is built from the path's raw bytes, percent-encoded with '/' left as it is, so the
    // name's bytes reach the drop handler unchanged.
    data.setUrls({QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString((rig.pcFolder() / name).string()).toPercentEncoding("/"))});
    QWidget* viewport = page.tree()->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    // The drop is only delivered after the view has accepted the drag-enter.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(readBytes(rig.cardFolder() / name), bytePattern(700, 6))
        << shownTexts().join("; ").toStdString();
    // Shown as its letters; the card knows it by its bytes.
    const SdNode* dropped = findNode(page.files().root(), "pi\303\250ce.nc");
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->entry()->lfn, name);
    page.hide();
}

// The window goes on painting and taking what other threads hand it while a
// file goes to the card: a call queued before the copy runs during it. Of
// the operator's clicks only Stop's get through; the others are dropped.
TEST_F(SdPageTest, TheWindowIsServedWhileAFileGoesToTheCardAndStopAnswers) {
    rig.controller.setUSBBusy(false);
    page.RefreshSDExecute();
    writeBytes(rig.pcFolder() / "big.nc", bytePattern(600000, 5));
    select(&page.files().root());
    std::vector<bool> barShown;
    // Queued before the copy starts, this call can only run while the copy serves the event loop.
    // If the loop ran only afterwards, the bar would already be hidden and false would be
    // recorded.
    QMetaObject::invokeMethod(
        &page, [&] { barShown.push_back(page.progressBar()->isVisibleTo(&page)); },
        Qt::QueuedConnection);
    QPushButton stop("Stop"), other("Run");
    host.stopControl = &stop;
    std::vector<std::string> clicked;
    for (QPushButton* b : {&stop, &other}) {
        b->resize(80, 30);
        QObject::connect(b, &QPushButton::clicked, [&clicked, b] {
            clicked.push_back(b->text().toStdString());
        });
        // A press and release pair is posted to each button, which makes a click once the events
        // are handled.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(b, new QMouseEvent(type, QPointF(10, 10), QPointF(10, 10),
                                                           Qt::LeftButton, Qt::LeftButton,
                                                           Qt::NoModifier));
    }
    ASSERT_TRUE(page.dropFiles({rig.pcFolder() / "big.nc"}));
    EXPECT_EQ(barShown, std::vector<bool>{true}) << "served during the copy, not after it";
    EXPECT_EQ(clicked, std::vector<std::string>{"Stop"});
    // Handling every posted event left after the copy shows the Run click was discarded, not held
    // back.
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(clicked, std::vector<std::string>{"Stop"}) << "the other click is not kept for later";
    EXPECT_EQ(readBytes(rig.cardFolder() / "big.nc"), bytePattern(600000, 5));
}

TEST_F(SdPageTest, DeleteAsksFirstAndNewFoldersGoUnderTheSelection) {
    writeBytes(rig.cardFolder() / "old.nc", bytePattern(1536));
    fs::create_directories(rig.cardFolder() / "Jobs");
    page.RefreshSDExecute();
    const SdNode* file = findNode(page.files().root(), "old.nc");
    ASSERT_NE(file, nullptr);
    select(file);
    // 1536 bytes divided by 1024 gives the "1.50 KB" shown.
    EXPECT_EQ(page.findChild<QLabel*>("SDLabel2")->text(), "Size: 1.50 KB");
    EXPECT_TRUE(page.findChild<QLabel*>("SDLabel1")->text().startsWith("Date: "));
    EXPECT_TRUE(page.actionStates().DeleteSD);
    // A new folder needs a folder selected, not a file.
    EXPECT_FALSE(page.actionStates().NewFolderSD);

    dialogs.script.answers = {QMessageBox::No};
    page.DeleteSDExecute();
    EXPECT_TRUE(fs::exists(rig.cardFolder() / "old.nc"));
    dialogs.script.answers = {QMessageBox::Yes};
    page.DeleteSDExecute();
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "old.nc"));
    EXPECT_NE(page.findChild<QLabel*>("SDLabel2")->text(), "Size: 1.50 KB")
        << "the deleted file's size is still shown";

    select(findNode(page.files().root(), "Jobs"));
    EXPECT_TRUE(page.actionStates().NewFolderSD);
    int askedUnderLock = 0;
    // Counts whether the name is asked for while the board lock is held, then answers "Week 12",
    // which is made under the selected Jobs folder.
    page.askFolderName = [&]() -> std::optional<QString> {
        askedUnderLock += rig.state.coCCom.RecursionCount() > 0;
        return QString("Week 12");
    };
    page.NewFolderSDExecute();
    EXPECT_TRUE(fs::is_directory(rig.cardFolder() / "Jobs/Week 12"));
    // The second time no name is returned; afterwards only the lock counts are checked.
    page.askFolderName = [] { return std::optional<QString>(); };
    page.NewFolderSDExecute();
    EXPECT_EQ(askedUnderLock, 0);
    EXPECT_EQ(dialogs.askedUnderLock, 0);
}

TEST_F(SdPageTest, ALongNameScrollsSidewaysInsteadOfBeingCut) {
    writeBytes(rig.cardFolder() / "Jobs/Week 12/front panel with the long engraving.nc",
               bytePattern(10));
    page.RefreshSDExecute();
    page.tree()->expandAll();
    page.resize(180, 300);
    ASSERT_TRUE(showSettled(page));
    QTreeView* tree = page.tree();
    const std::string name = "front panel with the long engraving.nc";
    const SdNode* file = findNode(page.files().root(), "Jobs/Week 12/" + name);
    ASSERT_NE(file, nullptr);
    // At a width of 180 the row for the long name must be at least as wide as its text, so a
    // horizontal scroll range is needed instead of the name being cut.
    EXPECT_GE(tree->visualRect(page.model().indexOf(file)).width(),
              tree->fontMetrics().horizontalAdvance(QString::fromStdString(name)));
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    // The screenshot folder is made first, since it may not exist yet.
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    page.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/sd_page_long_name.png"));
    page.hide();
}

TEST_F(SdPageTest, DraggingOutCopiesTheSelectionIntoTheTempFolder) {
    writeBytes(rig.cardFolder() / "Jobs/one.nc", bytePattern(300, 1));
    writeBytes(rig.cardFolder() / "Jobs/Sub/two.nc", bytePattern(20000, 2));
    writeBytes(rig.cardFolder() / "top.nc", bytePattern(40, 3));
    page.RefreshSDExecute();
    QItemSelectionModel* selection = page.tree()->selectionModel();
    for (const auto& c : page.files().root().children())
        selection->select(page.model().indexOf(c.get()), QItemSelectionModel::Select);
    const QStringList paths = page.prepareDragOut();
    // Selecting every child of the root gives two top-level paths, and the Jobs folder is copied
    // with its Sub folder inside. The paths are tempDir plus a name, so tempDir ends with a
    // separator.
    EXPECT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths.contains(QString::fromStdString(rig.tempDir() + "Jobs")));
    EXPECT_TRUE(paths.contains(QString::fromStdString(rig.tempDir() + "top.nc")));
    EXPECT_EQ(readBytes(rig.tempFolder() / "Jobs/Sub/two.nc"), bytePattern(20000, 2));
    EXPECT_EQ(readBytes(rig.tempFolder() / "top.nc"), bytePattern(40, 3));
    EXPECT_FALSE(rig.controller.USBBusy());

    // The cases show a drag starts once either axis has moved 10 pixels: 9,9 does not, while 10,0
    // and 0,-10 do.
    for (auto [dx, dy, drags] : {std::tuple{9, 9, false}, std::tuple{10, 0, true},
                                 std::tuple{0, -10, true}, std::tuple{-9, 3, false}})
        EXPECT_EQ(SdTreeView::isDragMove({100, 100}, {100 + dx, 100 + dy}), drags) << dx << dy;
}

TEST_F(SdPageTest, TheCommandsFollowTheBoardAndTheWindowState) {
    writeBytes(rig.cardFolder() / "Sparvel/Work/job.spv", twoMoveSdProgram());
    page.RefreshSDExecute();
    select(findNode(page.files().root(), "Sparvel/Work/job.spv"));
    auto boardIn = [&](TControllerStatus status) {
        // Only MStatus is changed; the rest of the board's reported state is kept.
        MVCInfo info = rig.state.CInfo();
        info.MStatus = status;
        rig.state.setCInfo(info);
    };
    struct Case {
        TControllerStatus board;
        bool running, enabled;
        bool refresh, start;
    } cases[] = {{csIdle, false, true, true, true},
                 {csPause, false, true, false, false},
                 {csExecuteSD, false, true, true, false},
                 {csIdle, true, true, false, false},
                 {csIdle, false, false, true, false}};
    for (const Case& c : cases) {
        boardIn(c.board);
        host.running = c.running;
        host.enabled = c.enabled;
        const SdActionStates s = page.actionStates();
        EXPECT_EQ(s.RefreshSD, c.refresh) << static_cast<int>(c.board) << c.running << c.enabled;
        EXPECT_EQ(s.StartSD, c.start) << static_cast<int>(c.board) << c.running << c.enabled;
        EXPECT_EQ(s.DeleteSD, c.refresh);
        EXPECT_FALSE(s.NewFolderSD); // a file is selected
    }
    // A disabled start sends nothing.
    boardIn(csPause);
    // With the board paused, start returns false and the work page is not shown.
    EXPECT_FALSE(page.StartSDExecute());
    EXPECT_EQ(host.workPageShown, 0);
}

class FirmwareDialogTest : public ::testing::Test {
protected:
    // Each sleep of the clock advances the simulated board by 1000, so the dialog's waits let the
    // board make progress. The card argument picks whether the board has a card.
    explicit FirmwareDialogTest(bool card = true) : rig("0048", card) {
        rig.clock.onSleep = [this](uint32_t) { rig.board->advance(1000); };
    }
    SdCardRig rig;
    LockWatchingDialogs dialogs{rig.state};
    SdFileManager files{SdFileManagerContext{rig.state, rig.cardPort, rig.log, fixedPcTime, {}}};
    FirmwareUpdateDialog dialog{FirmwareDialogContext{rig.state, rig.controller, files, rig.log,
                                                      rig.clock, dialogs, rig.tempDir()}};

    // "Ok" in the shown window; afterwards every status it showed can be read
    // whole, the longest included.
    void updateReadingEveryStatus(const QString& screenshot) {
        QStringList statuses;
        // Records every status bar message shown, so each can be checked for width afterwards.
        QObject::connect(dialog.FupdSB, &QStatusBar::messageChanged,
                         [&](const QString& m) { statuses << m; });
        // Replaces the modal wait: the dialog is shown and Ok clicked at once, and its result is
        // returned as if the operator had chosen.
        dialog.showModal = [this] {
            dialog.show();
            dialog.okButton->click();
            return dialog.result();
        };
        ASSERT_TRUE(dialog.runUpdate("0.048", "0.049"));
        ASSERT_TRUE(showSettled(dialog));
        ASSERT_FALSE(statuses.isEmpty());
        for (const QString& m : statuses)
            EXPECT_LE(dialog.FupdSB->fontMetrics().horizontalAdvance(m) + 18,
                      dialog.FupdSB->width())
                << m.toStdString();
        QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
        dialog.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/") + screenshot);
        dialog.hide();
    }
};

TEST_F(FirmwareDialogTest, OkUpdatesTheBoardToTheRequiredVersion) {
    updateReadingEveryStatus(QStringLiteral("firmware_update_status.png"));
    EXPECT_EQ(dialogs.script.texts(), QStringList{"Firmware updated with success"});
    EXPECT_EQ(readBytes(rig.cardFolder() / "Sparvel/SparvelFW0049.rom"),
              FirmwareUpdateDialog::firmwareImage());
    EXPECT_EQ(FirmwareUpdateDialog::firmwareImage().size(), 458772u) << "the full image, not a stand-in";
    // status starts at 1, so reading 0 afterwards shows CheckVersion wrote it.
    int32_t status = 1;
    std::string found;
    ASSERT_TRUE(rig.controller.CheckVersion(status, found));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dialogs.askedUnderLock, 0);
    EXPECT_TRUE(dialog.okButton->isEnabled());
}

TEST_F(FirmwareDialogTest, EveryStatusIsReadWholeInItalian) {
    const std::string language = currentLanguage();
    ASSERT_TRUE(switchLanguage("it_IT"));
    // retranslateUi reloads the dialog's texts in the new language. The language in use beforehand
    // is restored at the end.
    dialog.retranslateUi();
    updateReadingEveryStatus(QStringLiteral("firmware_update_status_it.png"));
    switchLanguage(language);
}

TEST_F(FirmwareDialogTest, CancelLeavesTheCardAlone) {
    dialog.showModal = [this] {
        dialog.cancelButton->click();
        return dialog.result();
    };
    EXPECT_FALSE(dialog.runUpdate("0.048", "0.049"));
    EXPECT_TRUE(dialogs.script.shown.empty());
    // Nothing is shown to the operator and nothing is written to the card.
    EXPECT_TRUE(fs::is_empty(rig.cardFolder()));
}

class FirmwareDialogWithoutCard : public FirmwareDialogTest {
protected:
    FirmwareDialogWithoutCard() : FirmwareDialogTest(false) {}
};

TEST_F(FirmwareDialogWithoutCard, AMissingCardFailsTheUpdate) {
    dialog.showModal = [this] {
        dialog.okButton->click();
        return dialog.result();
    };
    EXPECT_FALSE(dialog.runUpdate("0.048", "0.049"));
    // With no card, Ok ends in a single Error message and runUpdate returns false.
    ASSERT_EQ(dialogs.script.shown.size(), 1u);
    EXPECT_EQ(dialogs.script.shown[0].text, "SD disk is not present.");
    EXPECT_EQ(dialogs.script.shown[0].caption, "Error");
    EXPECT_EQ(dialogs.askedUnderLock, 0);
}

} // namespace
