#include "worker_thread.h"

namespace sparvel {

DirectDispatcher& directDispatcher() {
    static DirectDispatcher dispatcher;
    return dispatcher;
}

WorkerThread::~WorkerThread() {
    Terminate();
    WaitFor();
}

void WorkerThread::Start() {
    if (thread_.joinable())
        return;
    terminated_.store(false);
    finished_.store(false);
    thread_ = std::thread([this] {
        Execute();
        finished_.store(true);
    });
}

void WorkerThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace sparvel
