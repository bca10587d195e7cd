// Tool measuring from the tool library page, with and without the carriage
// macros, against the traced board with a work surface for the probe.

#include "traced_window.h"

#include "config/macro_files.h"
#include "ui/operator_acts/operator_runtime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;
using Lines = std::vector<std::string>;

// The names of the requests, without the overrides and the analog output the
// run thread sends again before every line.
Lines namesOf(const Lines& acts) {
    Lines names;
    for (const std::string& line : acts) {
        std::string name = line.substr(0, line.find(' '));
        if (name != "CM_SET_OVERRIDE" && name != "CM_SET_SPINDLE_OVERRIDE" && name != "CM_SET_DAC")
            names.push_back(name);
    }
    return names;
}

// Acts once, as soon as the trace from `from` holds a `request`, looking every
// 5 ms until stopped.
class ActAtRequest {
public:
    ActAtRequest(const TraceRecorder& trace, const char* request, size_t from,
                 std::function<void()> act) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this, &trace, request, from, act = std::move(act)] {
                             if (tripped_ || trace.named(request, from).empty())
                                 return;
                             tripped_ = true;
                             act();
                         });
        timer_.start();
    }
    void stop() { timer_.stop(); }
    bool tripped() const { return tripped_; }

private:
    QTimer timer_;
    bool tripped_ = false;
};

// Trips a limit on the board at the request.
class LimitAtRequest : public ActAtRequest {
public:
    LimitAtRequest(const TraceRecorder& trace, board::SimulatedBoard& simulated,
                   const char* request, size_t from)
        : ActAtRequest(trace, request, from, [&simulated] {
              simulated.withMachine([](board::BoardMachine& m) { m.triggerLimit(); });
          }) {}
};

class TracedToolTest : public TracedWindowTest {
protected:
    void openOn(const std::string& extra, const char* toolOneLength = " 0.000") {
        std::ofstream(folder.path() / "rs274ngc.tool_default")
            << "POCKET  FMS     TLO     DIAM    HOLDER  TOOL DESCRIPTION\r\n\r\n"
            << "1       1         " << toolOneLength << "    6.000 0      drill\r\n"
            << "2       2         30.000    8.000 0      mill\r\n";
        std::ofstream(folder.path() / "Macros.ini")
            << "[Macro50]\nRowCount=1\nblock0=G4 P0.15\n[Macro51]\nRowCount=1\nblock0=G4 P0.35\n";
        // The sensor's top lies 30 mm below the machine's zero.
        board_->withMachine(
            [](board::BoardMachine& m) { m.setSurface([](double, double) { return -30.0; }); });
        // The switches where a machine with a tool sensor has them: X and Y
        // at their lower ends, Z at its top, where it takes 0; the sequence's
        // moves all stay clear of them.
        std::string profile = kBenchProfile;
        for (const char* key : {"ZHome direction=-1\n", "ZHome Position=2\n"})
            profile.erase(profile.find(key), std::string(key).size());
        openWindow("", profile +
                           "ToolchangeType=2\nSensorCoordX=100\nSensorCoordY=50\n"
                           "ToolMeasureSpeed=60\nXHome direction=-1\n"
                           "YHome direction=-1\n" +
                           extra);
        homeAll();
    }
    void homeAll() {
        for (QAction* a : window->findChild<QMenu*>("HomeMenu")->actions())
            if (a->text() == "ALL")
                a->trigger();
        ASSERT_TRUE(settle());
    }
    void expectMeasuring(const std::string& profile, const Lines& names);
    // The tool library page: tool 1 loaded by hand, then measured; the board
    // left to come to rest unless `settleAfter` is false.
    void measure(bool settleAfter = true) {
        bool done = false;
        QTimer::singleShot(0, [&] {
            QWidget* config = QApplication::activeModalWidget();
            ASSERT_NE(config, nullptr);
            auto* grid = config->findChild<QTableWidget*>("ToolLib");
            grid->setCurrentCell(0, 1);
            auto* manual = config->findChild<QPushButton*>("ManualLoad");
            ASSERT_TRUE(eventuallyWithEvents([&] { return manual->isEnabled(); }, 3000));
            manual->click();
            auto* measureButton = config->findChild<QPushButton*>("MeasureTool");
            ASSERT_TRUE(eventuallyWithEvents([&] { return measureButton->isEnabled(); }, 3000));
            measureButton->click();
            config->findChild<QPushButton*>("btCancel")->click();
            done = true;
        });
        window->action("ToolLib")->trigger();
        ASSERT_TRUE(done);
        if (settleAfter)
            ASSERT_TRUE(settle());
    }
    // An MDI line typed and entered, then its end.
    void mdi(const char* line) {
        window->mdiBox()->setCurrentText(line);
        QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(runEnds());
    }
    // The program opened as the operator opens it, and offered to run.
    void openProgram(const std::string& text) {
        const auto path = folder.path() / "part.nc";
        std::ofstream(path) << text;
        dialogs.fileNames = {QString::fromStdString(path.string())};
        window->action("OpenNC")->trigger();
        // Measuring leaves the MDI page in front; a program runs from the Work page.
        window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
        window->updateActions();
        ASSERT_TRUE(window->action("RunP")->isEnabled());
    }
    void runProgram(const std::string& text) {
        openProgram(text);
        window->action("RunP")->trigger();
        ASSERT_TRUE(runEnds());
    }
    ::testing::AssertionResult runEnds() {
        if (!eventuallyWithEvents([&] { return !window->session().Running; }))
            return ::testing::AssertionFailure() << "the run never ended";
        return settle();
    }
    QString toolShown() const { return window->statusPanelText(1, 7); }
    QString offsetShown() const { return window->statusPanelText(1, 5); }
};

