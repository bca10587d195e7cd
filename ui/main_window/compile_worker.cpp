/*
 * Runs one job on a worker thread while the calling thread polls a done flag every 2 ms and pumps
 * events between polls, then joins and returns the job's result.
 */
#include "ui/main_window/compile_worker.h"

#include <cassert>
#include <chrono>

namespace sparvel {

CompileWorker::~CompileWorker() {
    if (thread_.joinable())
        thread_.join();
}

int32_t CompileWorker::run(const std::function<int32_t()>& job, const std::function<void()>& pump) {
    assert(!running_);
    running_ = true;
    done_ = false;
    int32_t result = 0;
    // result is captured by reference and read only after join, which orders the thread's write
    // before the read.
    thread_ = std::thread([&] {
        result = job();
        done_ = true;
    });
    while (!done_) {
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
    running_ = false;
    return result;
}

} // namespace sparvel
