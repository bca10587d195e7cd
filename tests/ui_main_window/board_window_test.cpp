// The whole program's window against a simulated board: it connects at its
// first show, the polling thread lights the status lights, the board's version
// reaches the window, and it closes cleanly with the settings written; and the
// same without any board. Screenshots go to the build folder.

#include "window_fixture.h"

#include "ui/dialogs/position_dialog.h"
#include "ui/config_window/config_window.h"
#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/input_frame.h"
#include "ui/panel/message_bar.h"
#include "ui/scene/main_view_3d.h"

#include "board_sim/simulated_board.h"
#include "machine/polling_thread.h"
#include "platform/ini_file.h"
#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_fixture.h"
#include "ui/main_window/operator_runtime.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;

void screenshot(QWidget& window, const QString& name) {
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/") + name + ".png");
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BoardWindowTest : public WindowFixture {
protected:
    void SetUp() override { test_support::installBoardFolderLink(); }
    void plugBoard(board::BoardOptions options = {}) {
        board_ = std::make_unique<board::SimulatedBoard>(options);
        ASSERT_TRUE(test_support::serveBoard(server_, *board_, boards_.path(), "SIM0001"));
        board_->startRunning(realClock(), 20.0);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        server_.reset();
        if (board_)
            board_->stopRunning();
    }

    test_support::TemporaryBoardFolder boards_{"ui-boards"};
    std::unique_ptr<board::SimulatedBoard> board_;
    std::optional<board::BoardFolderServer> server_;
};

TEST_F(BoardWindowTest, ConnectsLightsUpAndClosesWithTheSettingsWritten) {
    plugBoard();
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
    EXPECT_EQ(window->runtime().CCom().FirmwareVersion(), "0.049");
    // The polling thread draws the lights: the idle board shows orange and red
    // off and green blinking, never the grey of no board.
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->frm().OrangeLED == 2; }));
    EXPECT_EQ(window->frm().RedLED, 4);
    EXPECT_NE(window->frm().GreenLed, 6);
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->statusPanelText(1, 2) == "IDLE"; }));
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->statusPanelText(1, 1).contains("Controller detected"); }));
    screenshot(*window, "main_window_connected");

    TFormUpdaterThread* polling = window->FormUpdater();
    ASSERT_NE(polling, nullptr);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(window->FormUpdater(), nullptr) << "the polling thread ended and was freed";
    const std::string ini = readFile(folder.path() / "Sparvel.ini");
    EXPECT_NE(ini.find("SessionFlag=0"), std::string::npos);
    EXPECT_NE(ini.find("[Layout]"), std::string::npos);
    window.reset(); // the log is written out when the program's objects go
    EXPECT_NE(readFile(folder.path() / "Sparvel.log").find("Controller detected"),
              std::string::npos);
}

TEST_F(BoardWindowTest, WithoutABoardTheWindowOpensAndThePollingThreadRuns) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    EXPECT_EQ(state.CommStatus, TSparvelComm::ccNotConnected);
    ASSERT_NE(window->FormUpdater(), nullptr);
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->frm().RedLED == 6; }));
    EXPECT_EQ(window->frm().OrangeLED, 6);
    EXPECT_EQ(window->frm().GreenLed, 6);
    // No board reports an override knob: the operator's setting stands.
    window->findChild<QSlider*>("TBFOV")->setValue(80);
    test_support::pumpEvents(1200);
    EXPECT_EQ(window->frm().FeedOverrideSet, 80);
    EXPECT_TRUE(window->findChild<QLabel*>("LFeedOvr")->text().endsWith("80%"))
        << window->findChild<QLabel*>("LFeedOvr")->text().toStdString();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->statusPanelText(1, 1).contains("Controller not detected"); }));
    screenshot(*window, "main_window_no_board");
    ASSERT_TRUE(window->close());
    EXPECT_NE(readFile(folder.path() / "Sparvel.ini").find("SessionFlag=0"), std::string::npos);
}

TEST_F(BoardWindowTest, ABoardPluggedInLaterIsConnected) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    ASSERT_EQ(state.CommStatus, TSparvelComm::ccNotConnected);
    plugBoard();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->frm().OrangeLED == 2; }));
    // Unplugged: the connection is lost and the lights go grey.
    server_.reset();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccLost; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->frm().RedLED == 6; }));
}

