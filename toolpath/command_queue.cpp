/*
 * Keeps the command queue as a lock-guarded ring buffer that starts at 1024 slots and doubles when
 * full. Push and pop fail until create is called, and ClearCommands frees the buffer.
 */
#include "toolpath/command_queue.h"

#include <utility>

namespace sparvel {

void CommandQueue::create() {
    LockGuard guard(lock_);
    ClearCommands();
    exists_ = true;
}

void CommandQueue::ClearCommands() {
    LockGuard guard(lock_);
    // Swapping with an empty vector releases the buffer's memory as well as its records.
    std::vector<TSparvelCommand>().swap(ring_);
    head_ = 0;
    size_ = 0;
    exists_ = false;
}

bool CommandQueue::push(const TSparvelCommand& record) {
    LockGuard guard(lock_);
    if (!exists_)
        return false;
    if (size_ == ring_.size()) {
        std::vector<TSparvelCommand> grown(ring_.empty() ? 1024 : ring_.size() * 2);
        // Unwraps the records oldest first into slots 0 to size-1, which is why head restarts at
        // 0. For example, with head 1000 of 1024, ring_[1000] lands in grown[0].
        for (size_t i = 0; i < size_; ++i)
            grown[i] = ring_[(head_ + i) % ring_.size()];
        ring_ = std::move(grown);
        head_ = 0;
    }
    ring_[(head_ + size_) % ring_.size()] = record;
    ++size_;
    return true;
}

std::optional<TSparvelCommand> CommandQueue::pop() {
    LockGuard guard(lock_);
    if (!exists_ || size_ == 0)
        return std::nullopt;
    TSparvelCommand record = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --size_;
    return record;
}

size_t CommandQueue::count() const {
    LockGuard guard(lock_);
    return size_;
}

bool CommandQueue::exists() const {
    LockGuard guard(lock_);
    return exists_;
}

} // namespace sparvel
