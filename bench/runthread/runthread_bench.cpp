// Streaming speed of the run thread: a long queue of short moves sent through
// the controller library and the board folder's socket to a simulated board.
//
// Run:  build/bin/runthread_bench
// Cases:
//   RawLink          a tight loop of MVMoveXYZABC calls, resent at once while
//                    the buffer is full: what the link itself can carry. Each
//                    request waits for its answer in passes 2 ms apart, so a
//                    request takes up to 2 ms or a little more: 450 to 650
//                    records/s here, depending on the machine's load
//   RunThread/factor:f/records:n/move_0.1ms:t
//                    the run thread streaming n moves (queued by a producer
//                    thread as the interpreter does) to a board at time factor
//                    f whose moves last t tenths of a millisecond at factor 1
//     1/3000/50      5 ms moves, 200 records/s: a board slower than the link.
//                    This is the case that shows the run thread itself; its
//                    underruns must stay 0 (measured: 0, the buffer full)
//     1/3000/20      2 ms moves, 500 records/s. The run thread carries about
//                    420 records/s: nearly every answer takes a whole 2 ms
//                    pass, and every 100 ms it reads the status and pauses
//                    10 ms, both required of it, which costs another 12 %.
//                    The board is faster than that: its buffer never fills
//                    (maxInBuffer about 60 of 100) and runs dry some 200 times
//                    in two runs (measured 213 and 231), none of them after
//                    the buffer was full (underrunsOnceFull 0)
//     50/10000/20    a board far faster than the link: records/s must follow
//                    the link; underruns are expected, the link cannot keep up
// Counters:
//   records/s        records taken by the board per second of real time
//   underruns        samples (every 0.5 ms) in which the board's buffer was
//                    empty while the host still had records for it
//   underrunsOnceFull the same, counted only after the buffer was first seen
//                    full: 0 means nothing the host did let a full buffer run
//                    dry
//   maxInBuffer      the fullest the board's buffer was seen (100 is full)
//   maxCallMs        the longest a single move took to be accepted (RawLink)
// Timings depend on the machine's load: run it on a quiet machine.

#include "machine/controller_com.h"
#include "machine/library_run_board_port.h"
#include "machine/run_thread.h"
#include "platform/clock.h"
#include "tests/support/controller_board_rig.h"
#include "tests/support/quiet_controller_host.h"
#include "toolpath/command_queue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace sparvel;

constexpr int kRawRecords = 10000;
constexpr int32_t kStepsPerMove = 40;
constexpr int32_t kMoveSpeed = 20000; // steps/s: each move is about 2 ms of machine time

// A triangle over 100 mm, well inside the travel: every move is equally short,
// also where the direction turns.
int32_t target(int i) {
    const int phase = i % 2000;
    return (phase <= 1000 ? phase : 2000 - phase) * kStepsPerMove;
}

class BenchRunHost : public RunThreadHost {
public:
    std::atomic<bool> ended{false};
    bool MDIPageShown() override { return false; }
    AxisValues ControllerPosition() override { return {}; }
    void ProbeEnd() override {}
    void setProbeError() override {}
    void setToolChangeErrFlag() override {}
    void showToolMessage(const std::string&) override {}
    void runEnded() override { ended = true; }
    void boardSilent() override {}
};

// The controller object on a simulated board served on a board folder of the
// bench's own, with the library's link to it open. The board keeps no trace of
// its requests: what is measured is the link and the run thread.
struct Bench {
    test_support::ControllerBoardRig<test_support::QuietControllerHost, SteadyClock> rig{
        "bench", board::BoardOptions{100, "0049", std::nullopt}};
    board::SimulatedBoard& board = rig.board_;

    explicit Bench(double speedFactor) {
        board.setTrace({});
        if (const auto served = rig.plugIn("BENCH01"); !served)
            throw std::runtime_error(served.message());
        if (!rig.boardRig_.openLibrary())
            throw std::runtime_error("board not opened");
        board.startRunning(realClock(), speedFactor, 1);
    }
    ~Bench() {
        MVCInfo info{};
        MVStop(&info);
    }
    void resetBoard() {
        MVCInfo info{};
        MVReset(&info);
        MVSetPosition(0, 0, 0, 0, 0, 0, &info);
    }
};

