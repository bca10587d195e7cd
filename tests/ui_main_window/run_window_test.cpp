// A program run from the operator's side against the simulated board: open,
// F9, run, pause, stop, MDI, zero, homing, working cycles; the program kept
// unchangeable while it runs.

#include "board_window.h"

#include <QElapsedTimer>

#include <QProgressBar>

namespace sparvel::test {
namespace {

// The Home button's menu, its last entry (every axis), once the button is enabled.
void homeAllAxes(MainWindow& window) {
    // The check calls updateActions on each try before reading the Home button's state, until the
    // button is enabled.
    ASSERT_TRUE(eventuallyWithEvents([&] {
        window.updateActions();
        return window.action("HomeBt")->isEnabled();
    }));
    // An ASSERT here returns from this helper only; the calling test carries on after it.
    QMenu* menu = window.action("HomeBt")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().last()->trigger();
}

// "Zero" in the menu the zero button of X opens, as the operator picks it.
void zeroX(MainWindow& window) {
    // The X zero button opens the AxisPU menu. The helper closes it and triggers its first entry
    // directly, as the operator's pick would.
    window.action("ZeroX")->trigger();
    QMenu* menu = window.findChild<QMenu*>("AxisPU");
    menu->close();
    menu->actions()[0]->trigger();
}

// Opening a program compiles it at once, an edit drops the compiled mark, and F9 restores it with
// a status message. The run is then followed until the read-outs move and the board rests. The
// editor must then be writable again, with the session's queue drained.
TEST_F(RunWindowTest, OpensCompilesWithF9AndRunsToTheEnd) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG0 Z5\nG1 X20 Y10 F3000\nG1 X30\nG0 Z10\nM30\n"))};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(window->session().CompiledOK) << "a program is compiled when opened";
    window->editor()->append("\n");
    EXPECT_FALSE(window->session().CompiledOK) << "an edit needs a new compile";
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    EXPECT_EQ(window->statusPanelText(2, 2), "g-code file compiled with success");

    window->updateActions();
    ASSERT_TRUE(window->action("RunP")->isEnabled());
    window->action("RunP")->trigger();
    EXPECT_TRUE(window->session().Running);
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->findChild<QLabel*>("drux")->text() != "0.000"; }))
        << "the read-outs never showed the run";
    // Posted events are handled first so the screenshot shows the window as the run left it.
    ASSERT_TRUE(test_support::postedEventsHandled());
    screenshot(*window, "main_window_running");
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const auto steps = boardSteps();
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    // The program's last X and Y in absolute millimetres, 30 and 10, are turned into steps with
    // axis 0's resolution.
    EXPECT_EQ(steps[0], static_cast<int32_t>(30 * resolution));
    EXPECT_EQ(steps[1], static_cast<int32_t>(10 * resolution));
    EXPECT_TRUE(window->editor()->isEnabled());
    EXPECT_FALSE(window->editor()->isReadOnly());
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->runtime().session().queue().count() == 0; }));
}

// The MDI line runs when Return is pressed in the box's edit field. Once the board rests, it has
// moved 12.5 mm in X and the line stays in the box's history. Zeroing X then shows 0.000, while
// the status panel reports 12.500 as the new origin's X.
TEST_F(RunWindowTest, AnMdiLineMovesTheBoardAndZeroMovesTheOrigin) {
    window->mdiBox()->setCurrentText("G0 X12.5");
    QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(12.5 * resolution));
    EXPECT_EQ(window->mdiBox()->count(), 1) << "the line is kept in the history";
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->findChild<QLabel*>("drux")->text() == "12.500"; }));

    zeroX(*window);
    EXPECT_EQ(window->findChild<QLabel*>("drux")->text(), "0.000");
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500")) << window->statusPanelText(2, 0).toStdString();
}

