#pragma once
// The nodes of a line set, two a segment, as the view draws them, held without
// their repeats: on a connected path each segment starts where the last one
// ended, and that start is the same node again. A segment's start is kept only
// where it differs, bit for bit, from the node before it; one bit a segment
// says which, and a count of the kept starts every 64 segments finds any node
// at once. A path of ten million connected moves keeps 12 bytes a segment
// instead of 24.

#include "toolpath/model/chunked_vector.h"
#include "toolpath/vector3f.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sparvel {

class SegmentNodes {
public:
    // Node i as it was added.
    TVector3f operator[](size_t i) const {
        const size_t segment = i >> 1;
        const size_t word = segment >> 6;
        // Starts kept up to this segment, its own included.
        const uint64_t upTo = words_[word] & ((uint64_t{2} << (segment & 63)) - 1);
        const size_t kept = keptBefore_[word] + static_cast<size_t>(std::popcount(upTo));
        // The segment's end lies after every kept start and every earlier
        // end; its start, kept or not, just before it.
        return points_[segment + kept - 1 + (i & 1)];
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(TVector3f p) {
        if ((size_ & 1) == 0)
            pushStart(p);
        else
            points_.push_back(p);
        ++size_;
    }

    // A connected path on from the last node added, the start of a segment:
    // room for its `count` further nodes, each ending a segment and starting
    // the next but the last, all in the points' last chunk; nullptr where
    // there is not so much room (add them one by one there). Taken with
    // tookPath(count), they stand for 2 * count - 1 nodes.
    TVector3f* pathRoom(size_t count) { return (size_ & 1) == 1 ? points_.room(count) : nullptr; }
    [[gnu::always_inline]] void tookPath(size_t count) {
        if (count == 0)
            return;
        points_.took(count);
        // The segments the path starts keep no start: their bits stay 0,
        // only words for them are made.
        const size_t first = (size_ >> 1) + 1;
        const size_t last = first + count - 2;
        for (size_t s = (first + 63) / 64 * 64; s <= last && count > 1; s += 64) {
            keptBefore_.push_back(static_cast<uint32_t>(kept_));
            words_.push_back(0);
        }
        size_ += 2 * count - 1;
    }

    void clear() {
        points_.clear();
        words_.clear();
        keptBefore_.clear();
        size_ = 0;
        kept_ = 0;
    }

    size_t memoryBytes() const {
        return points_.memoryBytes() + words_.memoryBytes() + keptBefore_.memoryBytes();
    }

private:
    // A segment's start: kept unless it is the node before, bit for bit.
    void pushStart(TVector3f p) {
        const size_t segment = size_ >> 1;
        if ((segment & 63) == 0) {
            keptBefore_.push_back(static_cast<uint32_t>(kept_));
            words_.push_back(0);
        }
        if (points_.empty() || !sameBits(points_.back(), p)) {
            words_.back() |= uint64_t{1} << (segment & 63);
            ++kept_;
            points_.push_back(p);
        }
    }

    // Bit for bit: 0 and -0 are different nodes, and a NaN is the same node
    // as itself.
    static bool sameBits(const TVector3f& a, const TVector3f& b) {
        return std::memcmp(&a, &b, sizeof(TVector3f)) == 0;
    }

    ChunkedVector<TVector3f> points_; // the kept starts and every end, in order
    ChunkedVector<uint64_t> words_;   // bit s: segment s keeps its start
    ChunkedVector<uint32_t> keptBefore_; // starts kept before each word's segments
    size_t size_ = 0;                 // nodes added
    size_t kept_ = 0;                 // starts kept
};

} // namespace sparvel
