/*
 * Implements the wall clock over steady_clock and a real sleep, and the test clock, whose sleep
 * only advances time, counts the call and runs onSleep.
 */
#include "clock.h"

#include <chrono>
#include <thread>

namespace sparvel {

uint32_t SteadyClock::tickCountMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& realClock() {
    static SteadyClock clock;
    return clock;
}

void VirtualClock::sleepMs(uint32_t ms) {
    nowMs_ += ms;
    ++sleeps_;
    if (onSleep)
        onSleep(nowMs_.load());
}

} // namespace sparvel
