// The run thread, the polling thread and connection supervision against the
// simulated board, through the controller library and the board folder's
// socket: the bytes a real board would see.

#include "controller_test_support.h"

#include "machine/connection_handler.h"
#include "machine/library_run_board_port.h"
#include "machine/polling_thread.h"
#include "machine/run_thread.h"
#include "platform/device_notify.h"
#include "tests/support/controller_board_rig.h"
#include "tests/support/eventually.h"
#include "tests/support/quiet_polling_host.h"
#include "tests/support/test_event_log.h"
#include "toolpath/command_queue.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace sparvel::test {
namespace {

using CS = TControllerStatus;
using CC = TSparvelComm;
namespace fs = std::filesystem;

constexpr double kBoardSpeed = 10.0;  // board time runs ten times faster than ours
constexpr int32_t kMoveSpeed = 20000; // steps per second: 50 mm/s at 400 steps/mm

using test_support::eventually;

TSparvelCommand move(int32_t x, int32_t line, int32_t z = 0) {
    TSparvelCommand r;
    r.CMD = TCCommand::cmLinearF;
    r.x = x;
    r.z = z;
    r.speed = kMoveSpeed;
    r.lref = line;
    return r;
}

TSparvelCommand probeTo(int32_t z) {
    TSparvelCommand r;
    r.CMD = TCCommand::cmProbe;
    r.z = z;
    r.speed = kMoveSpeed;
    return r;
}

TSparvelCommand plain(TCCommand cmd) {
    TSparvelCommand r;
    r.CMD = cmd;
    return r;
}

class E2EConnHost : public ConnectionHost {
public:
    explicit E2EConnHost(TControllerCom& com) : com_(com) {}
    std::atomic<int> homeClears{0};
    std::optional<std::string> otherFirmwareVersion() override {
        int32_t status = 0;
        std::string found;
        com_.CheckVersion(status, found);
        return status == 0 ? std::nullopt : std::optional<std::string>(found);
    }
    bool updateFirmware(const std::string&) override { return false; }
    void CheckConfiguration() override {
        if (!com_.CheckConfig())
            com_.StoreConfig(false);
    }
    void clearHomeStatus() override { ++homeClears; }

private:
    TControllerCom& com_;
};

class E2ERunHost : public RunThreadHost {
public:
    std::atomic<bool> probeError{false}, toolChangeError{false}, ended{false}, silent{false};
    std::mutex mutex; // guards messages
    std::vector<std::string> messages;
    bool MDIPageShown() override { return false; }
    AxisValues ControllerPosition() override { return {}; }
    void ProbeEnd() override {}
    void setProbeError() override { probeError = true; }
    void setToolChangeErrFlag() override { toolChangeError = true; }
    void showToolMessage(const std::string& text) override {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void runEnded() override { ended = true; }
    void boardSilent() override { silent = true; }
};

// The main window as the polling thread sees it: its position update retires
// the records the board has executed, as the real one does.
class E2EPollHost : public test_support::QuietPollingHost {
public:
    explicit E2EPollHost(MachineState& state, TControllerCom& com) : state_(state), com_(com) {}
    std::atomic<bool> running{false};
    std::atomic<int32_t> maxInBuffer{0};
    std::atomic<int> updates{0};

