#pragma once
// The queue that carries command records from the thread that interprets a
// program run to the run thread. Records go in and come out by value, in
// order; producer and consumer never share one.

#include "platform/critical_section.h"
#include "toolpath/command_record.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace sparvel {

class CommandQueue {
public:
    // coCommandQueue guards every creation, push, pop, count and release.
    explicit CommandQueue(TCriticalSection& coCommandQueue) : lock_(coCommandQueue) {}
    ~CommandQueue() { ClearCommands(); }
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // A fresh, empty queue; records left over are freed first.
    void create();
    // Frees every queued record and the queue itself: until the next create,
    // there is no queue.
    void ClearCommands();
    // Appends a copy; false (the record dropped) when there is no queue.
    bool push(const TSparvelCommand& record);
    // The oldest record, or nothing when there is no queue or it is empty.
    std::optional<TSparvelCommand> pop();
    size_t count() const;
    bool exists() const;

private:
    TCriticalSection& lock_;
    // A ring over a buffer that only grows, so that a long run allocates a few
    // times at its start and never per record. Guarded by lock_.
    std::vector<TSparvelCommand> ring_;
    size_t head_ = 0;
    size_t size_ = 0;
    bool exists_ = false;
};

} // namespace sparvel
