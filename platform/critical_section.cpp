/*
 * Keeps atomic owner and depth counters in step with a recursive mutex, so other threads can read
 * them.
 */
#include "critical_section.h"

namespace sparvel {

void TMyCriticalSection::Enter() {
    // Counted before blocking, so a waiting thread shows in LockCount.
    ++lockCount_;
    mutex_.lock();
    owner_.store(std::this_thread::get_id());
    ++recursion_;
}

bool TMyCriticalSection::TryEnter() {
    if (!mutex_.try_lock())
        return false;
    ++lockCount_;
    owner_.store(std::this_thread::get_id());
    ++recursion_;
    return true;
}

void TMyCriticalSection::Leave() {
    if (--recursion_ == 0)
        owner_.store(std::thread::id{});
    --lockCount_;
    mutex_.unlock();
}

} // namespace sparvel