    bool Running() override { return running; }
    void showPosition() override {
        const int32_t inBuffer = state_.CInfo().CMDInBuffer;
        if (inBuffer > maxInBuffer)
            maxInBuffer = inBuffer;
        com_.GetProgramProgress();
        ++updates;
    }

private:
    MachineState& state_;
    TControllerCom& com_;
};

class RunEndToEnd : public ::testing::Test,
                    protected test_support::ControllerBoardRig<FakeHost, SteadyClock> {
protected:
    RunEndToEnd() : ControllerBoardRig("run", board::BoardOptions{64, "0049", std::nullopt}) {
        // Room below the start for the probe to reach the board's plate.
        config_.edit([](ConfigSnapshot& s) { s.Axis[2].MinLim = -100; });
    }
    void SetUp() override {
        plugIn();
        ASSERT_TRUE(USBConnect(connection_));
        ASSERT_EQ(state_.CommStatus, CC::ccConnected);
        linesAtStart_ = logTexts().size();
        poller_.Start();
    }
    void TearDown() override {
        stopProducer_ = true;
        if (producer_.joinable())
            producer_.join();
        {
            BoardCall call(state_);
            MVStop(call.info());
        }
        if (run_)
            run_->WaitFor();
        poller_.WaitEndUpdater(clock_);
        com_.CloseUSB();
    }

    void plugIn() { ASSERT_TRUE(boardRig_.plugInRunning("RUN0001", kBoardSpeed)); }

    // Starts a run: the run thread, and a producer that queues `records` as
    // the interpreter thread does (throttled at 5000 waiting) and then marks
    // the end of the queue.
    void startRun(std::vector<TSparvelCommand> records) {
        queue_.create();
        state_.TotalCmdCount = static_cast<int32_t>(records.size());
        pollHost_.running = true;
        run_ = std::make_unique<TExecuteThread>(RunThreadContext{
            state_, queue_, boardPort_, runPort_, com_, config_, runHost_, log_, clock_});
        run_->Start();
        producer_ = std::thread([this, records = std::move(records)] {
            for (const auto& r : records) {
                while (queue_.count() >= 5000 && !stopProducer_)
                    clock_.sleepMs(100);
                if (stopProducer_)
                    break;
                queue_.push(r);
            }
            run_->setEndQueue();
        });
    }
    // Waits for the run to end, as the main window does on its end notification.
    void finishRun() {
        ASSERT_TRUE(eventually([&] { return runHost_.ended.load(); })) << "the run never ended";
        producer_.join();
        run_->WaitFor();
        pollHost_.running = false;
        queue_.ClearCommands();
    }
    int32_t sent() const { return state_.PrgProgress.get().CMDSent; }
    // The board's process dies at once, as under kill -9 or a hung processor
    // behind a live USB chip: the link goes dead, yet its entries stay in the
    // board folder, so no unplug is ever noticed.
    void killBoardLeavingEntries() {
        const fs::path sock = server_->socketPath();
        const fs::path dev = server_->devPath();
        const fs::path keptSock = boardFolder_.path() / "kept.sock";
        const fs::path keptDev = boardFolder_.path() / "kept.dev.txt";
        fs::create_hard_link(sock, keptSock);
        fs::copy_file(dev, keptDev);
        server_->stop();
        fs::rename(keptDev, dev);
        fs::rename(keptSock, sock);
    }
    template <class F> auto onBoard(F&& f) { return board_.withMachine(std::forward<F>(f)); }
    std::vector<std::string> logTexts() const { return test_support::logTexts(log_); }

    LibraryRunBoardPort runPort_;
    E2EConnHost connHost_{com_};
    ConnectionContext connection_{state_, com_, connHost_, log_};
    E2ERunHost runHost_;
    E2EPollHost pollHost_{state_, com_};
    PollingThread poller_{PollingContext{state_, com_, config_, pollHost_, clock_}};
    CommandQueue queue_{state_.coCommandQueue};
    std::unique_ptr<TExecuteThread> run_;
    std::thread producer_;
    std::atomic<bool> stopProducer_{false};
    size_t linesAtStart_ = 0;
};

std::vector<TSparvelCommand> shortMoves(int count, int32_t stepsEach = 40) {
    std::vector<TSparvelCommand> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(move(i * stepsEach, i));
    records.back().stop = true;
    return records;
}

TEST_F(RunEndToEnd, ConnectsWithVersionAndConfiguration) {
    const auto lines = logTexts();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              (std::vector<std::string>{"Controller detected", " 0.049"}));
    EXPECT_TRUE(com_.CheckConfig()) << "the board was left with another configuration";
}

TEST_F(RunEndToEnd, StreamsThousandsOfRecordsThroughTheBoardsBuffer) {
    // Short moves empty the buffer faster than the link refills it; every 500th
    // record is a long move in Y, during which the buffer fills up.
    auto records = shortMoves(3000);
    for (auto& r : records)
        r.y = (r.lref / 500) % 2 ? 80000 : 0;
    startRun(records);
    finishRun();
    EXPECT_EQ(sent(), 3000);
    const auto position = onBoard([](board::BoardMachine& m) { return m.status().position; });
    EXPECT_EQ(position[0], 3000 * 40);
    EXPECT_EQ(position[1], 0);
    EXPECT_EQ(state_.CInfo().MStatus, CS::csIdle);
    EXPECT_EQ(pollHost_.maxInBuffer.load(), 64) << "the board's buffer never filled";
    EXPECT_EQ(com_.CommandsInBuffer(), 0);
    EXPECT_EQ(run_->NullCMD(), 0);
    EXPECT_EQ(logTexts().size(), linesAtStart_) << logTexts().back();
}

TEST_F(RunEndToEnd, PauseHoldsTheRunAndResumeFinishesIt) {
    startRun(shortMoves(1500));
    ASSERT_TRUE(eventually([&] { return sent() > 200; }));
    {
        BoardCall call(state_);
        com_.DoPause();
    }
    ASSERT_TRUE(eventually([&] { return state_.CInfo().MStatus == CS::csPause; }));
    const int32_t atPause = sent();
    // The run thread's next few requests, all within the pause: its status
    // reads, or the move it offers again to a buffer the pause keeps full
    // (the polling thread reads nothing during a run).
    const size_t from = boardRig_.trace.mark();
    ASSERT_TRUE(eventually([&] { return boardRig_.trace.mark() >= from + 3; }))
        << "the run thread stopped asking the board";
    EXPECT_LE(sent() - atPause, 1) << "records went on while paused";
    {
        BoardCall call(state_);
        com_.DoPause();
    }
    finishRun();
    EXPECT_EQ(sent(), 1500);
    EXPECT_EQ(onBoard([](board::BoardMachine& m) { return m.status().position[0]; }), 1500 * 40);
}

TEST_F(RunEndToEnd, StopAndLimitEndTheRunEarly) {
    for (bool limit : {false, true}) {
        SCOPED_TRACE(limit ? "limit" : "stop");
        runHost_.ended = false;
        startRun(shortMoves(3000));
        ASSERT_TRUE(eventually([&] { return sent() > 200; }));
        if (limit) {
            onBoard([](board::BoardMachine& m) { m.triggerLimit(); });
        } else {
            BoardCall call(state_);
            com_.DoStop();
        }
        finishRun();
        EXPECT_LT(sent(), 3000);
        EXPECT_EQ(state_.CInfo().MStatus, limit ? CS::csLimit : CS::csStop);
        EXPECT_EQ(com_.CommandsInBuffer(), 0);
        BoardCall call(state_);
        MVReset(call.info());
    }
}

TEST_F(RunEndToEnd, ProbeWithAndWithoutTouch) {
    // The board's plate lies about 50 mm down: -60 mm reaches it, -10 mm not.
    startRun({probeTo(-60 * 400), move(400, 2)});
    finishRun();
    EXPECT_FALSE(run_->ProbeError());
    EXPECT_EQ(sent(), 2);

    runHost_.ended = false;
    startRun({move(800, 1, -30 * 400), probeTo(-40 * 400), move(1200, 3)});
    finishRun();
    EXPECT_TRUE(run_->ProbeError());
    EXPECT_TRUE(runHost_.probeError);
    EXPECT_EQ(sent(), 2) << "the run went on after the probe found nothing";
}

TSparvelCommand toolChangeTo(int32_t tool) {
    TSparvelCommand r = plain(TCCommand::cmToolChange);
    r.toolID = tool;
    return r;
}

// A change that the board carries to its end puts its tool in the spindle.
TEST_F(RunEndToEnd, ToolChangeInBothModes) {
    TSparvelCommand waitTool = plain(TCCommand::cmInternalCMD);
    waitTool.ICmd = TInternalCMD::ciWaitTool;
    TSparvelCommand select = plain(TCCommand::cmToolSel);
    select.toolID = 3;
    state_.ActiveTool = 1;

    config_.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    startRun({toolChangeTo(3), move(4000, 1), waitTool, probeTo(-60 * 400),
              plain(TCCommand::cmEndToolChange), select, move(8000, 2)});
    finishRun();
    EXPECT_EQ(runHost_.messages, std::vector<std::string>{"Inserire l'utensile: T3"});
    EXPECT_NEAR(state_.CurrToolPosZ, -50.0, 2.0);
    EXPECT_EQ(sent(), 4);
    EXPECT_EQ(onBoard([](board::BoardMachine& m) { return m.tool(); }), 3);
    EXPECT_EQ(state_.ActiveTool.load(), 3);

    config_.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    runHost_.ended = false;
    startRun({toolChangeTo(4), move(0, 1), move(4000, 2), plain(TCCommand::cmEndToolChange),
              move(6000, 3)});
    finishRun();
    EXPECT_FALSE(runHost_.toolChangeError);
    EXPECT_EQ(sent(), 3);
    EXPECT_EQ(onBoard([](board::BoardMachine& m) { return m.status().position[0]; }), 6000);
    EXPECT_EQ(state_.ActiveTool.load(), 4);
    EXPECT_FALSE(state_.ToolInSpindleUnknown);
}

// A change cut short, by a limit or the operator's stop, after the board began
// it: the spindle may hold either tool or none. The old tool stays the tool in
// force and the spindle's tool counts as unknown; with automatic changes, the
// T word that selected the new tool and retired before the change does not
// make it the tool in the spindle either.
TEST_F(RunEndToEnd, AToolChangeCutShortIsNeverTakenForDone) {
    const struct {
        const char* cause;
        std::function<void()> act;
        bool toolChangeError;
    } cases[] = {
        {"limit", [this] { onBoard([](board::BoardMachine& m) { m.triggerLimit(); }); }, false},
        {"stop",
         [this] {
             BoardCall call(state_);
             com_.DoStop();
         },
         true},
    };
    config_.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        state_.ActiveTool = 2;
        state_.ToolInSpindleUnknown = false;
        runHost_.ended = false;
        runHost_.toolChangeError = false;
        // Not the count the last run left, before this one sets it to 0.
        state_.PrgProgress.update([](TProgramProgress& p) { p.CMDSent = 0; });
        TSparvelCommand select = plain(TCCommand::cmToolSel);
        select.toolID = 1;
        // The unload macro's slow move, 40 mm at 5 mm/s of board time.
        TSparvelCommand unload = move(16000, 2);
        unload.speed = 2000;
        unload.stop = true;
        startRun({select, toolChangeTo(1), unload, move(0, 3), plain(TCCommand::cmEndToolChange),
                  move(4000, 4)});
        ASSERT_TRUE(eventually([&] { return sent() >= 2; }));
        c.act();
        finishRun();
        EXPECT_LE(sent(), 3) << "the move after the change went out";
        EXPECT_EQ(state_.ActiveTool.load(), 2);
        EXPECT_TRUE(state_.ToolInSpindleUnknown);
        EXPECT_EQ(runHost_.toolChangeError.load(), c.toolChangeError);
        {
            BoardCall call(state_);
            MVReset(call.info());
        }
        ASSERT_TRUE(eventually([&] { return state_.CInfo().MStatus == CS::csIdle; }));
    }
}

