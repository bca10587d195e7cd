#pragma once
// Waits on real time for something another thread brings about.

#include <chrono>
#include <functional>
#include <thread>

namespace sparvel::test_support {

// True once `done` holds; false when `limitMs` passed first. The limit is only
// a guard against a test that would otherwise hang: a passing test never
// reaches it.
inline bool eventually(const std::function<bool()>& done, int limitMs = 60000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace sparvel::test_support