// Measuring: over the sensor (X 100, Y 50 at 800 and 640 steps/mm), down at
// 60 mm/min until the probe touches, up to machine Z 0; with the carriage the
// profile's macros M150 and M151 (dwells of 0.15 and 0.35 s) run before and
// after, without it they are skipped although they are chosen. The window
// then shows the measured length as the tool's offset.
void TracedToolTest::expectMeasuring(const std::string& profile, const Lines& names) {
    openOn(profile);
    const size_t from = trace.mark();
    measure();
    EXPECT_EQ(namesOf(trace.acts(from)), names);
    const Lines moves = trace.named("CM_MOVE", from);
    const Lines probes = trace.named("CM_PROBE", from);
    ASSERT_EQ(moves.size(), 3u);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(moves[0],
              "CM_MOVE X=80000 Y=32000 Z=0 A=0 B=0 C=0 speed=80000 endSpeed=0 axisFlags=0x00");
    EXPECT_EQ(fieldOf(probes[0], "X"), "80000");
    EXPECT_EQ(fieldOf(probes[0], "Y"), "32000");
    EXPECT_EQ(fieldOf(probes[0], "speed"), "1000");
    EXPECT_EQ(fieldOf(probes[0], "direction"), "0");
    EXPECT_EQ(fieldOf(moves[2], "Z"), "0");
    const double length = window->runtime().config().GetToolByID(1).length;
    EXPECT_GT(length, 0.0);
    EXPECT_EQ(window->statusPanelText(1, 5),
              QString::fromStdString("TLO: " + formatFixed(length, 3)));
    EXPECT_EQ(readout(2), QString::fromStdString(formatFixed(-length, 3)))
        << "Z stands at machine 0 less the offset";
}

TEST_F(TracedToolTest, WithTheCarriageMeasuringRunsItsMacrosBeforeAndAfter) {
    expectMeasuring(
        "Carriage=1\nMacroSel1=150\nMacroSel2=151\n",
        {"CM_DELAY", "CM_MOVE", "CM_PROBE", "CM_READ_PROBE", "CM_MOVE", "CM_MOVE", "CM_DELAY"});
    EXPECT_EQ(trace.named("CM_DELAY"), (Lines{"CM_DELAY ms=150", "CM_DELAY ms=350"}));
}

TEST_F(TracedToolTest, WithoutTheCarriageItsMacrosAreSkipped) {
    expectMeasuring("MacroSel1=150\nMacroSel2=151\n",
                    {"CM_MOVE", "CM_PROBE", "CM_READ_PROBE", "CM_MOVE", "CM_MOVE"});
}

