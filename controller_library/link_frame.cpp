/*
 * Builds and parses the link's frames. FrameWriter collects a frame in one vector: begin() writes
 * the start byte, the type and two placeholder length bytes; the payload is appended through a
 * ByteWriter over that vector; finish() then patches the length and appends the end byte.
 * buildFrame() does all of this in one call for a ready payload. FrameReceiver takes one byte at a
 * time through a small state machine, storing the type at buffer byte 0 and the payload after it.
 * A bad type, an oversized declared length or a wrong end byte sends it back to looking for a
 * start byte.
 */
#include "controller_library/link_frame.h"

namespace morvane {

void FrameWriter::begin(uint8_t type) {
    frame_.clear();
    finished_ = false;
    frame_.push_back(kFrameStart);
    frame_.push_back(type);
    frame_.push_back(0); // length, patched by finish()
    frame_.push_back(0);
}

// Fails when begin() was never called, since the four header bytes are missing.
bool FrameWriter::finish() {
    if (frame_.size() < 4)
        return false;
    // Four header bytes precede the payload. Example: begin(5) and three payload bytes give a size
    // of 7, so payloadSize 3, length 4, bytes 2 and 3 set to 4 and 0, and an 8-byte frame (3 +
    // kFrameOverhead).
    size_t payloadSize = frame_.size() - 4;
    if (payloadSize > kMaxFramePayload)
        return false;
    // The length counts the type byte as well as the payload.
    auto length = static_cast<uint16_t>(payloadSize + 1);
    frame_[2] = static_cast<uint8_t>(length);
    frame_[3] = static_cast<uint8_t>(length >> 8);
    frame_.push_back(kFrameEnd);
    finished_ = true;
    return true;
}

std::vector<uint8_t> buildFrame(uint8_t type, std::span<const uint8_t> payload) {
    FrameWriter writer;
    writer.begin(type);
    writer.payload().bytes(payload);
    // A payload above kMaxFramePayload gives an empty vector instead of a frame.
    if (!writer.finish())
        return {};
    // The span points into the writer, which goes out of scope, so its bytes are copied into the
    // returned vector.
    auto bytes = writer.bytes();
    return {bytes.begin(), bytes.end()};
}

// Capacity is clamped to at least 1, so buffer_[0] always exists to hold the type.
FrameReceiver::FrameReceiver(uint8_t maxType, size_t capacity)
    : maxType_(maxType), buffer_(capacity < 1 ? 1 : capacity, 0) {}

void FrameReceiver::reset() {
    state_ = WaitStart;
    count_ = 0;
}

bool FrameReceiver::feed(uint8_t byte) {
    switch (state_) {
    case WaitStart:
        if (byte == kFrameStart)
            state_ = Type;
        return false;
    case Type:
        // An unknown type resets the receiver, and this byte is not checked again as a possible
        // start byte.
        if (byte > maxType_) {
            reset();
            return false;
        }
        buffer_[0] = byte;
        count_ = 1;
        state_ = LengthLow;
        return false;
    case LengthLow:
        declaredLength_ = byte;
        state_ = LengthHigh;
        return false;
    case LengthHigh:
        // The second length byte is the high byte (little-endian).
        declaredLength_ = static_cast<uint16_t>(declaredLength_ | (byte << 8));
        // A frame that would not fit the buffer is dropped before a byte of its
        // payload is stored; its bytes are then scanned for the next start.
        if (declaredLength_ > buffer_.size()) {
            reset();
            return false;
        }
        // A length of 0 or 1 carries no payload, so the next byte must be the end byte. count_
        // stays 1 in that case, giving an empty payload().
        state_ = declaredLength_ <= 1 ? End : Payload;
        return false;
    case Payload:
        // count_ starts at 1 after the type, so the payload fills indices 1 to declaredLength-1,
        // all inside the buffer checked above.
        buffer_[count_++] = byte;
        if (count_ >= declaredLength_)
            state_ = End;
        return false;
    case End:
        // frameComplete_ stays true until clearFrameComplete() is called. A newly received frame
        // does not clear it.
        if (byte == kFrameEnd) {
            frameComplete_ = true;
            state_ = WaitStart;
            return true;
        }
        reset();
        return false;
    }
    // Reached only for a state value outside the enum, which is treated like a bad byte.
    reset();
    return false;
}

size_t FrameReceiver::feed(std::span<const uint8_t> bytes) {
    size_t used = 0;
    // Stops right after the completing byte. Example: with 10 bytes and a frame ending at the 7th,
    // the call returns 7 and the last 3 stay with the caller for the next call.
    while (used < bytes.size()) {
        if (feed(bytes[used++]))
            break;
    }
    return used;
}

} // namespace morvane