// Each act follows a fresh F9 that enables Run. A new origin from zeroing X and a configuration
// window closed by reject must each disable Run and ask for a new compile in the message bar.
TEST_F(RunWindowTest, ANewOriginOrConfigurationAsksForACompileInTheMessageBar) {
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X20 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    auto* messages = window->findChild<MessageBar*>();
    ASSERT_NE(messages, nullptr);
    const std::function<void()> acts[] = {
        [&] { zeroX(*window); },
        [&] { window->configWindow()->reject(); },
    };
    for (const auto& act : acts) {
        QTest::keyClick(window.get(), Qt::Key_F9);
        window->updateActions();
        ASSERT_TRUE(window->action("RunP")->isEnabled());
        act();
        window->updateActions();
        EXPECT_FALSE(window->action("RunP")->isEnabled());
        EXPECT_EQ(messages->text(), "The program must be compiled again (F9).");
    }
}

// At F600, 200 mm in X takes about 20 s, so the stop comes long before the first move ends, and Y
// must not have moved at all.
TEST_F(RunWindowTest, StopEndsARunInTheMiddle) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X200 F600\nG1 Y200\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    EXPECT_LT(boardSteps()[1], 1) << "the second move never started";
}


// While the run goes, each of these ways to change the program is tried and must be refused: F5, a
// pending Replace All of X20 by X90, an append as a wizard would make, a new program, a recent
// file and an explicit open. The text and its version must stay the same, and the board must end
// at X 20. After the run, text typed and compiled with F9 runs, and a file opened then replaces it
// compiled.
TEST_F(RunWindowTest, NothingChangesTheProgramWhileItRunsAndTheNextRunReadsTheEdits) {
    GCodeEditor& editor = *window->editor();
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X20 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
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
    ASSERT_TRUE(window->session().Running);
    // The version is recorded once the run is under way; both it and the text are checked after
    // the attempts below.
    const uint64_t version = editor.textVersion();
    QApplication::setActiveWindow(window.get()); // F5 is the main window's key
    QTest::keyClick(window.get(), Qt::Key_F5);   // the position written into the program
    auto* messages = window->findChild<MessageBar*>();
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->text(), "The program cannot change while it is compiled or run.");
    QTest::mouseClick(replace->replaceAll(), Qt::LeftButton); // back, not looping
    editor.append(QStringLiteral("G0 Z3\n"));                 // as a wizard hands its code
    window->newProgram();
    window->openRecent(0);
    EXPECT_FALSE(window->openProgramFile(other.string()));
    // The text and version are as they were when the run began: none of the six attempts got
    // through.
    EXPECT_EQ(editor.text(), program);
    EXPECT_EQ(editor.textVersion(), version);
    EXPECT_TRUE(window->session().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(20 * resolution)) << "the program ran as compiled";

    // Edited after the run, compiled again: the next run reads the edit.
    ASSERT_FALSE(editor.isReadOnly());
    replace->close(); // the replace window went active on its button
    QApplication::setActiveWindow(window.get());
    editor.setFocus();
    // The whole text is selected so the typed keys replace the program instead of adding to it.
    editor.selectAll(true);
    QTest::keyClicks(&editor, QStringLiteral("G21 G90"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("G0 X3 Y4"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("M30")); // a last line without its end
    // Typing alone clears the compiled mark; Run waits for F9.
    EXPECT_FALSE(window->session().CompiledOK);
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle() && boardSteps()[1] > 0; }));
    // The new program moves to X 3, Y 4, so these steps prove the run read the edit rather than
    // the earlier X 20.
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(3 * resolution));
    EXPECT_EQ(boardSteps()[1], static_cast<int32_t>(4 * resolution));
    // And a program opened after the run replaces it.
    EXPECT_TRUE(window->openProgramFile(other.string()));
    EXPECT_TRUE(window->session().CompiledOK);
}