TEST_F(RunEndToEnd, ABoardThatStopsAnsweringIsLostAndEndsTheRunEvenWhenWaitingOrPaused) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "waiting for the last move");
        // One long move, at least 1 s of our time and within the limits, so
        // the run is waiting for the board to come to rest when the board dies.
        const int32_t x = onBoard([](board::BoardMachine& m) { return m.status().position[0]; });
        TSparvelCommand slow = move(x >= 2000 ? 0 : 4000, 1);
        slow.speed = 200;
        slow.stop = true;
        startRun({slow});
        ASSERT_TRUE(eventually([&] { return sent() == 1; }));
        if (paused) {
            {
                BoardCall call(state_);
                com_.DoPause();
            }
            ASSERT_TRUE(eventually([&] { return state_.CInfo().MStatus == CS::csPause; }));
        }
        killBoardLeavingEntries();
        const auto killedAt = std::chrono::steady_clock::now();
        {
            // The operator's stop reaches nobody; the run must end all the same.
            BoardCall call(state_);
            com_.DoStop();
        }
        finishRun();
        EXPECT_LT(std::chrono::steady_clock::now() - killedAt, std::chrono::seconds(6));
        EXPECT_TRUE(run_->BoardSilent());
        EXPECT_TRUE(runHost_.silent);
        // The main window drops the silent board as it would an unplugged one.
        USBDropSilentBoard(connection_);
        EXPECT_EQ(state_.CommStatus, CC::ccLost);
        EXPECT_FALSE(state_.USBConnected);
        const auto lines = logTexts();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Controller disconnected. "),
                  paused ? 2 : 1);

        // Started again, the board is connected by the arrival notice's handling.
        fs::remove(boardFolder_.path() / "RUN0001.sock");
        board_.stopRunning();
        plugIn();
        ASSERT_TRUE(USBConnect(connection_));
        ASSERT_EQ(state_.CommStatus, CC::ccConnected);
        runHost_.ended = false;
        runHost_.silent = false;
    }
}

