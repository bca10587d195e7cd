/*
 * Checks the link framing: a 0x02 start byte, the type, a 16-bit little-endian length that counts
 * the type plus the payload, the payload, and a 0x03 end byte, so n payload bytes become n + 5 on
 * the wire. FrameWriter and buildFrame build requests and refuse payloads above kMaxFramePayload.
 * FrameReceiver is a byte-driven state machine bounded by a highest type and a capacity. Each
 * receiver case is fed both as one span and byte by byte, and the frames completed and the bytes
 * used up to the first completion must be the same either way.
 */
#include "controller_library/MorvaneController.h"
#include "controller_library/link_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using morvane::buildFrame;
using morvane::FrameReceiver;
using morvane::FrameWriter;
using Bytes = std::vector<uint8_t>;

TEST(FrameWriter, RequestsWithAndWithoutPayload) {
    EXPECT_EQ(buildFrame(CM_GETPOS), (Bytes{0x02, 14, 0x01, 0x00, 0x03}));

    FrameWriter w;
    w.begin(CM_JOG_AXIS);
    w.payload().u8(2);
    w.payload().i32(1000);
    w.payload().i32(-5);
    ASSERT_TRUE(w.finish());
    // The length 10 is 1 + 9 payload bytes; 1000 is 0x03E8, giving E8 03 00 00, and -5 becomes FB
    // FF FF FF.
    Bytes expected{0x02, 32, 10, 0x00, 2, 0xE8, 0x03, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x03};
    EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().end()), expected);
    // n payload bytes make n + 5 on the wire.
    EXPECT_EQ(w.bytes().size(), 9u + 5u);
}

// 301 is 0x012D, so the low byte 0x2D comes first and 0x01 second.
TEST(FrameWriter, LengthFieldCrossesTheByteBoundaryAndRefusesOverflow) {
    Bytes payload(300, 0xAA);
    Bytes frame = buildFrame(CM_FWRITE, payload);
    ASSERT_EQ(frame.size(), 305u);
    EXPECT_EQ(frame[2], 301 & 0xFF);
    EXPECT_EQ(frame[3], 301 >> 8);
    EXPECT_EQ(frame.back(), 0x03);

    FrameWriter w;
    w.begin(CM_FWRITE);
    // A payload of exactly kMaxFramePayload is accepted; one byte more makes finish fail and
    // leaves no bytes behind.
    w.payload().zeros(morvane::kMaxFramePayload);
    EXPECT_TRUE(w.finish());
    w.begin(CM_FWRITE);
    w.payload().zeros(morvane::kMaxFramePayload + 1);
    EXPECT_FALSE(w.finish());
    EXPECT_TRUE(w.bytes().empty());
}

// One receiver scenario: the stream, the receiver's bounds, the frames it must yield, and how many
// bytes the first completed frame took.
struct ReceiverCase {
    const char* name;
    Bytes stream;
    uint8_t maxType;
    size_t capacity;
    // Frames completed, each as type followed by payload.
    std::vector<Bytes> frames;
    // Bytes consumed before the first frame completed (all when none did).
    size_t consumedByFirst;
};

// Feeds either the whole rest of the stream or a single byte per call and advances by what feed
// reports. Each completed frame is stored as its type followed by its payload, and the flag is
// cleared so the following frame can complete.
std::vector<Bytes> receiveAll(FrameReceiver& rx, const Bytes& stream, size_t& consumedByFirst,
                              bool oneByteAtATime) {
    std::vector<Bytes> frames;
    consumedByFirst = stream.size();
    size_t pos = 0;
    while (pos < stream.size()) {
        size_t n = oneByteAtATime ? rx.feed(std::span(stream).subspan(pos, 1))
                                  : rx.feed(std::span(stream).subspan(pos));
        pos += n;
        if (rx.frameComplete()) {
            if (frames.empty())
                consumedByFirst = pos;
            Bytes f{rx.type()};
            f.insert(f.end(), rx.payload().begin(), rx.payload().end());
            frames.push_back(f);
            rx.clearFrameComplete();
        }
    }
    return frames;
}

