// The run's acts without a window, against the simulated board: a program run
// and an MDI line from their start to their end, how a stop, a limit and a
// lost board end a run (what the operator and the event log are told, and in
// which order), and the checks that start nothing.

#include "ui/operator_acts/run_acts.h"

#include "tests/run/board_session_rig.h"
#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace sparvel::test {
namespace {

using test_support::eventually;

constexpr double kBoardSpeed = 50.0; // board time runs fifty times faster

// The window as the acts see it: queued calls wait for `pump`, and every act
// is noted with whether the run still counted as running and how many
// notices had been shown by then.
struct WindowDouble {
    std::mutex mutex; // guards queued
    std::deque<std::function<void()>> queued;
    std::vector<std::string> acts;
    std::shared_ptr<const interp::ProgramText> program;

    void post(std::function<void()> call) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(call));
    }
    void pump() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex);
                if (queued.empty())
                    return;
                call = std::move(queued.front());
                queued.pop_front();
            }
            call();
        }
    }
    bool saw(const std::string& act) const {
        return std::find(acts.begin(), acts.end(), act) != acts.end();
    }
};

class RunActsTest : public ::testing::Test, protected BoardSessionRig {
protected:
    RunActsTest() : BoardSessionRig("run-acts") {
        config_.edit([](ConfigSnapshot& s) {
            for (auto& axis : s.Axis) {
                axis.MinLim = -200;
                axis.MaxLim = 500;
            }
        });
    }
    void SetUp() override {
        startBoard(
            "ACTS01", [](double, double) { return -40.0; }, kBoardSpeed);
        if (HasFatalFailure())
            return;
        RunWindowActs a;
        a.post = [this](std::function<void()> call) { window_.post(std::move(call)); };
        a.waitStep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        a.updateActions = [this] { note("updateActions"); };
        a.showMessage = [](const QString&, bool) {};
        a.synchronizeInterpreter = [] {};
        a.holdCompiledProgram = [this] { return window_.program; };
        a.releaseProgram = [this] { note("releaseProgram"); };
        a.startLine = [] { return std::string(); };
        a.fileRunStarting = [this] { note("fileRunStarting"); };
        a.fileRunEnded = [this](std::optional<int32_t>) { note("fileRunEnded"); };
        a.mdiRunStarting = [this](const std::string& line, bool added) {
            note("mdiRunStarting " + line + (added ? " added" : ""));
        };
        a.mdiRunEnded = [this] { note("mdiRunEnded"); };
        a.setMdiLine = [](const std::string&) {};
        a.showCodesAndOrigin = [] {};
        a.homingShown = [this](bool shown) { note(shown ? "homingShown" : "homingHidden"); };
        a.boardSilent = [this] { silentWhileHoming_.push_back(st_.Homing); };
        acts_ = std::make_unique<RunActs>(RunActsServices{st_, state_, config_, log_, com_,
                                                          session_, boardPort_, runPort_, clock_,
                                                          nullptr, directDispatcher(), dialogs_},
                                          std::move(a));
    }
    void TearDown() override {
        acts_.reset();
        stopBoard();
    }

