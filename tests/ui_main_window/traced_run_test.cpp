// Running a program, pausing and stopping it, MDI lines, the overrides and the
// output buttons, through the window's own actions, boxes, sliders and
// buttons against the traced board: the requests each act sends, and what the
// window shows once the board has answered.

#include "card_run.h"
#include "traced_window.h"

#include "platform/qt/catalogue_translator.h"
#include "ui/panel/control_buttons_panel.h"
#include "tests/support/qt/board_time.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;
using Lines = std::vector<std::string>;

class TracedRunTest : public TracedWindowTest {
protected:
    void SetUp() override {
        TracedWindowTest::SetUp();
        openWindow();
    }
    void openProgram(const std::string& text) {
        const auto path = folder.path() / "part.nc";
        std::ofstream(path) << text;
        dialogs.fileNames = {QString::fromStdString(path.string())};
        window->action("OpenNC")->trigger();
        window->updateActions();
        ASSERT_TRUE(window->action("RunP")->isEnabled());
    }
    // The operator sees a run under way as Run refused.
    bool running() {
        window->updateActions();
        return !window->action("RunP")->isEnabled();
    }
    bool boardState(TControllerStatus s) {
        return board_->withMachine([s](board::BoardMachine& m) { return m.status().state == s; });
    }
    // Clicks the command once the window offers it, as the operator does.
    void press(const char* name) {
        ASSERT_TRUE(eventuallyWithEvents([&] {
            window->updateActions();
            return window->action(name)->isEnabled();
        })) << name;
        window->action(name)->trigger();
    }
    QString machineState() const { return window->statusPanelText(1, 2); }
    ::testing::AssertionResult runEnds() {
        if (!eventuallyWithEvents([&] { return !window->session().Running; }))
            return ::testing::AssertionFailure() << "the run never ended";
        return settle();
    }
};

// The program's records reach the board in order, with the profile's
// resolutions, speeds and outputs: spindle on output 3 (CCW on 4), mist on 6,
// flood on 7, the spindle speed scaled to the analog output.
TEST_F(TracedRunTest, ARunSendsTheProgramAndEndsWhereItEnds) {
    openProgram("G21 G90\nG1 X10 Y5 F600\nG0 Z2\nM3 S1000\nM8\nG4 P0.5\nM9\nM5\nM30\n");
    const size_t from = trace.mark();
    window->action("RunP")->trigger();
    ASSERT_TRUE(runEnds());
    const Lines expected = {
        "CM_SET_OVERRIDE override=100",
        "CM_SET_SPINDLE_OVERRIDE override=100",
        // X's backlash is taken up before its first move the plus way.
        "CM_MOVE_BACKLASH X=40 Y=0 Z=0 A=0 B=0 C=0 speed=80000",
        // 11.18 mm at 10 mm/s: X, the longest, runs 8000 steps in 1.118 s.
        "CM_MOVE X=8000 Y=3200 Z=0 A=0 B=0 C=0 speed=7155 endSpeed=0 axisFlags=0x00",
        "CM_MOVE X=8000 Y=3200 Z=2000 A=0 B=0 C=0 speed=20000 endSpeed=0 axisFlags=0x00",
        "CM_SET_DAC value=32",
        "CM_SET_OUTPUT bits=0x04 mask=0x0C",
        "CM_DELAY ms=0",
        "CM_SET_OUTPUT bits=0x40 mask=0x40",
        "CM_DELAY ms=500",
        "CM_SET_OUTPUT bits=0x00 mask=0x20",
        "CM_SET_OUTPUT bits=0x00 mask=0x40",
        "CM_SET_OUTPUT bits=0x00 mask=0x0C",
        "CM_SET_ORIGIN X=0 Y=0 Z=0 A=0 B=0 C=0",
        "CM_SET_OUTPUT bits=0x00 mask=0x0C",
    };
    EXPECT_EQ(trace.acts(from), expected);
    EXPECT_EQ(readout(0), "10.000");
    EXPECT_EQ(readout(1), "5.000");
    EXPECT_EQ(readout(2), "2.000");
    EXPECT_EQ(machineState(), "IDLE");
    EXPECT_FALSE(running());
}

