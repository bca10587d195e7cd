#pragma once
// A value shared between threads and only ever handled whole: readers get a
// copy, writers replace it or change it in one step, both under its own mutex.
// The mutex is a leaf lock: nothing else is taken while it is held.

#include <mutex>
#include <utility>

namespace sparvel {

template <class T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T initial) : value_(std::move(initial)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Changes the value in place; `change` must not take other locks.
    template <class F> void update(F&& change) {
        std::lock_guard lock(mutex_);
        std::forward<F>(change)(value_);
    }

private:
    mutable std::mutex mutex_; // guards value_
    T value_{};
};

} // namespace sparvel