    void note(const std::string& act) {
        window_.acts.push_back(act + (st_.Running ? " running" : "") +
                               (dialogs_.shown.empty() ? "" : " after a notice"));
    }
    // Waits until both threads have ended and the window heard of the end.
    bool runEnds() {
        return eventually([&] {
            window_.pump();
            return acts_->idle() && !st_.Running;
        });
    }
    std::array<int32_t, 6> boardSteps() {
        return board_.withMachine([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    int32_t stepsX(double mm) {
        return static_cast<int32_t>(mm * config_.snapshot()->Axis[0].resolution);
    }
    std::string logFile() {
        return test_support::readFile(programFolder_.path() / EventLog::kFileName);
    }

    OperatorSession st_;
    ScriptedDialogService dialogs_;
    WindowDouble window_;
    std::unique_ptr<RunActs> acts_;
    // Whether the homing still counted when each silent board was dropped.
    std::vector<bool> silentWhileHoming_;
};

TEST_F(RunActsTest, AProgramRunsToItsEndAndTheWindowIsToldInOrder) {
    window_.program = std::make_shared<const interp::ProgramText>(
        interp::ProgramText{"G21 G90", "G1 X10 F3000", "G1 X20", "M30"});
    ASSERT_TRUE(acts_->run({}));
    EXPECT_TRUE(st_.Running);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(boardSteps()[0], stepsX(20));
    EXPECT_EQ(window_.acts, (std::vector<std::string>{"fileRunStarting", "updateActions running",
                                                      "releaseProgram running", "fileRunEnded",
                                                      "updateActions"}));
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_FALSE(session_.queue().exists()) << "the queue is cleared";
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
    } cases[] = {
        {"stop", [this] { acts_->stop(); }, nullptr, nullptr},
        {"limit", [this] { board_.withMachine([](board::BoardMachine& m) { m.triggerLimit(); }); },
         "Limit have been reached. Program terminated",
         " Lavorazione interrotta: raggiunto un finecorsa"},
        {"lost board", [this] { server_.reset(); }, "Program ended for USB communication failure",
         " Lavorazione interrotta: persa la comunicazione USB con la scheda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        window_.acts.clear();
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
        st_.setMdiLine(line);
        ASSERT_TRUE(acts_->runMdiLine());
        EXPECT_TRUE(st_.RunningMDI);
        ASSERT_TRUE(runEnds());
        EXPECT_FALSE(st_.RunningMDI);
        EXPECT_EQ(boardSteps()[0], stepsX(12));
    }
    EXPECT_EQ(st_.mdiHistory(), std::vector<std::string>{"G0 X12"});
    EXPECT_EQ(window_.acts, (std::vector<std::string>{"mdiRunStarting G0 X12 added", "mdiRunEnded",
                                                      "updateActions", "mdiRunStarting G0 X12",
                                                      "mdiRunEnded", "updateActions"}));
    const auto lines = test_support::logTexts(log_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Comando MDI eseguito"), 2);
}

// Homing holds the board to its end, with the window showing it meanwhile,
// and the log names the axis.
TEST_F(RunActsTest, HomingRunsToItsEndAndIsLogged) {
    EXPECT_EQ(acts_->home(1), HomingEnd::Homed);
    EXPECT_FALSE(st_.Homing);
    EXPECT_EQ(window_.acts,
              (std::vector<std::string>{"homingShown", "updateActions", "homingHidden", "updateActions"}));
    EXPECT_TRUE(dialogs_.shown.empty());
    const auto lines = test_support::logTexts(log_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Comando Home: Y"), 1);
}

// A board that stops answering mid-homing is dropped at once, as one still
// homing (so as moving): were it left connected and answered again before the
// status reads missed it, nobody would stop it or say what it did.
TEST_F(RunActsTest, ABoardSilentWhileHomingIsDroppedAsStillHoming) {
    boardRig_.unplug();
    EXPECT_EQ(acts_->home(1), HomingEnd::NoAnswer);
    EXPECT_EQ(silentWhileHoming_, std::vector<bool>{true});
    EXPECT_FALSE(st_.Homing);
    EXPECT_TRUE(dialogs_.texts().contains("Homing stopped: the board did not answer. It was sent a "
                                          "stop and no further move; no axis counts as homed."));
}

// What must not start: a program changed since its compile, a run without a
// board, an MDI line out of the soft limits. Nothing reaches the board.
TEST_F(RunActsTest, WhatTheChecksRefuseStartsNothing) {
    window_.program = nullptr; // the editor's text changed since the compile
    st_.CompiledOK = true;
    EXPECT_FALSE(acts_->run({}));
    EXPECT_FALSE(st_.CompiledOK);

    st_.setMdiLine("G0 X900");
    EXPECT_FALSE(acts_->runMdiLine());
    EXPECT_EQ(dialogs_.texts(), QStringList{"The toolpath is out of limits"});

    state_.CommStatus = TSparvelComm::ccLost;
    window_.program =
        std::make_shared<const interp::ProgramText>(interp::ProgramText{"G0 X1", "M30"});
    EXPECT_FALSE(acts_->run({}));
    EXPECT_EQ(dialogs_.texts().last(), "Controller not detected");
    state_.CommStatus = TSparvelComm::ccConnected;

    EXPECT_FALSE(st_.Running);
    EXPECT_TRUE(acts_->idle());
    EXPECT_FALSE(window_.saw("fileRunStarting"));
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

// A macro button's line is asked for when the configuration says so; the
// operator's No, or a number outside the macros', starts nothing.
TEST_F(RunActsTest, AMacroButtonAsksFirstAndANoStartsNothing) {
    config_.edit([](ConfigSnapshot& s) { s.customButtons.chAskBeforeMacroButton = true; });
    acts_->macro(99);
    EXPECT_TRUE(dialogs_.shown.empty());
    acts_->macro(150); // the script answers No
    EXPECT_EQ(dialogs_.texts(), QStringList{"Confirm M150?"});
    EXPECT_FALSE(st_.Running);
    EXPECT_TRUE(st_.mdiHistory().empty());
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

} // namespace
} // namespace sparvel::test