// Pause holds the board where it is and Pause again goes on to the end; Stop
// ends the run there and nothing more is sent.
TEST_F(TracedRunTest, PauseRestartAndStopReachTheBoardAtOnce) {
    openProgram("G21 G90\nG1 X590 F150\nG1 Y50\nM30\n");
    size_t from = trace.mark();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 800; }));

    from = trace.mark();
    press("PauseP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardState(TControllerStatus::csPause); }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return machineState() == "PAUSE"; }));
    EXPECT_EQ(trace.named("CM_PAUSE", from), Lines{"CM_PAUSE"});
    EXPECT_TRUE(trace.named("CM_MOVE", from).size() <= 1u) << "at most the move already under way";
    // Two seconds of the board's time: 4000 steps at the program's feed.
    const int32_t pausedAt = boardSteps()[0];
    ASSERT_TRUE(test_support::boardTimePasses(rig_, 2000));
    EXPECT_EQ(boardSteps()[0], pausedAt);
    EXPECT_TRUE(running());

    from = trace.mark();
    press("PauseP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > pausedAt; }));
    EXPECT_EQ(trace.named("CM_RESTART", from), Lines{"CM_RESTART"});

    from = trace.mark();
    press("StopP");
    ASSERT_TRUE(runEnds());
    const Lines stopped = trace.acts(from);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.front(), "CM_STOP");
    EXPECT_TRUE(trace.named("CM_MOVE", from).empty()) << "nothing is sent after the stop";
    EXPECT_LT(boardSteps()[0], 472000) << "the board stopped before the end of the move";
    EXPECT_EQ(boardSteps()[1], 0) << "the second move never ran";
    EXPECT_EQ(readout(0).toStdString(), formatFixed(boardSteps()[0] / 800.0, 3));
    EXPECT_EQ(machineState(), "STOP");
    EXPECT_FALSE(window->session().Running);
}

// The board runs a program from its card; the operator opens a program large
// enough to be read behind its progress box, and clicks Stop on the window
// while the box is up: the stop reaches the board there and then.
class TracedCardRunTest : public TracedRunTest {
protected:
    void SetUp() override {
        std::filesystem::create_directory(card_);
        rig_.makeBoard({}, board::CardOptions{card_});
        ASSERT_TRUE(rig_.plugInRunning("SIM0001", 20.0));
        openWindow();
    }
    std::filesystem::path card_ = rig_.folder.path() / "card";
};

TEST_F(TracedCardRunTest, StopReachesTheBoardWhileALargeProgramIsRead) {
    openProgram("G21 G90\nG1 X590 F150\nG1 Y50\nM30\n");
    ASSERT_TRUE(startCardRun(*window, dialogs, "part.spv")) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 800; }));
    // Read on a thread of its own, behind the box: some 17 MB of lines.
    const auto large = folder.path() / "large.nc";
    {
        std::ofstream out(large);
        const std::string line(63, ' ');
        for (int i = 0; i < 280000; ++i)
            out << "(" << line << ")\n";
    }
    QToolButton* stop = buttonFor("StopP");
    ASSERT_NE(stop, nullptr);
    const size_t from = trace.mark();
    bool boxUp = false;
    std::vector<std::string> stoppedInRead;
    test_support::ActWhenReady click(
        [&] {
            auto* box = window->findChild<QProgressDialog*>("ReadProgress");
            return box != nullptr && box->isVisible();
        },
        [&] {
            // Where the operator clicks: on the window, through the window system.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              stop->mapTo(window.get(), stop->rect().center()));
            auto* box = window->findChild<QProgressDialog*>("ReadProgress");
            boxUp = box != nullptr && box->isVisible();
            stoppedInRead = trace.named("CM_STOP", from);
            if (box != nullptr)
                box->cancel();
        });
    dialogs.fileNames = {QString::fromStdString(large.string())};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(boxUp);
    EXPECT_EQ(stoppedInRead, Lines{"CM_STOP"});
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardState(TControllerStatus::csStop); }));
    EXPECT_LT(boardSteps()[0], 472000) << "the board stopped before the end of the move";
}

