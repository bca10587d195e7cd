#pragma once
// A writer for named pipes that comes the moment a reader waits on one: code
// that opens a pipe after all gets its end of file, and the test fails rather
// than hangs.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sparvel::test_support {

class PipeRescue {
public:
    explicit PipeRescue(std::vector<std::string> paths)
        : paths_(std::move(paths)), thread_([this] {
              while (!stop_) {
                  for (const std::string& path : paths_) {
                      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) {
                          rescued_ = true;
                          ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    explicit PipeRescue(std::string path) : PipeRescue(std::vector<std::string>{std::move(path)}) {}
    ~PipeRescue() {
        stop_ = true;
        thread_.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;
    // Whether a reader opened one of the pipes.
    bool rescued() const { return rescued_; }

private:
    std::vector<std::string> paths_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

} // namespace sparvel::test_support