TEST_F(BoardWindowTest, ABoardWithOtherFirmwareThatCannotBeUpdatedClosesTheProgram) {
    board::BoardOptions options;
    options.version = "0048";
    plugBoard(options);
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    EXPECT_TRUE(window->closedAtStart());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text,
              "Firmware update failed. The application must be closed.");
    EXPECT_EQ(window->FormUpdater(), nullptr) << "no polling thread for a half-started program";
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isVisible(); }));
    const std::string log = readFile(folder.path() / "Sparvel.log");
    EXPECT_EQ(log.find("success"), std::string::npos) << log;
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

// A program run from the operator's side: machine mode, open, compile with
// F9, run, the board ends where the program ends; an MDI line; a zero.
class RunWindowTest : public BoardWindowTest {
protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->frm().MachineEnabled);
    }
    std::string writeProgram(const std::string& text) {
        const auto path = folder.path() / "part.nc";
        std::ofstream(path) << text;
        return path.string();
    }
    std::array<int32_t, 6> boardSteps() {
        return board_->withMachine([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    // Clicks the command once the window offers it, as the operator does: on a
    // loaded machine the board's first status can come after the click.
    void press(const char* name) {
        ASSERT_TRUE(eventuallyWithEvents([&] {
            window->updateActions();
            return window->action(name)->isEnabled();
        })) << name;
        window->action(name)->trigger();
    }
    bool idle() { return !window->frm().Running && board_->withMachine([](board::BoardMachine& m) {
        return m.status().state == TControllerStatus::csIdle; }); }
};

TEST_F(RunWindowTest, OpensCompilesWithF9AndRunsToTheEnd) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG0 Z5\nG1 X20 Y10 F3000\nG1 X30\nG0 Z10\nM30\n"))};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(window->frm().CompiledOK) << "a program is compiled when opened";
    window->editor()->append("\n");
    EXPECT_FALSE(window->frm().CompiledOK) << "an edit needs a new compile";
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_TRUE(window->frm().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    EXPECT_EQ(window->statusPanelText(2, 2), "g-code file compiled with success");

    window->updateActions();
    ASSERT_TRUE(window->action("RunP")->isEnabled());
    window->action("RunP")->trigger();
    EXPECT_TRUE(window->frm().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    test_support::pumpEvents(200);
    screenshot(*window, "main_window_running");
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const auto steps = boardSteps();
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(steps[0], static_cast<int32_t>(30 * resolution));
    EXPECT_EQ(steps[1], static_cast<int32_t>(10 * resolution));
    EXPECT_TRUE(window->editor()->isEnabled());
    EXPECT_FALSE(window->editor()->isReadOnly());
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->runtime().session().queue().count() == 0; }));
}

TEST_F(RunWindowTest, AnMdiLineMovesTheBoardAndZeroMovesTheOrigin) {
    window->mdiBox()->setCurrentText("G0 X12.5");
    QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(12.5 * resolution));
    EXPECT_EQ(window->mdiBox()->count(), 1) << "the line is kept in the history";
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->findChild<QLabel*>("drux")->text() == "12.500"; }));

    window->Zero1Click(0);
    EXPECT_EQ(window->findChild<QLabel*>("drux")->text(), "0.000");
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500")) << window->statusPanelText(2, 0).toStdString();
}

TEST_F(RunWindowTest, StopEndsARunInTheMiddle) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X200 F600\nG1 Y200\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    EXPECT_LT(boardSteps()[1], 1) << "the second move never started";
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

class JogWindowTest : public RunWindowTest {
protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n", /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    }
};

TEST_F(JogWindowTest, AHeldArrowKeyJogsOnceAndItsReleaseStops) {
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    QTest::keyPress(focus, Qt::Key_Right);
    ASSERT_TRUE(window->isJogging());
    // The X server repeats a held key: more presses and releases marked as
    // repeats, none of which starts another jog or stops this one.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeatRelease);
        QApplication::sendEvent(focus, &repeatPress);
        EXPECT_TRUE(window->isJogging()) << "a repeat never stops the jog";
    }
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    QTest::keyRelease(focus, Qt::Key_Right);
    EXPECT_FALSE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const int32_t stoppedAt = boardSteps()[0];
    test_support::pumpEvents(200);
    EXPECT_EQ(boardSteps()[0], stoppedAt) << "the axis stays where the release stopped it";
}

