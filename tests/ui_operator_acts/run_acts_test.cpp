// The run's acts without a window, against the simulated board: a program run
// and an MDI line from their start to their end, how a stop, a limit and a
// lost board end a run (what the operator and the event log are told, and in
// which order), and the checks that start nothing.

#include "acts_rig.h"
#include "origin_window_double.h"
#include "quiet_connection_window.h"
#include "run_window_double.h"

#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "tests/support/test_event_log.h"
#include "ui/operator_acts/run_acts.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace sparvel::test {
namespace {

using test_support::eventually;

// How the operator leaves a limit, as the window says it.
constexpr const char* kLeaveLimit = "To go on, jog the axis away from the limit switch on the JOG "
                                    "page, or press Stop twice to reset the board.";

class RunActsTest : public ActsRig {
protected:
    RunActsTest() {
        surface_ = [](double, double) { return -40.0; };
        boardSpeed_ = 50.0; // board time runs fifty times faster
    }
    void SetUp() override {
        ActsRig::SetUp();
        if (HasFatalFailure())
            return;
        readStatus();
        // The operator's texts and the interpreter's messages in English.
        runtime_->applyLanguage(1);
        runtime_->config().edit([](ConfigSnapshot& s) {
            for (auto& axis : s.Axis) {
                axis.MinLim = -200;
                axis.MaxLim = 500;
            }
        });
        // Retires what the board executed, as the window's progress reads do.
        retirer_ = std::thread([this] {
            while (!quit_) {
                runtime_->controller().GetProgramProgress();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        origin_ = std::make_unique<OriginActs>(*runtime_, session_, dialogs_, originWindow_);
        connection_ = std::make_unique<ConnectionActs>(*runtime_, session_, dialogs_,
                                                       connectionWindow_);
        acts_ = std::make_unique<RunActs>(*runtime_, session_, dialogs_, window_, *origin_,
                                          *connection_);
    }
    void TearDown() override {
        acts_.reset();
        quit_ = true;
        if (retirer_.joinable())
            retirer_.join();
        {
            BoardCall call(state_);
            MVStop(call.info());
        }
        ActsRig::TearDown();
    }

    void readStatus() {
        BoardCall call(state_);
        runtime_->boardPort().MVGetPosition(call.info());
    }
    // Waits until both threads have ended and the window heard of the end.
    bool runEnds() {
        return eventually([&] {
            window_.pump();
            return acts_->idle() && !session_.Running;
        });
    }
    int32_t stepsX(double mm) { return static_cast<int32_t>(mm * resolution(0)); }
    std::string logFile() { return test_support::readFile(folder_.path() / EventLog::kFileName); }

    RunWindowDouble window_{session_, dialogs_};
    OriginWindowDouble originWindow_{session_};
    std::unique_ptr<OriginActs> origin_;
    QuietConnectionWindow connectionWindow_{session_};
    std::unique_ptr<ConnectionActs> connection_;
    std::unique_ptr<RunActs> acts_;
    std::thread retirer_;
    std::atomic<bool> quit_{false};
};

TEST_F(RunActsTest, AProgramRunsToItsEndAndTheWindowIsToldInOrder) {
    window_.program = std::make_shared<const interp::ProgramText>(
        interp::ProgramText{"G21 G90", "G1 X10 F3000", "G1 X20", "M30"});
    ASSERT_TRUE(acts_->run({}));
    EXPECT_TRUE(session_.Running);
    EXPECT_FALSE(acts_->run({})) << "a second Run while one goes starts nothing";
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(boardSteps()[0], stepsX(20));
    EXPECT_EQ(window_.acts, (std::vector<std::string>{"fileRunStarting", "updateActions running",
                                                      "releaseProgram running", "fileRunEnded",
                                                      "updateActions"}));
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_FALSE(runtime_->session().queue().exists()) << "the queue is cleared";
    const std::string log = logFile();
    EXPECT_NE(log.find("File Avviato. Riga inizio: 1"), std::string::npos) << log;
    EXPECT_NE(log.find(" Fine lavorazione"), std::string::npos) << log;
    EXPECT_EQ(log.find("interrott"), std::string::npos) << log;
}

// However a run ends, the window is idle again before the operator is told
// why, and the event log says why before its end line.
TEST_F(RunActsTest, AStopALimitAndALostBoardEndTheRunEachWithItsReason) {
    const struct {
        const char* cause;
        std::function<void()> act;
        const char* notice; // none for a stop
        const char* logged;
        const char* messageBar; // what stays there after the run, if anything
    } cases[] = {
        {"stop", [this] { acts_->stop(); }, nullptr, nullptr, nullptr},
        {"limit", [this] { board_.withMachine([](board::BoardMachine& m) { m.triggerLimit(); }); },
         "Limit have been reached. Program terminated",
         " Lavorazione interrotta: raggiunto un finecorsa", kLeaveLimit},
        {"lost board", [this] { server_.reset(); }, "Program ended for USB communication failure",
         " Lavorazione interrotta: persa la comunicazione USB con la scheda", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        window_.acts.clear();
        window_.messages.clear();
        dialogs_.shown.clear();
        window_.program = std::make_shared<const interp::ProgramText>(
            interp::ProgramText{"G21 G90", "G1 X200 F300", "M30"});
        const int32_t before = boardSteps()[0];
        ASSERT_TRUE(acts_->run({}));
        ASSERT_TRUE(eventually([&] { return boardSteps()[0] != before; }));
        c.act();
        ASSERT_TRUE(runEnds());
        EXPECT_TRUE(window_.saw("fileRunEnded"));
        EXPECT_TRUE(window_.saw("updateActions")) << "the window was idle before any notice";
        const QStringList told = dialogs_.texts();
        if (c.messageBar == nullptr)
            EXPECT_TRUE(window_.messages.empty());
        else
            EXPECT_EQ(window_.messages, std::vector<QString>{c.messageBar});
        if (c.notice == nullptr) {
            EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
        } else {
            EXPECT_EQ(told, QStringList{c.notice});
            EXPECT_FALSE(dialogs_.shown.front().modal);
        }
        const std::string log = logFile();
        const size_t end = log.rfind(" Fine lavorazione");
        ASSERT_NE(end, std::string::npos) << log;
        if (c.logged != nullptr) {
            const size_t reason = log.rfind(c.logged);
            ASSERT_NE(reason, std::string::npos) << log;
            EXPECT_LT(reason, end);
            EXPECT_EQ(log.find('\n', reason) + 1, log.rfind('\n', end) + 1)
                << "the reason stands on the line before the end";
        }
        // The board takes the next run once reset, as from its panel.
        {
            BoardCall call(state_);
            MVReset(call.info());
        }
        readStatus();
    }
}

TEST_F(RunActsTest, AnMdiLineMovesTheBoardJoinsTheHistoryOnceAndEnds) {
    for (const char* line : {"G0 X12", "  G0 X12 "}) {
        session_.setMdiLine(line);
        ASSERT_TRUE(acts_->runMdiLine());
        EXPECT_TRUE(session_.RunningMDI);
        ASSERT_TRUE(runEnds());
        EXPECT_FALSE(session_.RunningMDI);
        EXPECT_EQ(boardSteps()[0], stepsX(12));
    }
    EXPECT_EQ(session_.mdiHistory(), std::vector<std::string>{"G0 X12"});
    EXPECT_EQ(window_.acts, (std::vector<std::string>{"mdiRunStarting G0 X12 added", "mdiRunEnded",
                                                      "updateActions", "mdiRunStarting G0 X12",
                                                      "mdiRunEnded", "updateActions"}));
    const auto lines = test_support::logTexts(runtime_->log());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Comando MDI eseguito"), 2);
}

// A line of the interpreter's own starts from where the board stands, not
// from where the interpreter last left it: an incremental move goes from there.
TEST_F(RunActsTest, AnMdiLineStartsFromWhereTheBoardStands) {
    boardStandsAt({5, 0, 0, 0, 0, 0});
    runtime_->frontEnd().SynchPosition(0, 0, 0, 0, 0, 0);
    session_.setMdiLine("G91 G0 X2");
    ASSERT_TRUE(acts_->runMdiLine());
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(boardSteps()[0], stepsX(7));
    EXPECT_EQ(session_.ControllerPosition.get().x, 5) << "the position the line started from";
}

// The origin a run's lines leave is the one the session and the screen
// show afterwards, for a program run and an MDI line alike.
TEST_F(RunActsTest, TheOriginARunLeavesIsTakenUpAtItsEnd) {
    session_.setMdiLine("G10 L2 P1 X3");
    ASSERT_TRUE(acts_->runMdiLine());
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(session_.CurrentOffset.get().x, 3);
    EXPECT_NE(originWindow_.shownText.find("X:3.000"), std::string::npos) << originWindow_.shownText;

    window_.program = std::make_shared<const interp::ProgramText>(
        interp::ProgramText{"G10 L2 P1 X-2", "M30"});
    ASSERT_TRUE(acts_->run({}));
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(session_.CurrentOffset.get().x, -2);
    EXPECT_EQ(originWindow_.shownAt.x, -2);
}

// Homing holds the board to its end, with the window showing it meanwhile,
// and the log names the axis.
TEST_F(RunActsTest, HomingRunsToItsEndAndIsLogged) {
    EXPECT_EQ(acts_->home(1), HomingEnd::Homed);
    EXPECT_FALSE(session_.Homing);
    EXPECT_EQ(window_.acts, (std::vector<std::string>{"homingShown", "updateActions",
                                                      "homingHidden", "updateActions"}));
    EXPECT_TRUE(dialogs_.shown.empty());
    const auto lines = test_support::logTexts(runtime_->log());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Comando Home: Y"), 1);
}

// A limit met while homing ends it: the operator is told, with the way out,
// and no axis of it counts as homed.
TEST_F(RunActsTest, AHomingEndedByALimitSaysSoAndHowToGetOut) {
    const auto boardState = [this] {
        return board_.withMachine([](board::BoardMachine& m) { return m.status().state; });
    };
    std::thread limit([&] {
        if (eventually([&] { return boardState() == TControllerStatus::csHoming; }))
            board_.withMachine([](board::BoardMachine& m) { m.triggerLimit(); });
    });
    const HomingEnd end = acts_->home(1);
    limit.join();
    EXPECT_EQ(end, HomingEnd::Ended);
    EXPECT_FALSE(session_.HomeStatus.get().axes[1]);
    const QString told = QString("Homing ended at a limit: the axes it was homing do not count "
                                 "as homed.\n") +
                         kLeaveLimit;
    EXPECT_EQ(dialogs_.texts(), QStringList{told});
    EXPECT_FALSE(dialogs_.shown.front().modal) << "nothing waits for an OK";
    EXPECT_EQ(window_.messages, std::vector<QString>{told});
    BoardCall call(state_);
    MVReset(call.info());
}

// A board that stops answering mid-homing is dropped at once, as one still
// homing (so as moving): were it left connected and answered again before the
// status reads missed it, nobody would stop it or say what it did.
TEST_F(RunActsTest, ABoardSilentWhileHomingIsDroppedAsStillHoming) {
    server_.reset(); // the board is unplugged
    EXPECT_EQ(acts_->home(1), HomingEnd::NoAnswer);
    EXPECT_EQ(connectionWindow_.shownWhileHoming, std::vector<bool>{true});
    EXPECT_NE(state_.CommStatus, TSparvelComm::ccConnected) << "the silent board is dropped";
    EXPECT_FALSE(session_.Homing);
    EXPECT_TRUE(dialogs_.texts().contains("Homing stopped: the board did not answer. It was sent a "
                                          "stop and no further move; no axis counts as homed."));
}

// What must not start: a program changed since its compile, a run without a
// board, an MDI line out of the soft limits. Nothing reaches the board.
TEST_F(RunActsTest, WhatTheChecksRefuseStartsNothing) {
    window_.program = nullptr; // the editor's text changed since the compile
    session_.CompiledOK = true;
    EXPECT_FALSE(acts_->run({}));
    EXPECT_FALSE(session_.CompiledOK);

    session_.setMdiLine("G0 X900");
    EXPECT_FALSE(acts_->runMdiLine());
    EXPECT_EQ(dialogs_.texts(), QStringList{"The toolpath is out of limits"});

    state_.CommStatus = TSparvelComm::ccLost;
    window_.program =
        std::make_shared<const interp::ProgramText>(interp::ProgramText{"G0 X1", "M30"});
    EXPECT_FALSE(acts_->run({}));
    EXPECT_EQ(dialogs_.texts().last(), "Controller not detected");
    state_.CommStatus = TSparvelComm::ccConnected;

    EXPECT_FALSE(session_.Running);
    EXPECT_TRUE(acts_->idle());
    EXPECT_FALSE(window_.saw("fileRunStarting"));
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

// After a tool change cut short, neither a run nor an MDI line starts until
// the operator has said which tool is in the spindle: what is no tool number
// is said and asked again, a Cancel starts nothing. The tool named is in
// force, with its length offset.
TEST_F(RunActsTest, NothingStartsUntilTheOperatorNamesTheToolInTheSpindle) {
    runtime_->config().edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    session_.HomeStatus.set({{true, true, true, true, true, true}});
    std::ofstream(runtime_->config().toolFile())
        << "POCKET  FMS     TLO     DIAM    HOLDER  TOOL DESCRIPTION\r\n\r\n"
        << "3       3         12.500    6.000 0      mill\r\n";
    runtime_->config().LoadTools();
    runtime_->frontEnd().rs274InitInterpreter();
    state_.ActiveTool = 2;
    state_.ToolInSpindleUnknown = true;
    window_.program =
        std::make_shared<const interp::ProgramText>(interp::ProgramText{"G0 X1", "M30"});
    session_.setMdiLine("G0 X1");
    const auto asked = [this] {
        return std::count_if(dialogs_.shown.begin(), dialogs_.shown.end(), [](const auto& d) {
            return d.kind == ScriptedDialogService::Shown::Kind::Text &&
                   d.caption == "Tool in the spindle";
        });
    };
    for (const char* typed : {"257", "-1", "T3", "3.5"}) {
        SCOPED_TRACE(typed);
        dialogs_.shown.clear();
        dialogs_.fileNames = {typed}; // then nothing: Cancel
        EXPECT_FALSE(acts_->run({}));
        EXPECT_EQ(asked(), 2);
        EXPECT_TRUE(dialogs_.texts().contains(QString("Not a tool number: ") + typed));
    }
    dialogs_.fileNames.clear();
    EXPECT_FALSE(acts_->runMdiLine());
    EXPECT_FALSE(session_.Running);
    EXPECT_EQ(state_.ActiveTool.load(), 2) << "no answer changed the tool";
    EXPECT_TRUE(state_.ToolInSpindleUnknown);
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{})) << "something moved";

    dialogs_.shown.clear();
    dialogs_.fileNames = {" 3 "};
    ASSERT_TRUE(acts_->runMdiLine());
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(state_.ActiveTool.load(), 3);
    EXPECT_FALSE(state_.ToolInSpindleUnknown);
    EXPECT_EQ(state_.ToolOffsetValue.load(), 12.5);
    EXPECT_EQ(boardSteps()[0], stepsX(1));
    // Once named, nothing more is asked.
    dialogs_.shown.clear();
    ASSERT_TRUE(acts_->run({}));
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(asked(), 0);
}

// A macro button's line is asked for when the configuration says so; the
// operator's No, or a number outside the macros', starts nothing.
TEST_F(RunActsTest, AMacroButtonAsksFirstAndANoStartsNothing) {
    runtime_->config().edit(
        [](ConfigSnapshot& s) { s.customButtons.chAskBeforeMacroButton = true; });
    acts_->macro(99);
    EXPECT_TRUE(dialogs_.shown.empty());
    acts_->macro(150); // the script answers No
    EXPECT_EQ(dialogs_.texts(), QStringList{"Confirm M150?"});
    EXPECT_FALSE(session_.Running);
    EXPECT_TRUE(session_.mdiHistory().empty());
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

// The soft limits were checked with the tool length offset the machine held
// at the compile. Under another one left since, the program is compiled again
// and its new verdict stands; a program that does not compile again (its text
// changed since) is not run.
TEST_F(RunActsTest, ARunUnderAnotherOffsetThanItsCheckIsCheckedAgain) {
    runtime_->config().edit([](ConfigSnapshot& s) { s.WarnOffLimits = true; });
    window_.program = std::make_shared<const interp::ProgramText>(
        interp::ProgramText{"G21 G90", "G1 X10 F3000", "M30"});
    state_.ToolOffsetValue = 20;
    RunRequest checkedWithout;
    checkedWithout.checkedToolOffsetMm = 0;

    window_.outOfLimitsCompiledAgain = true;
    EXPECT_FALSE(acts_->run(checkedWithout));
    EXPECT_TRUE(window_.saw("compileAgain"));
    EXPECT_EQ(dialogs_.texts(), QStringList{"The toolpath is out of limits"});

    session_.CompiledOK = true;
    window_.outOfLimitsCompiledAgain = std::nullopt;
    EXPECT_FALSE(acts_->run(checkedWithout));
    EXPECT_FALSE(session_.CompiledOK);
    EXPECT_EQ(dialogs_.texts().size(), 1);
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));

    window_.outOfLimitsCompiledAgain = false;
    ASSERT_TRUE(acts_->run(checkedWithout));
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(boardSteps()[0], stepsX(10));

    // Checked with the offset held now: no compile, the compile's verdict.
    window_.acts.clear();
    RunRequest checkedWith = checkedWithout;
    checkedWith.checkedToolOffsetMm = 20;
    checkedWith.fileOutOfLimits = true;
    EXPECT_FALSE(acts_->run(checkedWith));
    EXPECT_FALSE(window_.saw("compileAgain"));
    EXPECT_EQ(dialogs_.texts().size(), 2);
}

} // namespace
} // namespace sparvel::test