TEST(FrameReceiver, CleanSplitGarbageAndTruncatedStreams) {
    // Capacity counts the type with the payload: a declared length of 4 fits a capacity of 4,
    // while a declared 9 is dropped and the frame after it is still received.
    const std::vector<ReceiverCase> cases = {
        {"leading garbage is dropped",
         {0x55, 0x02, 0x01, 0x04, 0x00, 0x10, 0x00, 0x00, 0x03},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {{0x01, 0x10, 0x00, 0x00}},
         9},
        {"type above the last answer drops the frame; the next start byte begins anew",
         {0x02, 22, 0x01, 0x00, 0x03, 0x02, 0x03, 0x01, 0x00, 0x03},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {{0x03}},
         10},
        {"declared length 1 has no payload",
         {0x02, 0x06, 0x01, 0x00, 0x03},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {{0x06}},
         5},
        {"declared length 0 is treated as no payload",
         {0x02, 0x06, 0x00, 0x00, 0x03},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {{0x06}},
         5},
        {"wrong end byte drops the frame",
         {0x02, 0x01, 0x02, 0x00, 0x07, 0x04},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {},
         6},
        {"truncated frame completes nothing",
         {0x02, 0x03, 0x05, 0x00, 0x01, 0x02},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {},
         6},
        {"a frame larger than the buffer is dropped, later frames still arrive",
         {0x02, 0x01, 0x09, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x03, 0x02, 0x01, 0x02, 0x00, 0x09, 0x03},
         LAST_ANSWER,
         4,
         {{0x01, 0x09}},
         19},
        {"exactly the buffer's size is accepted",
         {0x02, 0x01, 0x04, 0x00, 7, 8, 9, 0x03},
         LAST_ANSWER,
         4,
         {{0x01, 7, 8, 9}},
         8},
        {"the board side accepts every request code",
         {0x02, CM_THC_ENABLE, 0x02, 0x00, 0x01, 0x03},
         0xFF,
         65536,
         {{CM_THC_ENABLE, 0x01}},
         6},
        {"trailing bytes after a frame are not consumed with it",
         {0x02, 0x01, 0x01, 0x00, 0x03, 0x02, 0x02, 0x02, 0x00, 0x63, 0x03},
         LAST_ANSWER,
         morvane::kAnswerBufferSize,
         {{0x01}, {0x02, 0x63}},
         5},
    };
    // Splitting the stream must never change the result.
    for (const auto& c : cases) {
        for (bool byteWise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteWise ? " (byte by byte)" : " (one read)"));
            FrameReceiver rx(c.maxType, c.capacity);
            size_t consumed = 0;
            auto frames = receiveAll(rx, c.stream, consumed, byteWise);
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(consumed, c.consumedByFirst);
        }
    }
}

// The second frame's start follows at once, but feed stops at the end of the first, and the
// completed type and payload stay as they were.
TEST(FrameReceiver, FollowingFrameDoesNotOverwriteACompletedOne) {
    Bytes first = buildFrame(COMMAND_ACCEPTED, Bytes{5, 0, 1, 100});
    Bytes second = buildFrame(BUFFER_FULL, Bytes(29, 0xEE));
    Bytes stream = first;
    stream.insert(stream.end(), second.begin(), second.begin() + 10);

    FrameReceiver rx(LAST_ANSWER);
    size_t used = rx.feed(stream);
    ASSERT_TRUE(rx.frameComplete());
    EXPECT_EQ(used, first.size());
    EXPECT_EQ(rx.type(), COMMAND_ACCEPTED);
    EXPECT_EQ(Bytes(rx.payload().begin(), rx.payload().end()), (Bytes{5, 0, 1, 100}));
}

// After the end byte the receiver is back in WaitStart with the frame marked complete; count is 3
// because it includes the type byte next to AA and BB.
TEST(FrameReceiver, StatesFollowTheFrame) {
    FrameReceiver rx(LAST_ANSWER);
    const Bytes stream{0x02, 0x01, 0x03, 0x00, 0xAA, 0xBB, 0x03};
    const FrameReceiver::State after[] = {FrameReceiver::Type,       FrameReceiver::LengthLow,
                                          FrameReceiver::LengthHigh, FrameReceiver::Payload,
                                          FrameReceiver::Payload,    FrameReceiver::End,
                                          FrameReceiver::WaitStart};
    for (size_t i = 0; i < stream.size(); ++i) {
        rx.feed(stream[i]);
        EXPECT_EQ(rx.state(), after[i]) << "after byte " << i;
    }
    EXPECT_TRUE(rx.frameComplete());
    EXPECT_EQ(rx.declaredLength(), 3);
    EXPECT_EQ(rx.count(), 3u);
}