// Stop clicked while a program opened during the card run compiles ends the
// compile and stops the board too: the board's motion never goes on because
// a compile took the click.
TEST_F(TracedCardRunTest, StopDuringACompileStopsTheCardRunToo) {
    openProgram("G21 G90\nG1 X590 F150\nG1 Y50\nM30\n");
    ASSERT_TRUE(startCardRun(*window, dialogs, "part.spv")) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 800; }));
    const auto program = folder.path() / "next.nc";
    {
        std::ofstream out(program);
        out << "G21 G90 F1000\n";
        for (int i = 0; i < 200000; ++i)
            out << "G1 X" << (i % 500) * 0.2 << " Y" << (i % 377) * 0.3 << "\n";
        out << "M30\n";
    }
    QToolButton* stop = buttonFor("StopP");
    ASSERT_NE(stop, nullptr);
    const size_t from = trace.mark();
    bool clickedInCompile = false;
    test_support::ActWhenReady click([&] { return window->compiling(); },
                                     [&] {
                                         QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                                           stop->mapTo(window.get(), stop->rect().center()));
                                         clickedInCompile = true;
                                     });
    dialogs.fileNames = {QString::fromStdString(program.string())};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(clickedInCompile);
    EXPECT_FALSE(window->session().CompiledOK) << "the compile was ended";
    EXPECT_EQ(trace.named("CM_STOP", from), Lines{"CM_STOP"});
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardState(TControllerStatus::csStop); }));
}

TEST_F(TracedRunTest, MdiLinesMoveTheBoardAndStayInTheHistory) {
    struct Case {
        const char* line;
        Lines requests;
        std::array<const char*, 3> readouts;
    };
    const Case cases[] = {
        {"G0 X12.5",
         {"CM_MOVE_BACKLASH X=40 Y=0 Z=0 A=0 B=0 C=0 speed=80000",
          "CM_MOVE X=10000 Y=0 Z=0 A=0 B=0 C=0 speed=80000 endSpeed=0 axisFlags=0x00"},
         {"12.500", "0.000", "0.000"}},
        // 20 mm/s along Y alone: 12800 steps/s at 640 steps/mm.
        {"G1 Y-4 F1200",
         {"CM_MOVE X=10000 Y=-2560 Z=0 A=0 B=0 C=0 speed=12800 endSpeed=0 axisFlags=0x00"},
         {"12.500", "-4.000", "0.000"}},
        {"G4 P0.25", {"CM_DELAY ms=250"}, {"12.500", "-4.000", "0.000"}},
    };
    int history = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const size_t from = trace.mark();
        window->mdiBox()->setCurrentText(c.line);
        QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(runEnds());
        // The overrides every run's start sends again; the spindle's goes
        // with its analog value when the polling thread, reading the board
        // just as the line starts, sends it before the run's thread does.
        Lines sent;
        for (const std::string& line : trace.acts(from))
            if (line.rfind("CM_SET_OVERRIDE", 0) != 0 &&
                line.rfind("CM_SET_SPINDLE_OVERRIDE", 0) != 0 &&
                line.rfind("CM_SET_DAC", 0) != 0)
                sent.push_back(line);
        EXPECT_EQ(sent, c.requests);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(readout(axis), c.readouts[size_t(axis)]) << "axis " << axis;
        EXPECT_EQ(window->mdiBox()->count(), ++history);
    }
}