// The simulation lets F5 change the text without clearing CompiledOK, so Run is still offered.
// Triggering it must not start a run, since the text differs from the one compiled. Afterwards Run
// is withdrawn until F9 compiles again.
TEST_F(RunWindowTest, AProgramChangedSinceItsCompileDoesNotRun) {
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X20 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    // F5 writes the position into the program even while the simulation
    // keeps the editor from edits, and the compiled mark stays meanwhile.
    window->updateActions();
    window->action("Simulate")->trigger();
    ASSERT_TRUE(window->session().SimON);
    const QString compiled = window->editor()->text();
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_NE(window->editor()->text(), compiled);
    window->action("Simulate")->trigger();
    ASSERT_FALSE(window->session().SimON);
    window->updateActions();
    ASSERT_TRUE(window->action("RunP")->isEnabled());
    window->action("RunP")->trigger();
    EXPECT_FALSE(window->session().Running) << "what runs is what was compiled and checked";
    EXPECT_FALSE(window->action("RunP")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F9);
    press("RunP");
    EXPECT_TRUE(window->session().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
}

// Three runs of a program that ends at X 0. The cycle action is disabled while the cycle is on,
// and the count must reach 3 before the cycle ends.
TEST_F(RunWindowTest, AWorkingCycleRunsTheProgramThreeTimes) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG0 X0 Y0\nG1 X10 F3000\nG0 X0\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    window->updateActions();
    ASSERT_TRUE(window->action("CycleA")->isEnabled());
    window->startWorkingCycle(3);
    EXPECT_TRUE(window->cycleStarted());
    window->updateActions();
    EXPECT_FALSE(window->action("CycleA")->isEnabled()) << "one cycle at a time";
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->cycleStarted(); }));
    EXPECT_EQ(window->cycleNumber(), 3);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    // The program returns to X 0, so zero steps mean the last run went to its end.
    EXPECT_EQ(boardSteps()[0], 0);
    // The machine rests, and the view no longer counts the cycle's runs.
    EXPECT_TRUE(eventuallyWithEvents([&] { return !window->view()->cycleTextShown(); }, 2000));
}

// A run the board's loss cut short has no time left to show.
TEST_F(RunWindowTest, ARunCutShortByTheBoardsLossShowsNoTimeToEnd) {
    // The program's M3 turns the spindle on, so the CW button model goes active. Resetting server_
    // cuts the board off. Once the window sees ccLost and the run has ended, the time-to-end label
    // must clear within two seconds.
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nM3 S1000\nG1 X300 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    press("RunP");
    auto* timeToEnd = window->findChild<QLabel*>("LTimeToEnd");
    ASSERT_NE(timeToEnd, nullptr);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !timeToEnd->text().isEmpty(); }));
    // The spindle the program switched on blinks on its disabled button.
    auto* outputs = window->findChild<ControlButtonsPanel*>();
    ASSERT_NE(outputs, nullptr);
    ASSERT_TRUE(eventuallyWithEvents([&] { return outputs->model().button(OutputButton::CW).active; }));
    ASSERT_TRUE(test_support::postedEventsHandled());
    screenshot(*window, "run_spindle_on");
    // A second screenshot is taken at 1280 by 800, once the resize has settled.
    ASSERT_TRUE(test_support::resizeSettled(*window, {1280, 800}));
    screenshot(*window, "run_spindle_on_1280x800");
    server_.reset();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CommStatus == TSparvelComm::ccLost && !window->session().Running; }));
    EXPECT_TRUE(eventuallyWithEvents([&] { return timeToEnd->text().isEmpty(); }, 2000))
        << timeToEnd->text().toStdString();
}

// The time left stands while the operator holds the run in a pause, and runs
// down again once the run goes on.
TEST_F(RunWindowTest, TheTimeLeftStandsInAPause) {
    // X 300 at F600 lasts about 30 s, long enough to pause and resume within the run.
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X300 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    press("RunP");
    auto* timeToEnd = window->findChild<QLabel*>("LTimeToEnd");
    ASSERT_TRUE(eventuallyWithEvents([&] { return !timeToEnd->text().isEmpty(); }));
    press("PauseP");
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csPause; }));
    ASSERT_TRUE(test_support::postedEventsHandled());
    const QString paused = timeToEnd->text();
    // The figure shows whole seconds: it would have gone down by two.
    QElapsedTimer waited;
    waited.start();
    // Waiting 2.5 s, more than two whole seconds, means a running countdown would have changed the
    // figure.
    ASSERT_TRUE(eventuallyWithEvents([&] { return waited.elapsed() > 2500; }, 5000));
    EXPECT_EQ(timeToEnd->text(), paused);
    press("PauseP");
    // Pressing Pause a second time resumes the run, and the figure must move again within three
    // seconds.
    EXPECT_TRUE(eventuallyWithEvents([&] { return timeToEnd->text() != paused; }, 3000))
        << "the time left runs again after the pause";
    press("StopP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
}

