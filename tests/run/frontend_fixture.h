#pragma once
// A session of the interpreter on its own machine state, configuration and
// program folder, with a main window that records what it is shown, and a run
// side that takes the queued records as a board would: moves put the board
// there at once, probes touch (or not) at their target.

#include "config/configuration_store.h"
#include "machine/event_log.h"
#include "machine/log_clock.h"
#include "machine/machine_state.h"
#include "platform/clock.h"
#include "run/interpreter_session.h"
#include "run/run_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_event_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace sparvel::test {

using test_support::TempFolder;

struct RunFailure {
    int32_t code;
    int32_t row;
    std::string text;
};

class RecordingHost : public FrontEndHost {
public:
    std::vector<int32_t> progress;
    std::vector<int32_t> errorRows;
    std::vector<int32_t> caretColumns;
    std::vector<std::string> messages;
    int32_t toolChangeCount = -1;
    std::atomic<int32_t> startBlockRow{0};
    TNCPosition offset;

    void setProgress(int32_t n) override { progress.push_back(n); }
    void SetErrorLine(int32_t row) override { errorRows.push_back(row); }
    void setCaretColumn(int32_t column) override { caretColumns.push_back(column); }
    void showErrorMessage(std::string_view text) override { messages.emplace_back(text); }
    void setToolChangeCount(int32_t count) override { toolChangeCount = count; }
    TNCPosition CurrentOffset() const override { return offset; }
    int32_t StartBlockRow() const override { return startBlockRow; }
    void interpreterFailed(int32_t code, int32_t row, std::string_view text) override {
        std::lock_guard lock(mutex);
        failures.push_back({code, row, std::string(text)});
    }
    std::vector<RunFailure> failuresSeen() {
        std::lock_guard lock(mutex);
        return failures;
    }
    void showNotice(std::string_view caption, std::string_view text) override {
        std::lock_guard lock(mutex);
        notices.push_back(std::string(caption) + ": " + std::string(text));
    }
    std::vector<std::string> noticesSeen() {
        std::lock_guard lock(mutex);
        return notices;
    }

    std::mutex mutex; // guards failures and notices
    std::vector<RunFailure> failures;
    std::vector<std::string> notices;
};

struct SessionFixture : ::testing::Test {
    SessionFixture() {
        config.edit([](ConfigSnapshot& s) {
            for (int i = 0; i < 6; ++i) {
                s.Axis[i].MinLim = -1000;
                s.Axis[i].MaxLim = 1000;
            }
        });
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log.pendingLines()) {
            const size_t text = line.find_first_not_of(' ', line.find(' '));
            lines.push_back(text == std::string::npos ? std::string() : line.substr(text));
        }
        return lines;
    }
    interp::Canon& canon() { return session.canon(); }
    InterpreterFrontEnd& frontEnd() { return session.frontEnd(); }
    // Puts the board at `mm` (X .. C) in its status record.
    void boardAt(const std::array<double, 6>& mm) {
        MVCInfo info = state.CInfo();
        info.Position = {static_cast<int32_t>(mm[0] * 400), static_cast<int32_t>(mm[1] * 400),
                         static_cast<int32_t>(mm[2] * 400), static_cast<int32_t>(mm[3] * 400),
                         static_cast<int32_t>(mm[4] * 400), static_cast<int32_t>(mm[5] * 400)};
        state.setCInfo(info);
    }

    TempFolder folder;
    MachineState state;
    ConfigurationStore config{folder.str()};
    RecordingHost host;
    EventLog log = test_support::fixedTimeEventLog(folder.str());
    VirtualClock clock;
    InterpreterSession session{InterpreterSessionContext{state, config, host, log, clock}};
};

// Takes the queued records on a thread of its own, as the run thread and the
// board would: a move puts the board at its target, a probe touches at its
// target unless `probeTouches` is false, and the probe's end is reported to
// the interpreter. The board is always idle; nothing stays in its buffer.
class FakeRunSide : public RunSide {
public:
    explicit FakeRunSide(InterpreterSession& session) : session_(session) {
        session_.queue().create();
        thread_ = std::thread([this] { run(); });
    }
    ~FakeRunSide() override {
        quit_ = true;
        thread_.join();
    }
    void setEndQueue() override { endQueue_ = true; }
    bool runEnded() const override { return ended_; }
    int32_t GetCmdInBuff() const override { return 0; }

    bool endQueue() const { return endQueue_; }
    // Waits until the queue was drained after its end was marked.
    bool waitEnd(int limitMs = 20000) {
        for (int i = 0; i < limitMs && !ended_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ended_;
    }
    std::vector<TSparvelCommand> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // Holding the queue stops the taking of records.
    std::atomic<bool> hold{false};
    std::atomic<bool> probeTouches{true};
    // While torch height control is on, the torch rides this much above
    // every programmed Z.
    std::atomic<int32_t> thcLiftSteps{0};

private:
    void run() {
        while (!quit_) {
            const bool ended = endQueue_;
            std::optional<TSparvelCommand> r;
            if (!hold)
                r = session_.queue().pop();
            if (!r) {
                if (ended && !hold) {
                    ended_ = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                records_.push_back(*r);
            }
            MVCInfo info = session_.state().CInfo();
            info.MStatus = TControllerStatus::csIdle;
            if (r->CMD == TCCommand::cmEnableTHC)
                thcOn_ = r->bits != 0;
            if (r->CMD == TCCommand::cmLinearF || r->CMD == TCCommand::cmLinearT)
                info.Position = {r->x, r->y, r->z + (thcOn_ ? thcLiftSteps.load() : 0),
                                 r->a, r->b, r->c};
            if (r->CMD == TCCommand::cmProbe) {
                info.ProbeValid = probeTouches ? 1 : 0;
                if (probeTouches) {
                    info.ProbePosition = {r->x, r->y, r->z, 0, 0, 0};
                    session_.state().CurrToolPosZ = r->z / 400.0;
                    info.Position = {r->x,           r->y, r->z, info.Position.a, info.Position.b,
                                     info.Position.c};
                }
            }
            session_.state().setCInfo(info);
            if (r->CMD == TCCommand::cmProbe) {
                session_.frontEnd().ProbeEnd();
                if (!probeTouches) {
                    ended_ = true; // a probe that finds nothing ends the run
                    return;
                }
            }
        }
    }

    InterpreterSession& session_;
    std::thread thread_;
    std::atomic<bool> quit_{false}, endQueue_{false}, ended_{false};
    bool thcOn_ = false; // the run side's own thread only
    std::mutex mutex_;   // guards records_
    std::vector<TSparvelCommand> records_;
};

} // namespace sparvel::test
