#pragma once
// A growing array kept in chunks of a fixed number of elements: appending never
// moves more than one chunk, so a toolpath of millions of nodes never holds two
// copies of itself while it grows, and a renderer can upload it chunk by chunk.
// The first chunk grows as it fills, so a short line set stays small.

#include <cstddef>
#include <span>
#include <vector>

namespace sparvel {

template <class T, size_t ChunkShift = 14> class ChunkedVector {
public:
    static constexpr size_t kChunkSize = size_t{1} << ChunkShift;

    void push_back(const T& value) {
        if (size_ == chunks_.size() * kChunkSize) {
            chunks_.emplace_back();
            // Past the first chunk the array is large: each further chunk is
            // made at its full size at once, as growing it by doubling would
            // leave the freed smaller copies scattered over the heap.
            if (chunks_.size() > 1)
                chunks_.back().reserve(kChunkSize);
        }
        chunks_.back().push_back(value);
        ++size_;
    }
    T& operator[](size_t i) { return chunks_[i >> ChunkShift][i & (kChunkSize - 1)]; }
    const T& operator[](size_t i) const { return chunks_[i >> ChunkShift][i & (kChunkSize - 1)]; }
    T& back() { return chunks_.back().back(); }
    const T& back() const { return chunks_.back().back(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

    size_t chunkCount() const { return chunks_.size(); }
    std::span<const T> chunk(size_t c) const { return chunks_[c]; }
    // Bytes held, spare room included.
    size_t memoryBytes() const {
        size_t bytes = chunks_.capacity() * sizeof(std::vector<T>);
        for (const auto& c : chunks_)
            bytes += c.capacity() * sizeof(T);
        return bytes;
    }

private:
    std::vector<std::vector<T>> chunks_;
    size_t size_ = 0;
};

} // namespace sparvel