// Nor has a run the operator stopped.
TEST_F(RunWindowTest, AStoppedRunShowsNoTimeToEnd) {
    // The stopped run must fall short of 300 mm in X, and the label then clears, as after a loss.
    dialogs.fileNames = {QString::fromStdString(writeProgram("G21 G90\nG1 X300 F600\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    press("RunP");
    auto* timeToEnd = window->findChild<QLabel*>("LTimeToEnd");
    ASSERT_NE(timeToEnd, nullptr);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !timeToEnd->text().isEmpty(); }));
    press("StopP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    EXPECT_LT(boardSteps()[0], static_cast<int32_t>(
                                   300 * window->runtime().config().snapshot()->Axis[0].resolution));
    EXPECT_TRUE(eventuallyWithEvents([&] { return timeToEnd->text().isEmpty(); }, 2000))
        << timeToEnd->text().toStdString();
}

// A run the board carried out to its end shows so: the marker on the
// program's last line and the progress at 100 %, wherever the updates paced
// during the run had got to, and with the lines the board ran after the last
// poll.
TEST_F(RunWindowTest, ARunCarriedOutToItsEndShowsItsLastLineAndAllOfItsProgress) {
    std::string program = "G21 G90 F1200\n";
    const int moves = 300;
    for (int i = 1; i <= moves; ++i)
        program += "G1 X" + std::to_string(i) + "\n";
    program += "M5\nM9\nM30\n";
    dialogs.fileNames = {QString::fromStdString(writeProgram(program))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }, 30000));
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window->editor()->markedLine(), moves + 3) << "the line of M30, 0-based";
    EXPECT_EQ(window->findChild<QProgressBar*>("ProgProgress")->value(), 100);
    EXPECT_TRUE(window->findChild<QLabel*>("LTimeToEnd")->text().isEmpty());
}


// X 40 at F600 takes 4 s, so the pause lands in the first move.
TEST_F(RunWindowTest, APausedRunResumesAndEnds) {
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X40 F600\nG1 X0\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    press("PauseP");
    ASSERT_TRUE(eventuallyWithEvents([&] {
        // The pause is checked on the simulated board itself, not on the window's polled copy.
        return board_->withMachine([](board::BoardMachine& m) {
            return m.status().state == TControllerStatus::csPause;
        });
    }));
    // Two seconds of the board's time, in which the feed would carry it 20 mm.
    const int32_t pausedAt = boardSteps()[0];
    ASSERT_TRUE(test_support::boardTimePasses(rig_, 2000));
    EXPECT_EQ(boardSteps()[0], pausedAt) << "a paused board stands still";
    EXPECT_TRUE(window->session().Running);
    // Run stays refused while the program is paused; Pause again resumes it.
    window->updateActions();
    // Run stays off during the pause, and triggering it anyway leaves the same run going.
    EXPECT_FALSE(window->action("RunP")->isEnabled());
    window->action("RunP")->trigger();
    EXPECT_TRUE(window->session().Running);
    // Pause pressed again resumes; the program then returns to X 0 and the session ends.
    window->action("PauseP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    EXPECT_EQ(boardSteps()[0], 0) << "the program ran to its end";
}

// Homing every axis through the Home menu must leave X, Y and Z homed, no homing in progress, and
// the X read-out green (00c000 in its style sheet).
TEST_F(RunWindowTest, HomingAllAxesMarksThemHomed) {
    homeAllAxes(*window);
    const auto homed = window->session().HomeStatus.get().axes;
    EXPECT_TRUE(homed[0] && homed[1] && homed[2]) << "X, Y and Z homed";
    EXPECT_FALSE(window->session().Homing);
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->findChild<QLabel*>("drux")->styleSheet().contains("00c000"); }))
        << "a homed axis shows in green";
}

// Counts what a widget is told to restyle and to paint.
class StyleAndPaintCounter : public QObject {
public:
    // Counters the filter fills; who lists each painted widget by name for the failure message.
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
        // Returning false lets every event reach the widget, so counting changes nothing in the
        // window.
        return false;
    }
};