// A limit met at the first step ends the measurement there: one message, and
// no later step starts again (each would meet the limit once more). The board
// takes nothing at a limit, so the carriage stays as the limit left it.
TEST_F(TracedToolTest, ALimitAtTheFirstStepEndsTheMeasurementWithOneMessage) {
    openOn("Carriage=1\nMacroSel1=150\nMacroSel2=151\n");
    // The carriage macro dwells long enough for the limit to come meanwhile.
    std::ofstream(folder.path() / "Macros.ini")
        << "[Macro50]\nRowCount=1\nblock0=G4 P20\n[Macro51]\nRowCount=1\nblock0=G4 P0.35\n";
    const size_t from = trace.mark();
    LimitAtRequest limit(trace, *board_, "CM_DELAY", from);
    measure(/*settleAfter=*/false);
    limit.stop();
    EXPECT_TRUE(limit.tripped());
    EXPECT_EQ(dialogs.texts().count("Limit have been reached. Program terminated"), 1)
        << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(trace.named("CM_MOVE", from).empty());
    EXPECT_TRUE(trace.named("CM_PROBE", from).empty());
    EXPECT_EQ(trace.named("CM_DELAY", from), (Lines{"CM_DELAY ms=20000"}));
    board_->withMachine([](board::BoardMachine& m) { m.reset(); });
    EXPECT_TRUE(settle());
}

