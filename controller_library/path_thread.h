#pragma once
// The path buffer's thread: streams a list of XYZ points to the board as moves,
// stopping at corners and passing through where the direction barely changes.
// It talks to the board through the library's own exports, so while it runs the
// caller uses only the path info, pause, restart and stop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "controller_library/MorvaneController.h"
#include "platform/clock.h"

namespace morvane {

// Speed components of one straight segment, in steps per second, and the speed
// of its fastest axis.
struct SegmentSpeed {
    int32_t vx = 0, vy = 0, vz = 0;
    int32_t speed = 0;
};

// Splits `speed` along the segment from `from` to `to`. Lengths are taken in
// double from 64-bit differences, so no coordinate range overflows them. A
// segment of length 0 has no components and keeps the full speed.
SegmentSpeed splitSegment(const TPathPos& from, const TPathPos& to, int32_t speed);

// A point is a corner when any component changes by more than the tolerance
// between the segment before it and the segment after it.
bool isCorner(const SegmentSpeed& before, const SegmentSpeed& after, float tolerance);

// How long the thread sleeps between resends and status reads.
inline constexpr uint32_t kPathPollMs = 40;
// A status read follows once more than this many moves were sent.
inline constexpr int32_t kMovesPerStatus = 10;

class TPathThread {
public:
    // Called with the thread's own status whenever it publishes it.
    using Publisher = std::function<void(const MVCInfo&)>;
    // Called once, on the thread, at the end of its run with the call that marks
    // it finished, so the owner can empty the point buffer and end the run under
    // one lock of its own.
    using Finisher = std::function<void(const std::function<void()>& markFinished)>;

    TPathThread(std::vector<TPathPos> points, int32_t speed, float factor, sparvel::Clock& clock,
                Publisher publish, Finisher finish);
    // Asks the thread to stop, releases it from a pause and joins it.
    ~TPathThread();
    TPathThread(const TPathThread&) = delete;
    TPathThread& operator=(const TPathThread&) = delete;

    // Starts the run (the thread is created suspended).
    void Start();

    // The caller's side of pause, restart and stop.
    void requestPause();
    // Blocks until the thread has suspended itself or has finished.
    void waitSuspendedOrFinished();
    // Clears the pause request and lets a suspended thread go on.
    void resume();
    // Sets the stop request and releases the thread from a pause.
    void requestStop();
    // Blocks until the run has finished.
    void waitFinished();

    bool suspended() const;
    bool finished() const { return finished_.load(); }
    int32_t pointsDone() const { return pointsDone_.load(); }

private:
    void Execute();
    // Sends the move to point i; repeats while the board's buffer is full.
    // False when the stop request came before the move could be sent.
    bool sendMove(const TPathPos& p, int32_t speed, int32_t endSpeed);
    void waitUntilIdle();
    void suspendIfPauseRequested();
    void publish();
    void markFinished();
    bool stopRequested() const { return stopRequest_.load(); }

    std::vector<TPathPos> points_;
    int32_t speed_;
    float factor_;
    float tolerance_ = 0;
    sparvel::Clock& clock_;
    Publisher publisher_;
    Finisher finisher_;

    MVCInfo ownStatus_{};
    int32_t movesSinceStatus_ = 0;
    TPathPos previous_{0, 0, 0};
    std::atomic<int32_t> pointsDone_{0};
    std::atomic<bool> pauseRequest_{false};
    std::atomic<bool> stopRequest_{false};
    std::atomic<bool> finished_{false};

    // The platform's suspend and resume: suspended_ and the wake-ups of both
    // sides go through this mutex and condition.
    mutable std::mutex suspendMutex_;
    std::condition_variable suspendChanged_;
    bool suspended_ = false;

    std::thread thread_;
};

} // namespace morvane