TEST_F(JogWindowTest, LosingTheWindowStopsAKeyboardJog) {
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    QTest::keyPress(focus, Qt::Key_Up);
    ASSERT_TRUE(window->isJogging());
    QEvent deactivate(QEvent::ActivationChange);
    QApplication::setActiveWindow(nullptr);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_FALSE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
}

TEST_F(JogWindowTest, ADistanceJogPastTheSoftLimitIsRefusedAndNothingMoves) {
    window->runtime().config().edit([](ConfigSnapshot& s) {
        s.Axis[0].MinLim = 0;
        s.Axis[0].MaxLim = 5;
    });
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    modes->setCurrentIndex(1);
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    box->setEditText("10");
    window->JogAxisDown(0, 1);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Distance is out of limit");
    test_support::pumpEvents(100);
    EXPECT_EQ(boardSteps()[0], 0);
    // Within the limit it moves exactly that far.
    box->setEditText("2");
    window->JogAxisDown(0, 1);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(2 * resolution));
}

// A jog by a typed distance counts its travel for maintenance, and the
// distance is written to the machine profile at once.
TEST_F(JogWindowTest, ATypedDistanceJogIsCountedAndItsDistanceKept) {
    window->findChild<QTabWidget*>("PGJVD")->setCurrentIndex(1);
    window->findChild<QComboBox*>("CBJogDist")->setEditText("3.5");
    const double before = window->runtime().maintenance().record(kCounterAxisX).Partial;
    QTest::keyPress(window->findChild<QWidget*>("JogImage"), Qt::Key_Right);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(3.5 * resolution));
    EXPECT_DOUBLE_EQ(window->runtime().maintenance().record(kCounterAxisX).Partial - before, 3.5);

    const IniFile profile((folder.path() / "Machines.ini").string());
    EXPECT_EQ(profile.ReadFloat("Default", "UJogDist0", 0), 3.5);
    EXPECT_EQ(window->runtime().config().snapshot()->IniJogDistValues[0], 3.5);
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

TEST_F(RunWindowTest, NothingChangesTheProgramWhileItRunsAndTheNextRunReadsTheEdits) {
    GCodeEditor& editor = *window->editor();
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X20 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    const QString program = editor.text();
    // A replace window left open from before the run.
    editor.setFocus();
    window->updateActions();
    window->action("MyReplace")->trigger();
    auto* replace = window->findChild<ReplaceDialog*>();
    ASSERT_NE(replace, nullptr);
    replace->findText()->setText(QStringLiteral("X20"));
    replace->replaceText()->setText(QStringLiteral("X90"));
    const auto other = folder.path() / "other.nc";
    std::ofstream(other) << "G0 X1\nM30\n";

    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    ASSERT_TRUE(window->frm().Running);
    const uint64_t version = editor.textVersion();
    QApplication::setActiveWindow(window.get()); // F5 is the main window's key
    QTest::keyClick(window.get(), Qt::Key_F5);   // the position written into the program
    auto* messages = window->findChild<MessageBar*>();
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->text(), "The program cannot change while it is compiled or run.");
    QTest::mouseClick(replace->replaceAll(), Qt::LeftButton); // back, not looping
    editor.append(QStringLiteral("G0 Z3\n"));                 // as a wizard hands its code
    window->NewFileExecute();
    window->MRUClick(0);
    EXPECT_FALSE(window->OpenFile(other.string()));
    EXPECT_EQ(editor.text(), program);
    EXPECT_EQ(editor.textVersion(), version);
    EXPECT_TRUE(window->frm().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(20 * resolution)) << "the program ran as compiled";

    // Edited after the run, compiled again: the next run reads the edit.
    ASSERT_FALSE(editor.isReadOnly());
    replace->close(); // the replace window went active on its button
    QApplication::setActiveWindow(window.get());
    editor.setFocus();
    editor.selectAll(true);
    QTest::keyClicks(&editor, QStringLiteral("G21 G90"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("G0 X3 Y4"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("M30")); // a last line without its end
    EXPECT_FALSE(window->frm().CompiledOK);
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_TRUE(window->frm().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle() && boardSteps()[1] > 0; }));
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(3 * resolution));
    EXPECT_EQ(boardSteps()[1], static_cast<int32_t>(4 * resolution));
    // And a program opened after the run replaces it.
    EXPECT_TRUE(window->OpenFile(other.string()));
    EXPECT_TRUE(window->frm().CompiledOK);
}

