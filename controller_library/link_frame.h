#pragma once
// Frames of the USB link, for both ends: the library builds requests and reads
// answers, the simulated board reads requests and builds answers.
//
//   0x02 | type | length (16-bit LE) = payload + 1 | payload | 0x03
//
// No checksum. Nothing here touches a device or the operating system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "controller_library/byte_order.h"

namespace morvane {

inline constexpr uint8_t kFrameStart = 0x02;
inline constexpr uint8_t kFrameEnd = 0x03;
// Bytes around the payload: start, type, two length bytes, end.
inline constexpr size_t kFrameOverhead = 5;
// The largest payload a 16-bit length field can declare (length counts the type).
inline constexpr size_t kMaxFramePayload = 0xFFFF - 1;
// The library's answer buffer: the type byte and 20483 payload bytes.
inline constexpr size_t kAnswerBufferSize = 20484;

// Builds one frame. Append the payload with the ByteWriter, then finish().
class FrameWriter {
public:
    // Starts a new frame of the given type, discarding whatever was built before.
    void begin(uint8_t type);
    // Appends to the payload of the frame begun.
    ByteWriter payload() { return ByteWriter(frame_); }
    // Closes the frame. False (and no frame) when the payload does not fit the
    // 16-bit length field.
    bool finish();
    // The finished frame's bytes (empty until finish() succeeded).
    std::span<const uint8_t> bytes() const {
        return finished_ ? std::span<const uint8_t>(frame_) : std::span<const uint8_t>();
    }

private:
    std::vector<uint8_t> frame_;
    bool finished_ = false;
};

// One frame as bytes; the payload must be at most kMaxFramePayload bytes.
std::vector<uint8_t> buildFrame(uint8_t type, std::span<const uint8_t> payload = {});

// The receiving state machine, one byte per step. It stores the type at byte 0 of
// its buffer and the payload from byte 1, and stops at the end of a complete
// frame: bytes after it are not consumed, so they can never overwrite the frame.
class FrameReceiver {
public:
    enum State : uint8_t {
        WaitStart = 0,
        Type = 1,
        LengthLow = 2,
        LengthHigh = 3,
        Payload = 4,
        End = 5,
    };

    // maxType: highest type accepted (the library accepts answers up to
    // LAST_ANSWER; the board accepts every request code). capacity: size of the
    // buffer for the type and the payload; a frame declaring more is dropped.
    explicit FrameReceiver(uint8_t maxType, size_t capacity = kAnswerBufferSize);

    // Back to waiting for a start byte; the stored frame, if any, stays readable
    // until the next type byte arrives.
    void reset();
    // Feeds one byte; true when it completed a frame.
    bool feed(uint8_t byte);
    // Feeds bytes until one completes a frame or all are consumed. Returns the
    // number of bytes consumed; frameComplete() tells whether a frame ended.
    size_t feed(std::span<const uint8_t> bytes);

    bool frameComplete() const { return frameComplete_; }
    void clearFrameComplete() { frameComplete_ = false; }

    State state() const { return state_; }
    uint16_t declaredLength() const { return declaredLength_; }
    // Bytes stored so far (the type and the payload).
    size_t count() const { return count_; }

    // The frame last completed (or being received).
    uint8_t type() const { return buffer_[0]; }
    std::span<const uint8_t> payload() const {
        return {buffer_.data() + 1, count_ > 0 ? count_ - 1 : 0};
    }
    // The whole buffer: byte 0 the type, then the payload.
    std::span<const uint8_t> buffer() const { return buffer_; }

private:
    uint8_t maxType_;
    std::vector<uint8_t> buffer_;
    State state_ = WaitStart;
    size_t count_ = 0;
    uint16_t declaredLength_ = 0;
    bool frameComplete_ = false;
};

} // namespace morvane