// The operator types the start of a line the history holds, in any case, and
// presses Enter: the board goes where the line typed sends it, never where a
// line completed from the history would (X50 Y40 from "G0 X5", X20 Y20 from
// "g1 x2"), and the history keeps the line typed.
TEST_F(TracedRunTest, AnMdiLineRunsAsTypedNeverCompletedFromTheHistory) {
    for (const char* line : {"G0 X50 Y40", "G1 X20 Y20 F1000", "G0 X10 Y10"}) {
        window->mdiBox()->setCurrentText(line);
        QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(runEnds());
    }
    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(2);
    QComboBox* mdi = window->mdiBox();
    struct Case {
        const char* typed;
        const char* x; // the move's end in steps: 800 a mm on X, 640 on Y
        const char* y;
    };
    const Case cases[] = {{"G0 X5", "4000", "6400"}, {"g1 x2", "1600", "6400"},
                          {"g0 x5 y4", "4000", "2560"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        mdi->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(mdi->hasFocus());
        mdi->lineEdit()->clear();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(mdi->currentText().toStdString(), c.typed);
        const size_t from = trace.mark();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(runEnds());
        const Lines moves = trace.named("CM_MOVE", from);
        ASSERT_EQ(moves.size(), 1u) << ::testing::PrintToString(trace.acts(from));
        EXPECT_EQ(fieldOf(moves[0], "X"), c.x);
        EXPECT_EQ(fieldOf(moves[0], "Y"), c.y);
        EXPECT_NE(mdi->findText(c.typed, Qt::MatchFixedString | Qt::MatchCaseSensitive), -1)
            << "the line typed joins the history";
    }
}

// A board busy on its own (here a dwell it was given behind the window's back)
// would leave a click on Run unanswered: Run is not offered until the board
// rests, and then starts the program.
TEST_F(TracedRunTest, RunWaitsForABoardBusyOnItsOwn) {
    openProgram("G21 G90\nG1 X5 F600\nM30\n");
    // Two seconds at the board's twentyfold pace.
    board_->withMachine([](board::BoardMachine& m) { m.queue(board::DelayCommand{40000}); });
    ASSERT_TRUE(eventuallyWithEvents([&] { return machineState() == "DELAYING"; }));
    window->updateActions();
    EXPECT_FALSE(window->action("RunP")->isEnabled());
    EXPECT_FALSE(window->session().Running);
    press("RunP");
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }))
        << "the run starts once the board rests";
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(boardSteps()[0], 4000);
}

// The polls reach the window some time after the board answered them, so the
// position it last showed may have been read while the machine still moved. A
// line typed as soon as a move ends (as tool measuring does) starts where the
// board stands: here a relative move along Y alone.
TEST_F(TracedRunTest, AnMdiLineStartsWhereTheBoardStandsNotWhereTheLastPollShowedIt) {
    window->mdiBox()->setCurrentText("G0 X12.5");
    QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(runEnds());
    // What the window holds when its last poll came mid-move.
    window->session().ControllerPosition.set({4.0, 0, 0, 0, 0, 0});
    const size_t from = trace.mark();
    window->mdiBox()->setCurrentText("G91 G0 Y5");
    QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(runEnds());
    const Lines moves = trace.named("CM_MOVE", from);
    ASSERT_EQ(moves.size(), 1u) << ::testing::PrintToString(trace.acts(from));
    EXPECT_EQ(fieldOf(moves[0], "X"), "10000");
    EXPECT_EQ(fieldOf(moves[0], "Y"), "3200");
    EXPECT_EQ(readout(0), "12.500");
    EXPECT_EQ(readout(1), "5.000");
}

