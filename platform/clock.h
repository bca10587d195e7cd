#pragma once
// Time as the rest of the system sees it. Production code never calls
// steady_clock or sleep_for directly: it is handed a Clock, so that a test can
// run a 26 s firmware wait or a 4000 ms answer time-out in microseconds.

#include <atomic>
#include <cstdint>
#include <functional>

namespace sparvel {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
    virtual uint32_t tickCountMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

// Wall time: steady_clock and a real sleep.
class SteadyClock final : public Clock {
public:
    uint32_t tickCountMs() override;
    void sleepMs(uint32_t ms) override;
};

// The process-wide real clock, for callers that are not handed one.
Clock& realClock();

// Manual time for tests. Sleeping advances the clock at once by the requested
// amount, so polling loops run their full count of iterations without waiting.
// onSleep lets a test act between polls (deliver a late answer, unplug a board).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t startMs = 0) : nowMs_(startMs) {}
    uint32_t tickCountMs() override { return nowMs_.load(); }
    void sleepMs(uint32_t ms) override;
    void advance(uint32_t ms) { nowMs_ += ms; }
    // Called after every sleep with the new time.
    std::function<void(uint32_t nowMs)> onSleep;
    uint64_t sleepCount() const { return sleeps_.load(); }

private:
    std::atomic<uint32_t> nowMs_;
    std::atomic<uint64_t> sleeps_{0};
};

// Milliseconds elapsed from `startMs` to `nowMs` on a wrapping 32-bit tick count.
inline uint32_t elapsedMs(uint32_t startMs, uint32_t nowMs) { return nowMs - startMs; }

} // namespace sparvel
