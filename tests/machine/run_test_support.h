#pragma once
// Doubles for the run thread and the polling thread: a board with a command
// buffer that drains a few commands per status read, a main window for the run
// thread, and a dispatcher that notes whether the board lock was held when a
// thread handed work to the main thread.

#include "controller_test_support.h"

#include "machine/run_board_port.h"
#include "machine/run_thread.h"
#include "platform/worker_thread.h"
#include "tests/support/test_event_log.h"
#include "toolpath/command_queue.h"

#include <optional>
#include <thread>

namespace sparvel::test {

// A board that buffers the commands it takes and executes `executePerRead` of
// them at each status read and each sleep of the run thread. Its state is csExecute while commands
// wait and csIdle when the buffer is empty, unless `forcedState` says otherwise (a stop, a limit, a
// pause; a paused board executes nothing).
class StreamBoard : public FakeBoard, public RunBoardPort {
public:
    size_t capacity = 64;
    int executePerRead = 4;
    std::optional<TControllerStatus> forcedState;
    // The next n buffered commands are answered "buffer full" whatever the fill.
    int fullAnswers = 0;
    // The buffered command with this index (0-based, counting accepted and
    // failed ones) gets no answer (time-out).
    std::optional<int> failOnCommand;
    // No answer at all: every buffered command and status read times out.
    bool silent = false;
    bool probeTouches = true;
    int32_t probeZ = -4000;
    Clock* clock = nullptr;

    // Every command the board accepted, in order.
    std::vector<std::string> accepted;
    // Clock time of every attempt to send a buffered command.
    std::vector<uint32_t> attemptTimes;
    std::deque<std::string> buffer;

    TControllerStatus current() const {
        if (forcedState)
            return *forcedState;
        return buffer.empty() ? TControllerStatus::csIdle : TControllerStatus::csExecute;
    }

    // When set, every buffered command checks that the calling thread does not
    // hold this lock as well (another thread tries it while the call waits).
    TCriticalSection* queueLock = nullptr;
    bool queueLockHeld = false;

    bool take(const std::string& call, MVCInfo* info) {
        calls.push_back(call);
        if (queueLock) {
            bool free = false;
            std::thread probe([&] {
                free = queueLock->TryEnter();
                if (free)
                    queueLock->Leave();
            });
            probe.join();
            queueLockHeld = queueLockHeld || !free;
        }
        if (clock)
            attemptTimes.push_back(clock->tickCountMs());
        if (silent) {
            info->ErrNo = ER_USB_TIMEOUT;
            return false;
        }
        info->MStatus = current();
        if (fullAnswers > 0 || buffer.size() >= capacity) {
            if (fullAnswers > 0)
                --fullAnswers;
            info->ErrNo = ER_BUFFER_FULL;
            return false;
        }
        if (failOnCommand && attempts_ == *failOnCommand) {
            ++attempts_;
            info->ErrNo = ER_USB_TIMEOUT;
            return false;
        }
        ++attempts_;
        buffer.push_back(call);
        accepted.push_back(call);
        info->ErrNo = ER_NONE;
        info->MStatus = current();
        info->CMDInBuffer = static_cast<int32_t>(buffer.size());
        return true;
    }

    // Time passes on the board: it executes a few commands unless held.
    void tick() {
        if (!forcedState)
            for (int i = 0; i < executePerRead && !buffer.empty(); ++i)
                buffer.pop_front();
    }

    bool MVGetPosition(MVCInfo* info) override {
        calls.push_back("MVGetPosition()");
        if (silent) {
            info->ErrNo = ER_USB_TIMEOUT;
            return false;
        }
        if (onRead)
            onRead();
        tick();
        info->MStatus = current();
        info->CMDInBuffer = static_cast<int32_t>(buffer.size());
        info->Position = boardPosition;
        info->outbits = outbits;
        return true;
    }
    bool MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                      int32_t speed, int32_t endSpeed, uint8_t flags, MVCInfo* info) override {
        const TPosition target{x, y, z, a, b, c};
        const std::string call =
            "MVMoveXYZABC(" + joinArgs({x, y, z, a, b, c, speed, endSpeed, flags}) + ")";
        if (std::memcmp(&target, &lastTarget_, sizeof target) == 0) {
            calls.push_back(call);
            info->ErrNo = ER_NULL_MOVE;
            return false;
        }
        if (!take(call, info))
            return false;
        lastTarget_ = target;
        return true;
    }
    bool MVHomeAxis(uint8_t axisBits, uint8_t dirBits, int32_t speed, uint8_t divider,
                    uint8_t delay, MVCInfo* info) override {
        return take("MVHomeAxis(" + joinArgs({axisBits, dirBits, speed, divider, delay}) + ")",
                    info);
    }
    bool MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        int32_t speed, MVCInfo* info) override {
        return take("MVBacklashMove(" + joinArgs({x, y, z, a, b, c, speed}) + ")", info);
    }
    bool MVSetDAC(uint8_t value, MVCInfo info) override {
        return take("MVSetDAC(" + std::to_string(value) + ")", &info);
    }

    bool MVDelay(int32_t timeMs, MVCInfo* info) override {
        return take("MVDelay(" + std::to_string(timeMs) + ")", info);
    }
    bool MVSelectTool(uint16_t tool, MVCInfo* info) override {
        return take("MVSelectTool(" + std::to_string(tool) + ")", info);
    }
    bool MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info) override {
        return take("MVSetOutputs(" + joinArgs({bits, mask}) + ")", info);
    }
    bool MVPrgPause(MVCInfo* info) override { return take("MVPrgPause()", info); }
    bool MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t dir,
                 MVCInfo* info) override {
        return take("MVProbe(" + joinArgs({x, y, z, speed, dir}) + ")", info);
    }
    bool MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info) override {
        return take("MVWaitInput(" + joinArgs({bits, mask}) + ")", info);
    }
    bool MVSetOrigin(float x, float y, float z, float a, float b, float c, MVCInfo* info) override {
        return take("MVSetOrigin(" +
                        joinArgs({std::lround(x), std::lround(y), std::lround(z), std::lround(a),
                                  std::lround(b), std::lround(c)}) +
                        ")",
                    info);
    }
    bool MVEnableTHC(uint8_t on, MVCInfo* info) override {
        return take("MVEnableTHC(" + std::to_string(on) + ")", info);
    }
    bool MVReadProbe(MVCInfo* info) override {
        calls.push_back("MVReadProbe()");
        info->ProbeValid = probeTouches ? 1 : 0;
        info->ProbePosition.z = probeZ;
        return true;
    }

