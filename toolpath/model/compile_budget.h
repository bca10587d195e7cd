#pragma once
// What one compile may take: memory for its toolpath, and the operator's leave
// to go on. A program that repeats a subroutine two thousand million times
// would otherwise fill the machine's memory or hold the preview for hours.
// The interpreter asks at every line (through the toolpath model); the window
// cancels from its own thread.

#include <atomic>
#include <cstddef>

namespace sparvel {

// A quarter of the memory of an 8 GB PC.
inline constexpr size_t kPreviewMemoryBudget = size_t(2) << 30;

class CompileBudget {
public:
    size_t memoryBytes() const { return memoryBytes_; }
    void setMemoryBytes(size_t bytes) { memoryBytes_ = bytes; }

    // Any thread: the compile under way stops at its next line.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // Before each compile: an earlier cancel is not this one's.
    void reset() { cancelled_ = false; }

private:
    size_t memoryBytes_ = kPreviewMemoryBudget;
    std::atomic<bool> cancelled_{false};
};

} // namespace sparvel