// Moving the sliders during a run sends the overrides (the feed in steps the
// window ramps), and the window shows the value the board took.
TEST_F(TracedRunTest, TheOverrideSlidersReachTheBoardDuringARun) {
    openProgram("G21 G90\nG1 X590 F150\nM30\n");
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    const size_t from = trace.mark();
    window->findChild<QSlider*>("TBFOV")->setValue(125);
    window->findChild<QSlider*>("TBSOV")->setValue(80);
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return board_->withMachine([](board::BoardMachine& m) { return m.status().override; }) ==
               125;
    })) << "slider "
        << window->findChild<QSlider*>("TBFOV")->value() << ", sent "
        << ::testing::PrintToString(trace.named("CM_SET_OVERRIDE", from));
    const Lines feed = trace.named("CM_SET_OVERRIDE", from);
    ASSERT_FALSE(feed.empty());
    EXPECT_EQ(feed.back(), "CM_SET_OVERRIDE override=125");
    for (size_t i = 1; i < feed.size(); ++i)
        EXPECT_GT(std::stoi(fieldOf(feed[i], "override")),
                  std::stoi(fieldOf(feed[i - 1], "override")))
            << "the feed only rises towards the slider";
    EXPECT_EQ(trace.named("CM_SET_SPINDLE_OVERRIDE", from),
              Lines{"CM_SET_SPINDLE_OVERRIDE override=80"});
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return window->statusPanelText(2, 1).startsWith("F= 150.0 (OVR 187.5)");
    })) << window->statusPanelText(2, 1).toStdString();
    press("StopP");
    ASSERT_TRUE(runEnds());
}

// Each output button switches its own output of the profile at once, and
// shows lit once the board reports the output on. No speed was programmed:
// the spindle starts with the analog output at 0.
TEST_F(TracedRunTest, TheOutputButtonsSwitchTheProfilesOutputs) {
    auto* panel = window->findChild<ControlButtonsPanel*>();
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* button;
        OutputButton which;
        Lines requests;
        uint8_t outputs; // the board's outputs after the click
    };
    const Case cases[] = {
        {"tbcw",
         OutputButton::CW,
         {"CM_SET_DAC value=0", "CM_SET_SPINDLE_OVERRIDE override=100",
          "CM_SET_OUTPUT_I bits=0x04 mask=0x0C"},
         0x04},
        {"tbccw",
         OutputButton::CCW,
         {"CM_SET_DAC value=0", "CM_SET_SPINDLE_OVERRIDE override=100",
          "CM_SET_OUTPUT_I bits=0x08 mask=0x0C"},
         0x08},
        {"tbflood", OutputButton::Flood, {"CM_SET_OUTPUT_I bits=0x40 mask=0x40"}, 0x48},
        {"tbmist", OutputButton::Mist, {"CM_SET_OUTPUT_I bits=0x20 mask=0x20"}, 0x68},
        {"tbaux1", OutputButton::Aux1, {"CM_SET_OUTPUT_I bits=0x01 mask=0x01"}, 0x69},
        {"tbaux2", OutputButton::Aux2, {"CM_SET_OUTPUT_I bits=0x02 mask=0x02"}, 0x6B},
        // A second click switches it off again.
        {"tbaux1", OutputButton::Aux1, {"CM_SET_OUTPUT_I bits=0x00 mask=0x01"}, 0x6A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const size_t from = trace.mark();
        QTest::mouseClick(window->findChild<QToolButton*>(c.button), Qt::LeftButton);
        ASSERT_TRUE(settle());
        EXPECT_EQ(trace.acts(from), c.requests);
        EXPECT_EQ(board_->withMachine([](board::BoardMachine& m) { return m.status().outputs; }),
                  c.outputs);
        const bool on = c.requests.back().find("bits=0x00") == std::string::npos;
        // Spindle and coolant buttons blink while their output is on.
        EXPECT_EQ(panel->model().button(c.which).active, on);
    }
    // The machine tool bar with the outputs the board reports, in both languages.
    for (const char* language : {"en_US", "it_IT"}) {
        switchLanguage(language);
        ASSERT_TRUE(test_support::postedEventsHandled());
        QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
        window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_outputs_") +
                            language + ".png");
    }
    switchLanguage("en_US");
}