TEST_F(RunWindowTest, AProgramChangedSinceItsCompileDoesNotRun) {
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X20 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    // F5 writes the position into the program even while the simulation
    // keeps the editor from edits, and the compiled mark stays meanwhile.
    window->updateActions();
    window->action("Simulate")->trigger();
    ASSERT_TRUE(window->frm().SimON);
    const QString compiled = window->editor()->text();
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_NE(window->editor()->text(), compiled);
    window->action("Simulate")->trigger();
    ASSERT_FALSE(window->frm().SimON);
    window->updateActions();
    ASSERT_TRUE(window->action("RunP")->isEnabled());
    window->action("RunP")->trigger();
    EXPECT_FALSE(window->frm().Running) << "what runs is what was compiled and checked";
    EXPECT_FALSE(window->action("RunP")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F9);
    press("RunP");
    EXPECT_TRUE(window->frm().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
}

TEST_F(RunWindowTest, AWorkingCycleRunsTheProgramThreeTimes) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG0 X0 Y0\nG1 X10 F3000\nG0 X0\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    ASSERT_TRUE(window->action("CycleA")->isEnabled());
    window->startWorkingCycle(3);
    EXPECT_TRUE(window->cycleStarted());
    window->updateActions();
    EXPECT_FALSE(window->action("CycleA")->isEnabled()) << "one cycle at a time";
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->cycleStarted(); }));
    EXPECT_EQ(window->cycleNumber(), 3);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    EXPECT_EQ(boardSteps()[0], 0);
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

TEST_F(RunWindowTest, APausedRunResumesAndEnds) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X40 F600\nG1 X0\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    press("PauseP");
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return board_->withMachine([](board::BoardMachine& m) {
            return m.status().state == TControllerStatus::csPause;
        });
    }));
    const int32_t pausedAt = boardSteps()[0];
    test_support::pumpEvents(200);
    EXPECT_EQ(boardSteps()[0], pausedAt) << "a paused board stands still";
    EXPECT_TRUE(window->frm().Running);
    // Run stays refused while the program is paused; Pause again resumes it.
    window->updateActions();
    EXPECT_FALSE(window->action("RunP")->isEnabled());
    window->RunPExecute();
    EXPECT_TRUE(window->frm().Running);
    window->action("PauseP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    EXPECT_EQ(boardSteps()[0], 0) << "the program ran to its end";
}

TEST_F(RunWindowTest, HomingAllAxesMarksThemHomed) {
    window->HomeClick(-1);
    const auto homed = window->frm().HomeStatus.get().axes;
    EXPECT_TRUE(homed[0] && homed[1] && homed[2]) << "X, Y and Z homed";
    EXPECT_FALSE(window->frm().Homing);
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->findChild<QLabel*>("drux")->styleSheet().contains("00c000"); }))
        << "a homed axis shows in green";
}

// Counts what a widget is told to restyle and to paint.
class StyleAndPaintCounter : public QObject {
public:
    int restyles = 0;
    int paints = 0;
    std::string who;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::StyleChange)
            ++restyles;
        else if (e->type() == QEvent::Paint) {
            ++paints;
            who += o->objectName().toStdString() + " ";
        }
        return false;
    }
};

TEST_F(RunWindowTest, AtRestThePolledPanelsAreNeitherRestyledNorRepainted) {
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->statusPanelText(1, 2) == "IDLE"; }));
    // Homed axes turn their read-outs green: a change of state is still shown.
    window->HomeClick(-1);
    QLabel* x = window->findChild<QLabel*>("drux");
    ASSERT_TRUE(eventuallyWithEvents([&] { return x->styleSheet().contains("00c000"); }));
    test_support::pumpEvents(300);
    StyleAndPaintCounter counter;
    std::vector<QWidget*> watched;
    for (const char* name : {"drux", "druy", "druz", "SB1_2", "SB1_5", "SB1_7", "SB2_0", "SB2_1"}) {
        QWidget* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        w->installEventFilter(&counter);
        watched.push_back(w);
    }
    // Some fifteen polls of a board that stands still.
    test_support::pumpEvents(1000);
    EXPECT_EQ(counter.restyles, 0);
    EXPECT_EQ(counter.paints, 0) << counter.who;
    for (QWidget* w : watched)
        w->removeEventFilter(&counter);
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

