// The path buffer and its exports, and the three machine-control exports that
// coordinate with a running path: stop, pause and restart.

#include <memory>
#include <mutex>
#include <vector>

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"
#include "controller_library/path_thread.h"
#include "platform/critical_section.h"

using morvane::acknowledgedCommand;
using morvane::orScratch;
using morvane::TPathThread;

namespace {

class PathState {
public:
    ~PathState() {
        // A path still running when the library goes away is stopped and
        // joined while the link it uses still exists.
        std::shared_ptr<TPathThread> thread;
        {
            std::lock_guard lock(mutex_);
            thread = std::move(current_);
        }
    }

    // The running path, or none (a finished one is released here).
    std::shared_ptr<TPathThread> running() {
        std::shared_ptr<TPathThread> finished;
        std::lock_guard lock(mutex_);
        if (current_ && current_->finished())
            finished = std::move(current_);
        return current_;
    }

    // Points may change only while no path runs: the thread reads its own copy,
    // and the buffer is emptied when its run ends.
    void clear() {
        std::lock_guard lock(mutex_);
        if (!runningLocked())
            points_.clear();
    }
    void add(const TPathPos& p) {
        std::lock_guard lock(mutex_);
        if (!runningLocked())
            points_.push_back(p);
    }

    bool execute(int32_t speed, float factor) {
        std::shared_ptr<TPathThread> finished;
        std::lock_guard lock(mutex_);
        if (runningLocked())
            return false;
        finished = std::move(current_);
        {
            sparvel::LockGuard status(statusLock_);
            shared_ = MVCInfo{};
        }
        auto thread = std::make_shared<TPathThread>(
            points_, speed, factor, morvane::link().clock(),
            [this](const MVCInfo& own) {
                sparvel::LockGuard status(statusLock_);
                shared_ = own;
            },
            [this](const std::function<void()>& markFinished) {
                std::lock_guard end(mutex_);
                points_.clear();
                markFinished();
            });
        current_ = thread;
        thread->Start();
        return true;
    }

    MVBoolean info(MVCInfo& info, int32_t* pointsDone) {
        auto thread = running();
        if (!thread) {
            info.ErrNo = ER_PATH_NOT_RUNNING;
            return 0;
        }
        sparvel::LockGuard status(statusLock_);
        info = shared_;
        if (pointsDone)
            *pointsDone = thread->pointsDone();
        return 1;
    }

private:
    bool runningLocked() const { return current_ && !current_->finished(); }

    std::mutex mutex_; // guards points_ and current_
    std::vector<TPathPos> points_;
    std::shared_ptr<TPathThread> current_;
    // The library's one lock: guards the status the path thread publishes.
    sparvel::TMyCriticalSection statusLock_;
    MVCInfo shared_{};
};

PathState& paths() {
    // The link is made first so that it outlives the path state: a path still
    // running at exit is stopped while its link exists.
    morvane::link();
    static PathState state;
    return state;
}

} // namespace

extern "C" {

void MVClearPath() {
    paths().clear();
}

void MVAddPositionToPath(int32_t x, int32_t y, int32_t z) {
    paths().add(TPathPos{x, y, z});
}

MVBoolean MVExecutePath(int32_t speed, float cornerFactor) {
    return paths().execute(speed, cornerFactor) ? 1 : 0;
}

MVBoolean MVGetPathInfo(MVCInfo* info, int32_t* pointsDone) {
    return paths().info(orScratch(info), pointsDone);
}

MVBoolean MVStop(MVCInfo* info) {
    if (auto thread = paths().running()) {
        thread->requestStop();
        thread->waitFinished();
    }
    paths().running(); // releases the finished thread
    return acknowledgedCommand(CM_STOP, orScratch(info));
}

MVBoolean MVPause(MVCInfo* info) {
    if (auto thread = paths().running(); thread && !thread->suspended()) {
        thread->requestPause();
        thread->waitSuspendedOrFinished();
    }
    return acknowledgedCommand(CM_PAUSE, orScratch(info));
}

MVBoolean MVRestart(MVCInfo* info) {
    auto thread = paths().running();
    if (!thread)
        return acknowledgedCommand(CM_RESTART, orScratch(info));
    if (!thread->suspended())
        return 0;
    MVBoolean sent = acknowledgedCommand(CM_RESTART, orScratch(info));
    thread->resume();
    return sent;
}

} // extern "C"