// The soft limits (the profile's Z -80 .. 5, used) bound the machine, not
// the program: under a tool length offset a program or an MDI line is checked
// where the machine goes, the offset included, with G53 naming the machine's
// Z itself. One that leaves the limits is refused before anything moves; one
// inside runs.
class TracedSoftLimitTest : public TracedRunTest {
protected:
    void SetUp() override {
        TracedWindowTest::SetUp();
        openWindow("UseSoftLimits=1\n");
    }
    // The line typed into the MDI box and entered, the key going to the box
    // as it does from the keyboard (one Return, one line); true when it ran.
    bool mdi(const std::string& line) {
        window->mdiBox()->setCurrentText(QString::fromStdString(line));
        QTest::keyClick(window->mdiBox(), Qt::Key_Return);
        const bool started = window->session().Running;
        EXPECT_TRUE(runEnds());
        return started;
    }
};

TEST_F(TracedSoftLimitTest, RunsAndMdiLinesAreCheckedWhereTheMachineGoesUnderTheOffset) {
    struct Case {
        const char* offset; // the MDI line that sets it
        const char* line;
        bool typed;                  // an MDI line, else a program of that line
        std::optional<int> machineZ; // where Z goes; none: refused
    };
    const Case cases[] = {
        {"G43.1 K-20", "G0 X20 Y20 Z-65", false, std::nullopt}, // machine Z -85
        {"G43.1 K-20", "G0 X20 Y20 Z-55", false, -75},
        {"G43.1 K30", "G0 Z-20", false, std::nullopt}, // machine Z 10
        {"G43.1 K30", "G53 G0 Z6", false, std::nullopt},
        {"G43.1 K30", "G53 G0 Z-70", false, -70},
        {"G43.1 K30", "G0 Z-20", true, std::nullopt},
        {"G43.1 K30", "G53 G0 Z-60", true, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + " / " + c.line + (c.typed ? " typed" : " run"));
        ASSERT_TRUE(mdi(c.offset));
        const int refusals = dialogs.texts().count("The toolpath is out of limits");
        const size_t from = trace.mark();
        if (c.typed) {
            EXPECT_EQ(mdi(c.line), c.machineZ.has_value());
        } else {
            window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
            openProgram(std::string(c.line) + "\nM30\n");
            window->action("RunP")->trigger();
            ASSERT_TRUE(runEnds());
        }
        const Lines moves = trace.named("CM_MOVE", from);
        if (!c.machineZ) {
            EXPECT_EQ(dialogs.texts().count("The toolpath is out of limits"), refusals + 1);
            EXPECT_TRUE(moves.empty()) << ::testing::PrintToString(trace.acts(from));
            continue;
        }
        EXPECT_EQ(dialogs.texts().count("The toolpath is out of limits"), refusals);
        ASSERT_FALSE(moves.empty()) << ::testing::PrintToString(trace.acts(from));
        EXPECT_EQ(fieldOf(moves.back(), "Z"), std::to_string(*c.machineZ * 1000));
        EXPECT_EQ(boardSteps()[2], *c.machineZ * 1000);
    }
    EXPECT_FALSE(boardState(TControllerStatus::csLimit));
}

// A program that sets its own offset leaves it on the machine: run again,
// its moves before that one carry the offset left, so it is checked again
// under it before anything moves.
TEST_F(TracedSoftLimitTest, ARunAgainUnderTheOffsetTheLastRunLeftIsCheckedAgain) {
    openProgram("G0 Z-70\nG43.1 K-15\nG0 Z-60\nM30\n"); // machine Z -70, then -75
    window->action("RunP")->trigger();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(boardSteps()[2], -75000);
    ASSERT_EQ(window->runtime().state().ToolOffsetValue.load(), -15.0);
    const size_t from = trace.mark();
    press("RunP"); // Z-70 is now machine Z -85, below the limit
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(dialogs.texts().count("The toolpath is out of limits"), 1);
    EXPECT_TRUE(trace.named("CM_MOVE", from).empty()) << ::testing::PrintToString(trace.acts(from));
    EXPECT_FALSE(boardState(TControllerStatus::csLimit));
}

} // namespace
} // namespace sparvel::test