// The README's walk-through on a program folder laid out as scripts/run lays a
// new one: the example machine and settings, demo.nc opened from the File
// menu's command, the machine enabled, Run.
class WalkThroughTest : public BoardWindowTest {
protected:
    static std::string example(const char* name) {
        return readFile(std::filesystem::path(SPARVEL_EXAMPLES_DIR) / name);
    }
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
    }
    // `machine` is added to the example machine's section.
    void openDemo(const std::string& machine = "") {
        std::ofstream(folder.path() / "Machines.ini") << example("Machines.ini") << machine;
        const auto demo = folder.path() / "demo.nc";
        std::ofstream(demo) << example("demo.nc");
        makeWindow(example("Sparvel.ini") + "Language=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n",
                   /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        dialogs.fileNames = {QString::fromStdString(demo.string())};
        window->action("OpenNC")->trigger();
        ASSERT_TRUE(window->frm().CompiledOK) << window->statusPanelText(2, 2).toStdString();
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->frm().MachineEnabled);
    }
    TControllerStatus boardState() {
        return board_->withMachine([](board::BoardMachine& m) { return m.state(); });
    }
    std::array<int32_t, 6> boardSteps() {
        return board_->withMachine([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    // Run, then wait for the window and the board to be done; notes whether
    // the board was ever in a limit.
    void runToTheEnd(bool& sawLimit) {
        // As the operator sees it: the window shows the board at rest.
        ASSERT_TRUE(eventuallyWithEvents(
            [&] { return state.CInfo().MStatus == TControllerStatus::csIdle; }));
        window->updateActions();
        ASSERT_TRUE(window->action("RunP")->isEnabled());
        window->action("RunP")->trigger();
        ASSERT_TRUE(window->frm().Running) << dialogs.texts().join("|").toStdString();
        ASSERT_TRUE(eventuallyWithEvents([&] {
            sawLimit = sawLimit || boardState() == TControllerStatus::csLimit;
            return !window->frm().Running && boardState() == TControllerStatus::csIdle;
        }, 60000));
    }
    // The demo ends at X10 Y10 with Z at 5, 400 steps per mm.
    void expectAtTheDemosEnd() {
        const auto steps = boardSteps();
        EXPECT_EQ(steps[0], 4000);
        EXPECT_EQ(steps[1], 4000);
        EXPECT_EQ(steps[2], 2000);
    }
};

TEST_F(WalkThroughTest, TheDemoRunsToItsEndOnTheExampleMachine) {
    openDemo();
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
    screenshot(*window, "main_window_demo_done");
}

// With backlash take-up the run sends a take-up at each reversal; the preview
// counts them too, so the progress reaches 100 % with the last record sent.
TEST_F(WalkThroughTest, WithBacklashTheProgressCountMatchesWhatTheRunSends) {
    openDemo("EnableBacklash=1\nXBacklash=0.05\nYBacklash=0.05\n");
    const int32_t counted = state.TotalCmdCount;
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    EXPECT_EQ(state.PrgProgress.get().CMDSent, counted);
    expectAtTheDemosEnd();
}

// A limit switch trips during the run: Stop brings the board to a stop state,
// a second Stop resets it, a jog moves the machine away and the program runs
// again to its end.
TEST_F(WalkThroughTest, AfterALimitStopResetAndAJogTheDemoRunsAgain) {
    openDemo();
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 400; }));
    board_->withMachine([](board::BoardMachine& m) { m.triggerLimit(); });
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csLimit; }));

    window->updateActions();
    ASSERT_TRUE(window->action("StopP")->isEnabled());
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csStop; }));
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csIdle; }));

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    const int32_t y = boardSteps()[1];
    QTest::keyPress(pad, Qt::Key_Up);
    test_support::pumpEvents(300);
    QTest::keyRelease(pad, Qt::Key_Up);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardState() == TControllerStatus::csIdle; }));
    EXPECT_GT(boardSteps()[1], y) << "the jog moved Y";

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
}

