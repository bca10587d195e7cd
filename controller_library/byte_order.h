#pragma once
// Little-endian field writers and readers for the link's payloads. Every field
// is written and read byte by byte, so neither the host's byte order nor the
// alignment of a record ever reaches the wire.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace morvane {

// Appends little-endian fields to a byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(&out) {}

    void u8(uint8_t v) { out_->push_back(v); }
    void u16(uint16_t v) {
        out_->push_back(static_cast<uint8_t>(v));
        out_->push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out_->push_back(static_cast<uint8_t>(v >> shift));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // IEEE single, its bit pattern little-endian.
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void bytes(std::span<const uint8_t> b) { out_->insert(out_->end(), b.begin(), b.end()); }
    void zeros(size_t n) { out_->insert(out_->end(), n, 0); }
    size_t size() const { return out_->size(); }

private:
    std::vector<uint8_t>* out_;
};

// Reads little-endian fields from a byte span. Reading past the end yields zeros
// and sets the failed flag, so a short payload can never be read beyond its end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}

    uint8_t u8() {
        if (!need(1))
            return 0;
        return in_[pos_++];
    }
    uint16_t u16() {
        if (!need(2))
            return 0;
        uint16_t v = static_cast<uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4))
            return 0;
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | in_[pos_ + i];
        pos_ += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    // Copies n bytes to out (zero-filled where the input ends).
    void bytes(uint8_t* out, size_t n) {
        size_t have = std::min(n, remaining());
        if (have > 0)
            std::memcpy(out, in_.data() + pos_, have);
        std::fill(out + have, out + n, uint8_t{0});
        pos_ += have;
        if (have < n)
            failed_ = true;
    }
    void skip(size_t n) {
        if (need(n))
            pos_ += n;
    }

    size_t position() const { return pos_; }
    size_t remaining() const { return in_.size() - pos_; }
    bool failed() const { return failed_; }

private:
    bool need(size_t n) {
        if (remaining() < n) {
            pos_ = in_.size();
            failed_ = true;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace morvane