private:
    int attempts_ = 0;
    TPosition lastTarget_{};
};

class RunHost : public RunThreadHost {
public:
    bool mdi = false;
    int probeEnds = 0;
    bool probeError = false;
    bool toolChangeError = false;
    std::vector<std::string> messages;
    int ended = 0;
    std::vector<AxisValues> newWork;

    bool MDIPageShown() override { return mdi; }
    AxisValues ControllerPosition() override { return AxisValues{1, 2, 3, 0, 0, 0}; }
    void ProbeEnd() override { ++probeEnds; }
    void setProbeError() override { probeError = true; }
    void setToolChangeErrFlag() override { toolChangeError = true; }
    void showToolMessage(const std::string& text) override { messages.push_back(text); }
    void runEnded() override { ++ended; }
    void boardSilent() override { ++silent; }
    int silent = 0;
};

// Runs calls at once, noting whether the calling thread held the board lock.
class CheckingDispatcher : public MainThreadDispatcher {
public:
    explicit CheckingDispatcher(MachineState& state) : state_(state) {}
    void invokeAndWait(const std::function<void()>& call) override {
        if (state_.coCCom.OwningThread() == std::this_thread::get_id())
            lockHeld = true;
        ++count;
        call();
    }
    bool lockHeld = false;
    int count = 0;

private:
    MachineState& state_;
};

// Record makers.
inline TSparvelCommand record(TCCommand cmd, int32_t line = 0) {
    TSparvelCommand r;
    r.CMD = cmd;
    r.lref = line;
    return r;
}
inline TSparvelCommand feed(int32_t x, int32_t line = 0, bool stop = false) {
    TSparvelCommand r = record(TCCommand::cmLinearF, line);
    r.x = x;
    r.speed = 1000;
    r.stop = stop;
    return r;
}

// A connected board with a run thread over a fresh queue; the virtual clock
// retires executed records at every sleep, as the main window's position
// update does.
struct RunRig {
    TempFolder folder;
    MachineState state;
    ConfigurationStore config{folder.str()};
    StreamBoard board;
    FakeHost host;
    RunHost runHost;
    EventLog log = test_support::fixedTimeEventLog(folder.str());
    VirtualClock clock;
    TControllerCom com{ControllerComContext{state, config, board, host, log, clock}};
    CommandQueue queue{state.coCommandQueue};
    CheckingDispatcher dispatcher{state};
    std::function<void(uint32_t)> onSleep;

    RunRig() {
        state.USBConnected = true;
        state.CommStatus = TSparvelComm::ccConnected;
        board.clock = &clock;
        queue.create();
        config.edit([](ConfigSnapshot& s) {
            s.toolChangeMode = 1;
            s.Axis[2].resolution = 400;
            s.SpindleSpeedMax = 24000;
        });
        clock.onSleep = [this](uint32_t now) {
            board.tick();
            com.GetProgramProgress();
            if (onSleep)
                onSleep(now);
        };
    }

    std::unique_ptr<TExecuteThread> makeRun() {
        return std::make_unique<TExecuteThread>(
            RunThreadContext{state, queue, board, board, com, config, runHost, log, clock},
            dispatcher);
    }
    // Queues the records, marks the end and runs the thread's body here.
    std::unique_ptr<TExecuteThread> run(const std::vector<TSparvelCommand>& records) {
        state.TotalCmdCount = static_cast<int32_t>(records.size());
        for (const auto& r : records)
            queue.push(r);
        auto thread = makeRun();
        thread->setEndQueue();
        thread->Execute();
        return thread;
    }
    std::vector<std::string> logLines() const { return test_support::logTexts(log); }
};

struct RunFixture : ::testing::Test, RunRig {};

} // namespace sparvel::test