// Home ALL on the example machine: X and Y at their lower switches take 0, Z
// at its upper one takes 50; a jog up from there goes nowhere, and none trips
// a limit, down and back up to the top again.
TEST_F(WalkThroughTest, HomingAllAgreesWithTheSwitchesAndAJogUpTripsNoLimit) {
    openDemo();
    QAction* all = nullptr;
    for (QAction* a : window->findChild<QMenu*>("HomeMenu")->actions())
        if (a->text() == "ALL")
            all = a;
    ASSERT_NE(all, nullptr);
    all->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Homing; }));
    ASSERT_EQ(boardState(), TControllerStatus::csIdle);
    const auto homed = boardSteps();
    EXPECT_EQ(homed[0], 0);
    EXPECT_EQ(homed[1], 0);
    EXPECT_EQ(homed[2], 50 * 400);

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    bool sawLimit = false;
    auto jog = [&](Qt::Key key) {
        QTest::keyPress(pad, key);
        test_support::pumpEvents(200);
        QTest::keyRelease(pad, key);
        ASSERT_TRUE(eventuallyWithEvents([&] {
            sawLimit = sawLimit || boardState() == TControllerStatus::csLimit;
            return boardState() == TControllerStatus::csIdle &&
                   state.CInfo().MStatus == TControllerStatus::csIdle;
        }));
    };
    jog(Qt::Key_PageUp);
    EXPECT_EQ(boardSteps()[2], 50 * 400);
    jog(Qt::Key_PageDown);
    EXPECT_LT(boardSteps()[2], 50 * 400);
    jog(Qt::Key_PageUp);
    EXPECT_FALSE(sawLimit);

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
}

// A program that leaves the example machine's travel is refused before it
// starts, with a plain message, and nothing moves.
TEST_F(WalkThroughTest, AProgramBeyondTheTravelIsRefusedBeforeItStarts) {
    openDemo();
    const auto deep = folder.path() / "deep.nc";
    std::ofstream(deep) << "G21 G90\nG0 X20 Y20\nG1 Z-150 F300\nG0 Z5\nM30\n";
    dialogs.fileNames = {QString::fromStdString(deep.string())};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    EXPECT_FALSE(window->frm().Running);
    EXPECT_TRUE(dialogs.texts().contains("The toolpath is out of limits")) << dialogs.texts().join("|").toStdString();
    test_support::pumpEvents(200);
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

// Answers the next modal dialog with `answer` once it is up.
void answerNextModal(QTimer& poll, const std::function<void(QDialog&)>& answer) {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            answer(*dialog);
        }
    });
    poll.start();
}

TEST_F(RunWindowTest, ZeroAndSetPositionWriteTheirOwnLogLines) {
    auto* axisMenu = window->findChild<QMenu*>("AxisPU");
    ASSERT_NE(axisMenu, nullptr);
    auto& log = window->runtime().log();
    auto lineCount = [&] { return log.pendingLines().size(); };

    size_t before = lineCount();
    window->action("ZeroX")->trigger();
    axisMenu->actions()[0]->trigger(); // "Zero"
    axisMenu->hide();
    ASSERT_EQ(lineCount(), before + 1);
    const std::string zero = log.pendingLines().back();
    EXPECT_NE(zero.find(" Azzeramento asse: G10L2P1X"), std::string::npos) << zero;

    before = lineCount();
    QTimer poll;
    answerNextModal(poll, [](QDialog& dialog) {
        auto& positions = dynamic_cast<PositionDialog&>(dialog);
        positions.setValues({5, 0, 0, 0, 0, 0});
        positions.accept();
    });
    window->action("ZeroX")->trigger();
    axisMenu->actions()[2]->trigger(); // "Set position"
    axisMenu->hide();
    const auto lines = log.pendingLines();
    ASSERT_EQ(lines.size(), before + 2);
    const std::string command = lines[lines.size() - 2];
    const std::string set = lines.back();
    const size_t at = command.find(" Comando: G10L2P1X");
    ASSERT_NE(at, std::string::npos) << command;
    const std::string line = command.substr(at + std::string(" Comando: ").size());
    const std::string expected = " Imposta posizione: " + line;
    ASSERT_GE(set.size(), expected.size());
    EXPECT_EQ(set.substr(set.size() - expected.size()), expected) << set;
    EXPECT_EQ(window->findChild<QLabel*>("drux")->text(), "5.000");
}