// First comes a change the panels must show: the read-outs turn green once homed. Counting starts
// only after two more status reads past the one that found the board idle, with posted events
// handled, so that change has been drawn before the filter is installed.
TEST_F(RunWindowTest, AtRestThePolledPanelsAreNeitherRestyledNorRepainted) {
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->statusPanelText(1, 2) == "IDLE"; }));
    // Homed axes turn their read-outs green: a change of state is still shown.
    homeAllAxes(*window);
    QLabel* x = window->findChild<QLabel*>("drux");
    ASSERT_TRUE(eventuallyWithEvents([&] { return x->styleSheet().contains("00c000"); }));
    // Counted from a poll that found the board at rest and was shown.
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const size_t readsAtRest = trace.statusReads();
    ASSERT_TRUE(eventuallyWithEvents([&] { return trace.statusReads() >= readsAtRest + 2; }));
    ASSERT_TRUE(test_support::postedEventsHandled());
    StyleAndPaintCounter counter;
    std::vector<QWidget*> watched;
    // The three read-outs and five status-bar fields that the polls update.
    for (const char* name : {"drux", "druy", "druz", "SB1_2", "SB1_5", "SB1_7", "SB2_0", "SB2_1"}) {
        QWidget* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        w->installEventFilter(&counter);
        watched.push_back(w);
    }
    // Seven polls of a board that stands still, two of which draw the lights.
    const size_t reads = trace.statusReads();
    // lightsDrawn counts how often the polling thread drew the lights; two draws must pass besides
    // the seven reads.
    const uint64_t drawn = window->pollingThread()->lightsDrawn();
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return trace.statusReads() >= reads + 7 && window->pollingThread()->lightsDrawn() >= drawn + 2;
    }));
    ASSERT_TRUE(test_support::postedEventsHandled());
    // Polls that bring nothing new must neither restyle nor repaint the watched widgets.
    EXPECT_EQ(counter.restyles, 0);
    EXPECT_EQ(counter.paints, 0) << counter.who;
    // The filter is removed from each widget it watched before the local counter goes out of
    // scope.
    for (QWidget* w : watched)
        w->removeEventFilter(&counter);
}


// Zero, the first entry of AxisPU, adds exactly one log line holding the G10 it sent. Set
// position, the third entry, is answered through answerNextModal with X at 5. It adds two lines:
// the command, and a set-position line that must end with that same G10 text. The X read-out then
// shows 5.000.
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
    // The answer is set up before the menu entry opens the PositionDialog.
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
    // The G10 line is cut from the command entry, so the set-position entry is compared against
    // exactly what was sent, whatever numbers the dialog produced.
    const std::string line = command.substr(at + std::string(" Comando: ").size());
    const std::string expected = " Imposta posizione: " + line;
    ASSERT_GE(set.size(), expected.size());
    EXPECT_EQ(set.substr(set.size() - expected.size()), expected) << set;
    EXPECT_EQ(window->findChild<QLabel*>("drux")->text(), "5.000");
}

// The left pages must hold page 0 while the board executes, while it stands stopped after StopP,
// and while the simulation is on. This holds whether the page is clicked or reached with Ctrl+Tab.
// A jog on A is refused during the run. Once the board is idle and the simulation off, a click
// changes the page.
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
    ASSERT_TRUE(window->session().CompiledOK);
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
    window->findChild<QPushButton*>("btJogAp")->click(); // A+ on the jog page
    EXPECT_FALSE(window->isJogging()) << "no jog into a run";
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 0) << "nor while the board is stopped";
    window->action("StopP")->trigger(); // the second press releases the stop
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    // Axis 3, A, never moved, so the jog clicked during the run did not reach the board.
    EXPECT_EQ(boardSteps()[3], 0);

    window->action("Simulate")->trigger();
    ASSERT_TRUE(window->session().SimON);
    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 0) << "no page change while simulating";
    window->action("Simulate")->trigger();
    ASSERT_FALSE(window->session().SimON);

    // With the simulation off and the board idle, the click is let through.
    clickPage(2);
    EXPECT_EQ(pages->currentIndex(), 2) << "an idle board lets the page change";
}

} // namespace
} // namespace sparvel::test