TEST_F(RunEndToEnd, ABoardKilledWhileStreamingEndsTheRunAsALinkFailure) {
    startRun(shortMoves(5000, 200));
    ASSERT_TRUE(eventually([&] { return sent() > 200; }));
    killBoardLeavingEntries();
    finishRun();
    EXPECT_LT(sent(), 5000);
    // The run ends on a send that got no answer, before any status read has
    // been missed long enough for the board to count as lost: the end of run
    // must still be told it was the link.
    EXPECT_TRUE(run_->LinkFailed());
}

TEST_F(RunEndToEnd, UnplugInTheMiddleEndsTheRunAndAPlugInLaterReconnects) {
    // The main window hears of plug events through the notifier and handles
    // them on its own thread: here, this one.
    std::mutex mutex;
    std::condition_variable changed;
    int events = 0;
    auto notify = [&] {
        std::lock_guard lock(mutex);
        ++events;
        changed.notify_all();
    };
    TComponentUSB notifier(notify, notify,
                           DeviceChangeMonitor::Sources{false, boardFolder_.path()});
    auto handleNextEvent = [&] {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return events > 0; }));
        --events;
        lock.unlock();
        EXPECT_TRUE(USBConnect(connection_));
    };

    startRun(shortMoves(5000, 200));
    ASSERT_TRUE(eventually([&] { return sent() > 200; }));
    server_->stop();
    handleNextEvent();
    EXPECT_EQ(state_.CommStatus, CC::ccLost);
    EXPECT_FALSE(state_.USBConnected);
    EXPECT_EQ(connHost_.homeClears.load(), 1);
    finishRun();
    EXPECT_LT(sent(), 5000);
    const auto lines = logTexts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Controller disconnected. "), lines.end());

    board_.stopRunning();
    plugIn();
    handleNextEvent();
    EXPECT_EQ(state_.CommStatus, CC::ccConnected);
    EXPECT_TRUE(state_.USBConnected);
    const auto after = logTexts();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
              (std::vector<std::string>{"Controller detected", " 0.049"}));
}

} // namespace
} // namespace sparvel::test