TEST_F(RunWindowTest, TheLeftPagesStayWhileTheMachineRunsOrTheSimulationIsOn) {
    auto* pages = window->findChild<QTabWidget*>("PGControl");
    QTabBar* bar = pages->tabBar();
    auto clickPage = [&](int index) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
    pages->setCurrentIndex(0);

    dialogs.fileNames = {QString::fromStdString(
        writeProgram("G21 G90\nG1 X200 F600\nG1 Y200\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    // The page gate reads the board's state as the window last polled it,
    // so the run counts from the poll that shows the board executing.
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return boardSteps()[0] > 0 && state.CInfo().MStatus == TControllerStatus::csExecute;
    }));
    clickPage(1);
    QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0) << "no page change during a run";
    window->JogAxisDown(3, 1);
    EXPECT_FALSE(window->isJogging()) << "no jog into a run";
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 0) << "nor while the board is stopped";
    window->action("StopP")->trigger(); // the second press releases the stop
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    EXPECT_EQ(boardSteps()[3], 0);

    window->action("Simulate")->trigger();
    ASSERT_TRUE(window->frm().SimON);
    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 0) << "no page change while simulating";
    window->action("Simulate")->trigger();
    ASSERT_FALSE(window->frm().SimON);

    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 2) << "an idle board lets the page change";
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

// What the operator sees of the board's own state: the output buttons, the
// input LEDs on the configuration page, the 3D tool and the read-outs. The
// board's trace tells what the window asked of it.
class BoardStateTest : public RunWindowTest {
protected:
    void SetUp() override {
        RunWindowTest::SetUp();
        board_->setTrace([this](double, const std::string& line) {
            std::lock_guard lock(traceMutex_);
            trace_.push_back(line);
        });
    }
    void TearDown() override {
        if (board_)
            board_->setTrace({});
        RunWindowTest::TearDown();
    }
    int requests(const std::string& name) {
        std::lock_guard lock(traceMutex_);
        return static_cast<int>(std::count_if(trace_.begin(), trace_.end(), [&](const std::string& l) {
            return l.rfind(name, 0) == 0;
        }));
    }
    void mdi(const QString& line) {
        window->mdiBox()->setCurrentText(line);
        QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running && idle(); }));
    }
    const TSpindleButton& output(OutputButton b) {
        return window->findChild<ControlButtonsPanel*>()->model().button(b);
    }
    QWidget& panel() { return *window->findChild<QWidget*>("ReadoutPanel"); }
    QString readout(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    // The tool tip in the scene, where the board stands (mm).
    bool toolAt(double x, double y, double z) {
        const scene::Vec3 tip = window->view()->placement().toolTip;
        return std::abs(tip.x - x) < 1e-3 && std::abs(tip.y - y) < 1e-3 && std::abs(tip.z - z) < 1e-3;
    }
    double resolution(int axis) {
        return window->runtime().config().snapshot()->Axis[static_cast<size_t>(axis)].resolution;
    }

    std::mutex traceMutex_;
    std::vector<std::string> trace_;
};

TEST_F(BoardStateTest, TheSpindleButtonFollowsTheBoardThroughMdi) {
    ASSERT_FALSE(output(OutputButton::CW).active);
    mdi("M3 S8000");
    ASSERT_TRUE(eventuallyWithEvents([&] { return output(OutputButton::CW).active; }))
        << "the board's spindle output lights the button";
    EXPECT_FALSE(output(OutputButton::CCW).active);
    // Caught on the lit step of its blink.
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return output(OutputButton::CW).shownImage == output(OutputButton::CW).activeImage;
    }));
    screenshot(*window->toolBar("MachineToolBar"), "machine_toolbar_spindle_on");
    mdi("M5");
    ASSERT_TRUE(eventuallyWithEvents([&] { return !output(OutputButton::CW).active; }));
    EXPECT_EQ(output(OutputButton::CW).shownImage, output(OutputButton::CW).InactiveImage)
        << "an idle spindle rests on its dark picture";
}

TEST_F(BoardStateTest, AnInputSwitchedOnTheBoardLightsItsLedOnTheConfigurationPage) {
    Fconfig* config = window->configWindow();
    auto* frame = config->findChild<InputFrame*>("Frame11");
    ASSERT_NE(frame, nullptr);
    test_support::pumpEvents(700);
    EXPECT_EQ(requests("CM_READ_INPUT"), 0) << "no input is read while the window is closed";

    board_->withMachine([](board::BoardMachine& m) {
        m.setInputs(0x05);
        m.setAnalogInput(0, 1023);
        m.setAnalogInput(2, 512);
    });
    config->FormShow();
    config->show();
    ASSERT_TRUE(config->selectPage(12));
    QApplication::setActiveWindow(config);
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return !frame->leds().empty() && frame->leds()[0].image == kLedOn;
    }));
    EXPECT_EQ(frame->leds()[1].image, kLedOff);
    EXPECT_EQ(frame->leds()[2].image, kLedOn);
    EXPECT_GT(requests("CM_READ_INPUT"), 0);
    EXPECT_EQ(config->findChild<QLabel*>("ADReg0")->text(), "5.00V");
    EXPECT_EQ(config->findChild<QLabel*>("ADReg1")->text(), "0.00V");
    EXPECT_EQ(config->findChild<QLabel*>("ADReg2")->text(), "2.50V");
    screenshot(*config, "config_inputs_live");

    // Switched off on the board: the LED goes dark at the next reading.
    board_->withMachine([](board::BoardMachine& m) { m.setInputs(0x04); });
    ASSERT_TRUE(eventuallyWithEvents([&] { return frame->leds()[0].image == kLedOff; }));
    EXPECT_EQ(frame->leds()[2].image, kLedOn);
    config->reject();
}

