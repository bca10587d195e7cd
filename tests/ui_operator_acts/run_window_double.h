#pragma once
// The window as the run's acts see it: queued calls wait for `pump`, and every
// act is noted with whether the run still counted as running and whether a
// notice had been shown by then.

#include "platform/worker_thread.h"
#include "ui/operator_acts/run_acts.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui_base/session/operator_session.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sparvel::test {

class RunWindowDouble final : public RunWindow {
public:
    RunWindowDouble(const OperatorSession& session, const ScriptedDialogService& dialogs)
        : session_(session), dialogs_(dialogs) {}

    std::vector<std::string> acts;
    // What holdCompiledProgram hands out; none stands for a program edited
    // since its compile.
    std::shared_ptr<const interp::ProgramText> program;
    // What compileAgain answers: the soft-limit verdict, none for a failure.
    std::optional<bool> outOfLimitsCompiledAgain = false;
    // What the message bar was given, in order.
    std::vector<QString> messages;

    // Runs the calls queued so far, and those they queue.
    void pump() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex_);
                if (queued_.empty())
                    return;
                call = std::move(queued_.front());
                queued_.pop_front();
            }
            call();
        }
    }
    bool saw(const std::string& act) const {
        return std::find(acts.begin(), acts.end(), act) != acts.end();
    }

    MainThreadDispatcher& dispatcher() override { return directDispatcher(); }
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(call));
    }
    void waitStep() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    void updateActions() override { note("updateActions"); }
    void showMessage(const QString& text, bool) override { messages.push_back(text); }
    std::shared_ptr<const interp::ProgramText> holdCompiledProgram() override { return program; }
    std::optional<bool> compileAgain() override {
        note("compileAgain");
        return outOfLimitsCompiledAgain;
    }
    void releaseProgram() override { note("releaseProgram"); }
    std::string startLine() override { return {}; }
    void fileRunStarting() override { note("fileRunStarting"); }
    void fileRunEnded(std::optional<int32_t>) override { note("fileRunEnded"); }
    void mdiRunStarting(const std::string& line, bool added) override {
        note("mdiRunStarting " + line + (added ? " added" : ""));
    }
    void mdiRunEnded() override { note("mdiRunEnded"); }
    void setMdiLine(const std::string&) override {}
    void showCodes() override {}
    void homingShown(bool shown) override { note(shown ? "homingShown" : "homingHidden"); }

private:
    void note(const std::string& act) {
        acts.push_back(act + (session_.Running ? " running" : "") +
                       (dialogs_.shown.empty() ? "" : " after a notice"));
    }

    const OperatorSession& session_;
    const ScriptedDialogService& dialogs_;
    std::mutex mutex_; // guards queued_
    std::deque<std::function<void()>> queued_;
};

} // namespace sparvel::test