// A length offset stays in force from one act to the next, and a run's G53 Z
// still goes to the machine Z it names, whichever the offset's sign and
// whichever act set it: an MDI line or an earlier program.
TEST_F(TracedToolTest, ARunsG53ZGoesToTheMachineZItNamesUnderAnOffsetInForce) {
    openOn("");
    struct Case {
        const char* set; // an MDI line, or a program when it has several lines
        double offset;
        int machineZ;
    };
    const Case cases[] = {
        {"G43.1 K20", 20, -20},
        {"G43.1 K-20", -20, -30},
        {"G43.1 K15\nG0 X10\nM30\n", 15, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        if (std::string_view(c.set).find('\n') != std::string_view::npos)
            runProgram(c.set);
        else
            mdi(c.set);
        ASSERT_EQ(offsetShown(), QString::fromStdString("TLO: " + formatFixed(c.offset, 3)));
        const size_t from = trace.mark();
        runProgram("G53 G0 Z" + std::to_string(c.machineZ) + "\nM30\n");
        const Lines moves = trace.named("CM_MOVE", from);
        ASSERT_EQ(moves.size(), 1u) << ::testing::PrintToString(trace.acts(from));
        EXPECT_EQ(fieldOf(moves[0], "Z"), std::to_string(c.machineZ * 1000));
        EXPECT_EQ(boardSteps()[2], c.machineZ * 1000);
        EXPECT_EQ(readout(2), QString::fromStdString(formatFixed(c.machineZ - c.offset, 3)))
            << "the program's Z is the machine's less the offset";
    }
}

// A probe under a length offset goes to its point as every move does: the
// program's Z is the tool's tip, the machine's the offset above it. The probe
// touches the surface 30 mm below the machine's zero, backs off 0.254 mm, and
// a move relative to the touch goes where it says.
TEST_F(TracedToolTest, AProbeUnderAnOffsetGoesToItsPointAndMovesGoOnFromTheTouch) {
    openOn("");
    struct Case {
        double offset;
        const char* probe;
        const char* probeZ; // steps: the point 0.254 mm past the programmed one, on the machine
    };
    const Case cases[] = {
        {20, "G38.2 Z-60 F100", "-40254"},     // from program Z -30
        {-20, "G38.2 Z-20 F100", "-40254"},    // from program Z 10
        {20, "G53 G38.2 Z-40 F100", "-40254"}, // the machine's Z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        mdi(("G43.1 K" + formatFixed(c.offset, 0)).c_str());
        ASSERT_EQ(offsetShown(), QString::fromStdString("TLO: " + formatFixed(c.offset, 3)));
        mdi("G53 G0 Z-10");
        const size_t from = trace.mark();
        runProgram(std::string(c.probe) + "\nG91 G0 Z5\nG90\nM30\n");
        const Lines probes = trace.named("CM_PROBE", from);
        ASSERT_EQ(probes.size(), 1u) << ::testing::PrintToString(trace.acts(from));
        EXPECT_EQ(fieldOf(probes[0], "Z"), c.probeZ);
        // The board touches on the step that reaches the surface or the one after.
        const int32_t touch =
            board_->withMachine([](board::BoardMachine& m) { return m.probe().position[2]; });
        EXPECT_LE(touch, -30000);
        EXPECT_GE(touch, -30005);
        const Lines moves = trace.named("CM_MOVE", from);
        ASSERT_EQ(moves.size(), 2u) << ::testing::PrintToString(trace.acts(from));
        EXPECT_EQ(fieldOf(moves[0], "Z"), std::to_string(touch + 254)) << "the back-off";
        EXPECT_EQ(fieldOf(moves[1], "Z"), std::to_string(touch + 5254)) << "5 mm above it";
        EXPECT_EQ(boardSteps()[2], touch + 5254);
        EXPECT_EQ(readout(2),
                  QString::fromStdString(formatFixed((touch + 5254) / 1000.0 - c.offset, 3)));
    }
}

// After a measurement the changer's macros lift the tool in machine
// coordinates: "G53 G0 Z0" goes to the machine's zero, not the measured
// length above it, beyond the top limit.
TEST_F(TracedToolTest, AnAutomaticToolChangeAfterAMeasurementGoesToTheMacrosMachineZ) {
    openOn("");
    measure();
    const double length = window->runtime().config().GetToolByID(1).length;
    ASSERT_GT(length, 5.0) << "above the top limit, were it added to the macro's Z";
    MacroFiles& macros = window->runtime().config().macros();
    macros.SaveToolChangeUnload(1, {"G53 G0 Z-20", "G53 G0 X200"});
    macros.SaveToolChangeLoad(2, {"G53 G0 Y100", "G53 G0 Z0"});
    const size_t from = trace.mark();
    runProgram("T2 M6\nM30\n");
    EXPECT_FALSE(dialogs.texts().contains("Limit have been reached. Program terminated"));
    const Lines moves = trace.named("CM_MOVE", from);
    ASSERT_EQ(moves.size(), 4u) << ::testing::PrintToString(trace.acts(from));
    EXPECT_EQ(fieldOf(moves[0], "Z"), "-20000");
    EXPECT_EQ(fieldOf(moves[1], "X"), "160000");
    EXPECT_EQ(fieldOf(moves[2], "Y"), "64000");
    EXPECT_EQ(fieldOf(moves[3], "Z"), "0");
    EXPECT_EQ(boardSteps()[2], 0);
    EXPECT_EQ(toolShown(), "T2");
}

// A limit that ends a run while its tool change is still in the board's
// buffer leaves the tool and the offset as they were: the board dropped the
// change with the rest of its buffer. The next run goes where it is sent.
TEST_F(TracedToolTest, AToolChangeALimitCutShortLeavesTheToolAndOffsetAsTheyWere) {
    openOn("");
    const QString tool = toolShown();
    const QString offset = offsetShown();
    ASSERT_EQ(offset, "TLO: 0.000");
    openProgram("G1 X300 F600\nT2 M6 G43 H2\nG0 Z-10\nM30\n");
    const size_t from = trace.mark();
    LimitAtRequest limit(trace, *board_, "CM_SEL_TOOL", from);
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    limit.stop();
    ASSERT_TRUE(limit.tripped());
    EXPECT_LT(boardSteps()[0], 240000) << "the limit came before the move's end";
    EXPECT_EQ(dialogs.texts().count("Limit have been reached. Program terminated"), 1)
        << dialogs.texts().join(" | ").toStdString();
    board_->withMachine([](board::BoardMachine& m) { m.reset(); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(toolShown(), tool);
    EXPECT_EQ(offsetShown(), offset);
    EXPECT_EQ(window->runtime().state().ToolOffsetValue.load(), 0.0);

    const size_t next = trace.mark();
    runProgram("G0 Z-10\nM30\n");
    const Lines moves = trace.named("CM_MOVE", next);
    ASSERT_EQ(moves.size(), 1u) << ::testing::PrintToString(trace.acts(next));
    EXPECT_EQ(fieldOf(moves[0], "Z"), "-10000");
    EXPECT_EQ(boardSteps()[2], -10000);
}

// A tool change cut short by a limit or by Stop, on the changer's unload
// macro of the tool in the spindle (T2, 30 mm): the board never finished it,
// so T2 and its offset stay in force, and the change counts as not done. A
// limit is left by pressing Stop twice, as its message bar says. Before the
// next run the operator is asked which tool is in the spindle; with T2
// named, the same program changes the tool again (both macros on the board)
// and moves with T1's 20 mm, and T1 is shown.
TEST_F(TracedToolTest, AToolChangeCutShortOnTheUnloadMacroIsNotTakenForDone) {
    openOn("", "20.000");
    MacroFiles& macros = window->runtime().config().macros();
    macros.SaveToolChangeUnload(2, {"G53 G0 Z0", "G53 G0 X200", "G53 G0 Y100"});
    macros.SaveToolChangeLoad(1, {"G53 G0 X300", "G53 G0 Z0"});
    runProgram("T2 M6\nG43 H2\nM30\n");
    ASSERT_EQ(toolShown(), "T2") << "a change carried out puts its tool in the spindle";
    ASSERT_EQ(offsetShown(), "TLO: 30.000");
    const std::string program = "T1 M6\nG43 H1\nG0 X100 Y100 Z-50\nM30\n";
    QAction* stop = window->action("StopP");
    const struct {
        const char* cause;
        std::function<void()> act;
        const char* notice;
        int stopsToReset;
    } cases[] = {
        {"limit", [&] { board_->withMachine([](board::BoardMachine& m) { m.triggerLimit(); }); },
         "Limit have been reached. Program terminated", 2},
        {"stop", [&] { stop->trigger(); },
         "Emergency stop during toolchange.\nIt may be necessary to load the tool "
         "manually.\nCheck the current inserted Tool",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        dialogs.shown.clear();
        openProgram(program);
        const size_t from = trace.mark();
        ActAtRequest cut(trace, "CM_MOVE", from, c.act);
        window->action("RunP")->trigger();
        ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
        cut.stop();
        ASSERT_TRUE(cut.tripped());
        EXPECT_LT(boardSteps()[0], 160000) << "the unload macro's move ran to its end";
        EXPECT_TRUE(dialogs.texts().contains(c.notice))
            << dialogs.texts().join(" | ").toStdString();
        // Stop turns a limit into a stop, and Stop on a stopped board resets it.
        for (int i = c.stopsToReset; i > 0; --i) {
            if (i == 1)
                ASSERT_TRUE(eventuallyWithEvents([&] {
                    return window->runtime().state().CInfo().MStatus == TControllerStatus::csStop;
                }));
            stop->trigger();
        }
        ASSERT_TRUE(settle());
        EXPECT_EQ(toolShown(), "T2");
        EXPECT_EQ(offsetShown(), "TLO: 30.000");
        // A stop costs an automatic changer its homing.
        homeAll();

        // The same program again: asked first, the operator names T2.
        dialogs.shown.clear();
        openProgram(program);
        dialogs.fileNames = {"2"};
        const size_t next = trace.mark();
        window->action("RunP")->trigger();
        ASSERT_TRUE(runEnds());
        const auto asked = std::count_if(
            dialogs.shown.begin(), dialogs.shown.end(), [](const ScriptedDialogService::Shown& d) {
                return d.kind == ScriptedDialogService::Shown::Kind::Text &&
                       d.caption == "Tool in the spindle";
            });
        EXPECT_EQ(asked, 1);
        // T2's unload macro to X 200 and Y 100, T1's load macro to X 300,
        // then the program's move.
        const Lines moves = trace.named("CM_MOVE", next);
        const auto movedTo = [&](const char* x, const char* y) {
            return std::find_if(moves.begin(), moves.end(), [&](const std::string& m) {
                return fieldOf(m, "X") == x && fieldOf(m, "Y") == y;
            });
        };
        const auto unload = movedTo("160000", "64000");
        const auto load = movedTo("240000", "64000");
        ASSERT_NE(unload, moves.end()) << ::testing::PrintToString(trace.acts(next));
        ASSERT_NE(load, moves.end()) << ::testing::PrintToString(trace.acts(next));
        EXPECT_LT(unload, load);
        EXPECT_EQ(fieldOf(moves.back(), "X"), "80000");
        EXPECT_EQ(fieldOf(moves.back(), "Y"), "64000");
        EXPECT_EQ(fieldOf(moves.back(), "Z"), "-30000") << "Z -50 with T1's 20 mm";
        EXPECT_EQ(toolShown(), "T1");
        EXPECT_EQ(offsetShown(), "TLO: 20.000");

        // T2 back in the spindle for the next case.
        runProgram("T2 M6\nG43 H2\nM30\n");
        ASSERT_EQ(toolShown(), "T2");
    }
}

} // namespace
} // namespace sparvel::test