void RawLink(benchmark::State& st) {
    Bench bench(200.0);
    int64_t records = 0;
    double maxCallMs = 0;
    for (auto _ : st) {
        bench.resetBoard();
        MVCInfo info{};
        for (int i = 1; i <= kRawRecords; ++i) {
            const auto callStart = std::chrono::steady_clock::now();
            while (!MVMoveXYZABC(target(i), 0, 0, 0, 0, 0, kMoveSpeed, kMoveSpeed, 0, &info)) {
                if (info.ErrNo != ER_BUFFER_FULL) {
                    st.SkipWithError("move refused");
                    return;
                }
            }
            maxCallMs = std::max(maxCallMs, std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - callStart)
                                                .count());
        }
        records += kRawRecords;
    }
    st.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    st.counters["maxCallMs"] = maxCallMs;
}

void RunThread(benchmark::State& st) {
    const double speedFactor = double(st.range(0));
    const int kRecords = int(st.range(1));
    // Steps per second for moves of range(2) tenths of a millisecond at factor 1.
    const int32_t moveSpeed = int32_t(int64_t{kStepsPerMove} * 10000 / st.range(2));
    Bench bench(speedFactor);
    auto& rig = bench.rig;
    MachineState& state = rig.state_;
    state.USBConnected = true;
    state.CommStatus = TSparvelComm::ccConnected;
    LibraryRunBoardPort runPort;
    TControllerCom& com = rig.com_;
    SteadyClock& clock = rig.clock_;
    if (!com.StoreConfig(false))
        st.SkipWithError("configuration not stored");
    CommandQueue queue(state.coCommandQueue);

    int64_t records = 0;
    int64_t underruns = 0, underrunsOnceFull = 0;
    int32_t maxInBuffer = 0;
    double seconds = 0;
    for (auto _ : st) {
        bench.resetBoard();
        queue.create();
        state.TotalCmdCount = kRecords;
        BenchRunHost runHost;
        TExecuteThread run(RunThreadContext{state, queue, rig.boardPort_, runPort, com, rig.config_,
                                            runHost, rig.log_, clock});
        std::atomic<bool> produced{false};
        const auto start = std::chrono::steady_clock::now();
        bool filled = false; // the board's buffer was seen full in this run
        run.Start();
        std::thread producer([&] {
            for (int i = 1; i <= kRecords; ++i) {
                while (queue.count() >= 5000 && !runHost.ended)
                    clock.sleepMs(100);
                if (runHost.ended)
                    break; // the run ended early: the interpreter is told to stop
                TSparvelCommand r;
                r.CMD = TCCommand::cmLinearF;
                r.x = target(i);
                r.speed = moveSpeed;
                r.stop = i == kRecords;
                r.lref = i;
                queue.push(r);
            }
            produced = true;
            run.setEndQueue();
        });
        // The main window's position update: retires executed records; and
        // the watch on the board's buffer.
        while (!runHost.ended) {
            com.GetProgramProgress();
            const int32_t inBuffer = bench.board.withMachine(
                [](board::BoardMachine& m) { return int32_t(m.commandsInBuffer()); });
            maxInBuffer = std::max(maxInBuffer, inBuffer);
            filled =
                filled || size_t(inBuffer) >= bench.board.withMachine([](board::BoardMachine& m) {
                    return m.bufferCapacity();
                });
            const int32_t sent = state.PrgProgress.get().CMDSent;
            if (inBuffer == 0 && sent > 0 && sent < kRecords) {
                ++underruns;
                underrunsOnceFull += filled ? 1 : 0;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        producer.join();
        run.WaitFor();
        if (state.PrgProgress.get().CMDSent != kRecords) {
            std::string why = "run ended early: state " +
                              std::to_string(int(state.CInfo().MStatus)) + ", errno " +
                              std::to_string(state.CInfo().ErrNo);
            for (const auto& line : rig.log_.pendingLines())
                why += "; " + line;
            st.SkipWithError(why.c_str());
            break;
        }
        records += kRecords;
        queue.ClearCommands();
        st.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    st.counters["records/s"] = double(records) / seconds;
    st.counters["underruns"] = double(underruns);
    st.counters["underrunsOnceFull"] = double(underrunsOnceFull);
    st.counters["maxInBuffer"] = double(maxInBuffer);
}

} // namespace

BENCHMARK(RawLink)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(RunThread)
    ->ArgNames({"factor", "records", "move_0.1ms"})
    ->Args({1, 3000, 20})
    ->Args({1, 3000, 50})
    ->Args({50, 10000, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

BENCHMARK_MAIN();