TEST_F(BoardStateTest, ARunMovesTheToolAndTheCameraFollowsIt) {
    ASSERT_TRUE(window->action("FollowTool")->isChecked());
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X40 Y20 F600\nG0 Z10\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->view()->placement().toolTip.x > 1.0; }))
        << "the tool moves with the board during the run";
    const scene::Vec3 target = window->view()->camera().target;
    EXPECT_GT(target.x, 0.0) << "the camera looks at the moving tool";
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return toolAt(40, 20, 10); }));
}

TEST_F(BoardStateTest, AJogMovesTheToolToTheMachinePosition) {
    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    ASSERT_NE(pad, nullptr);
    // Y+ on the pad's picture, centred in the pad.
    const int correction = (pad->width() - 175) / 2;
    const QPoint yPlus(86 + correction, 30 + correction);
    QTest::mousePress(pad, Qt::LeftButton, {}, yPlus);
    ASSERT_TRUE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[1] > 0; }));
    test_support::pumpEvents(150);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, yPlus);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double y = boardSteps()[1] / resolution(1);
    ASSERT_TRUE(eventuallyWithEvents([&] { return toolAt(0, y, 0); }))
        << "tool at y " << window->view()->placement().toolTip.y << ", board at " << y;
}

TEST_F(BoardStateTest, MachineCoordinatesAreShownAndRefuseZeroing) {
    mdi("G0 X12.5");
    // On a loaded machine the line may not have started when mdi() saw the board idle.
    ASSERT_TRUE(eventuallyWithEvents([&] { return readout("drux") == "12.500" && idle(); }));
    // A click on the X figure zeroes X as its zero button does: the axis menu.
    auto* axisMenu = window->findChild<QMenu*>("AxisPU");
    QTest::mouseClick(window->findChild<QLabel*>("drux"), Qt::LeftButton);
    ASSERT_TRUE(axisMenu->isVisible());
    axisMenu->actions().at(0)->trigger(); // "Zero"
    axisMenu->close();
    ASSERT_TRUE(eventuallyWithEvents([&] { return readout("drux") == "0.000"; }));
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500"));
    EXPECT_EQ(window->findChild<QLabel*>("LUnitX")->text(), "mm");
    EXPECT_EQ(window->findChild<QLabel*>("LUnitA")->text(), QString::fromUtf8("\u00b0"));
    screenshot(panel(), "readouts_program_en");

    QTest::mouseClick(window->findChild<QRadioButton*>("RBMachine"), Qt::LeftButton);
    EXPECT_EQ(readout("drux"), "12.500") << "the machine position, without the origin";
    screenshot(panel(), "readouts_machine_en");
    const size_t before = dialogs.shown.size();
    window->action("ZeroX")->trigger();
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().text, "Use Home to zero machine coordinates");
    EXPECT_FALSE(axisMenu->isVisible());
    // A click on the figure takes the same way.
    QTest::mouseClick(window->findChild<QLabel*>("drux"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.size(), before + 2);
    EXPECT_FALSE(axisMenu->isVisible());
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500")) << "the origin stays";

    window->configWindow()->CBLangChange(0);
    test_support::pumpEvents(100);
    EXPECT_EQ(window->findChild<QRadioButton*>("RBMachine")->text(), "Macchina");
    screenshot(panel(), "readouts_machine_it");
    QTest::mouseClick(window->findChild<QRadioButton*>("RBProgram"), Qt::LeftButton);
    EXPECT_EQ(readout("drux"), "0.000");
    screenshot(panel(), "readouts_program_it");
    window->configWindow()->CBLangChange(1);
}

} // namespace
} // namespace sparvel::test
