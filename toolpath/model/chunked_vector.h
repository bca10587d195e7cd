#pragma once
// A growing array kept in chunks of a fixed number of elements: appending never
// moves more than one chunk, so a toolpath of millions of nodes never holds two
// copies of itself while it grows, and a renderer can upload it chunk by chunk.
// The first chunk grows as it fills, so a short line set stays small.
// Appending is a store and a comparison: a preview appends tens of millions of
// nodes, one at a time. Chunks of about two megabytes are large blocks
// (platform/large_blocks.h): a chunk of that size filled a 4 KB page at a time
// spends more on the page faults than on the filling.

#include "platform/large_blocks.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace sparvel {

// A full chunk fills one large page by default: it takes no more memory than
// it holds, and the budget of a preview is never overshot by more than it.
template <class T, size_t ChunkSize = kLargePageBytes / sizeof(T)> class ChunkedVector {
    // Elements are copied as bytes and never destroyed one by one.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr size_t kChunkSize = ChunkSize;
    static_assert(kChunkSize > 0);

    ChunkedVector() = default;
    ChunkedVector(const ChunkedVector& other) {
        for (size_t c = 0; c < other.chunkCount(); ++c)
            for (const T& value : other.chunk(c))
                push_back(value);
    }
    ChunkedVector(ChunkedVector&& other) noexcept
        : chunks_(std::move(other.chunks_)), next_(std::exchange(other.next_, nullptr)),
          end_(std::exchange(other.end_, nullptr)), size_(std::exchange(other.size_, 0)) {
        other.chunks_.clear();
    }
    ChunkedVector& operator=(ChunkedVector other) noexcept {
        std::swap(chunks_, other.chunks_);
        std::swap(next_, other.next_);
        std::swap(end_, other.end_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ChunkedVector() = default;

    void push_back(const T& value) {
        if (next_ == end_)
            grow();
        std::construct_at(next_++, value);
        ++size_;
    }
    // Room for `count` elements after the last, all in the last chunk, to be
    // written in one go and then taken with took(count); nullptr where the
    // last chunk has not that much room left (append them one by one there).
    // Elements written so lie where push_back would have put them.
    T* room(size_t count) { return static_cast<size_t>(end_ - next_) >= count ? next_ : nullptr; }
    void took(size_t count) {
        next_ += count;
        size_ += count;
    }
    T& operator[](size_t i) { return chunks_[i / kChunkSize].data[i % kChunkSize]; }
    const T& operator[](size_t i) const { return chunks_[i / kChunkSize].data[i % kChunkSize]; }
    T& back() { return next_[-1]; }
    const T& back() const { return next_[-1]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        chunks_.clear();
        next_ = end_ = nullptr;
        size_ = 0;
    }

    size_t chunkCount() const { return chunks_.size(); }
    std::span<const T> chunk(size_t c) const {
        const size_t before = c * kChunkSize;
        return {chunks_[c].data, std::min(size_ - before, kChunkSize)};
    }
    // Bytes held, spare room included.
    size_t memoryBytes() const {
        size_t bytes = chunks_.capacity() * sizeof(Chunk);
        for (const Chunk& c : chunks_)
            bytes += c.capacity * sizeof(T);
        return bytes;
    }

private:
    // Room for `capacity` elements, made as they are appended.
    struct Chunk {
        explicit Chunk(size_t room) : data(allocate(room)), capacity(room) {}
        Chunk(Chunk&& other) noexcept
            : data(std::exchange(other.data, nullptr)), capacity(std::exchange(other.capacity, 0)) {
        }
        Chunk& operator=(Chunk&& other) noexcept {
            std::swap(data, other.data);
            std::swap(capacity, other.capacity);
            return *this;
        }
        ~Chunk() {
            if (data == nullptr)
                return;
            if (large(capacity))
                freeLargeBlock(data, capacity * sizeof(T));
            else
                std::allocator<T>{}.deallocate(data, capacity);
        }
        // Only a chunk that fills most of a large page takes one: a large
        // page counts whole in the process's memory once any of it is used,
        // and a program with many tools holds many small sets.
        static bool large(size_t room) { return room * sizeof(T) > kLargePageBytes / 4 * 3; }
        static T* allocate(size_t room) {
            return large(room) ? static_cast<T*>(allocateLargeBlock(room * sizeof(T)))
                               : std::allocator<T>{}.allocate(room);
        }
        T* data;
        size_t capacity;
    };

    void grow() {
        // The first chunk doubles until it is full size; past it the array is
        // large, and each further chunk is made at its full size at once, as
        // growing it by doubling would leave the freed smaller copies
        // scattered over the heap.
        if (chunks_.size() == 1 && chunks_[0].capacity < kChunkSize) {
            Chunk larger(std::min(kChunkSize, chunks_[0].capacity * 2));
            for (size_t i = 0; i < size_; ++i)
                std::construct_at(larger.data + i, chunks_[0].data[i]);
            chunks_[0] = std::move(larger);
            next_ = chunks_[0].data + size_;
        } else {
            chunks_.emplace_back(chunks_.empty() ? std::min<size_t>(16, kChunkSize) : kChunkSize);
            next_ = chunks_.back().data;
        }
        end_ = chunks_.back().data + chunks_.back().capacity;
    }

    std::vector<Chunk> chunks_;
    T* next_ = nullptr; // where the next element goes
    T* end_ = nullptr;  // the end of the last chunk's room
    size_t size_ = 0;
};

} // namespace sparvel
