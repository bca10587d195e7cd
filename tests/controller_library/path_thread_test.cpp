// The path buffer's segment arithmetic, and its thread against a scripted
// board: which moves it sends, with which end speeds, and how it ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "controller_library/path_thread.h"
#include "tests/controller_library/scripted_board.h"

using namespace morvane::testing;
using morvane::isCorner;
using morvane::SegmentSpeed;
using morvane::splitSegment;

namespace {

// The fields the path thread varies in a move request: target X, Y, Z, speed and end speed.
struct SentMove {
    int32_t x, y, z, speed, endSpeed;
    bool operator==(const SentMove&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SentMove& m) {
    return os << "(" << m.x << "," << m.y << "," << m.z << " at " << m.speed << " -> " << m.endSpeed
              << ")";
}

int32_t readLe32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

// Runs paths against the scripted board and decodes what the path thread wrote.
class PathRun : public ScriptedBoardTest {
protected:
    // Stops any path thread and empties the path buffer before the board is torn down, so a run
    // never outlives its test.
    void TearDown() override {
        MVStop(nullptr);
        MVClearPath();
        ScriptedBoardTest::TearDown();
    }

    // Waits (in real time, bounded) until no path runs any more.
    bool waitForPathEnd() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int32_t done = 0;
        MVCInfo info{};
        while (MVGetPathInfo(&info, &done)) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The requests the thread wrote, in order: moves with their fields, any
    // other request by its code alone.
    std::vector<SentMove> moves() const {
        std::vector<SentMove> out;
        for (const auto& w : board().writes())
            if (w.size() == 38 && w[1] == CM_MOVE)
                out.push_back({readLe32(w, 4), readLe32(w, 8), readLe32(w, 12), readLe32(w, 28),
                               readLe32(w, 32)});
        return out;
    }
    // Byte 1 of every frame is its type.
    std::vector<uint8_t> codes() const {
        std::vector<uint8_t> out;
        for (const auto& w : board().writes())
            out.push_back(w.at(1));
        return out;
    }
    // The const overload makes board() usable from the const helpers; the using declaration keeps
    // the base class's non-const one visible.
    const sparvel::usb::ScriptedDevice& board() const { return *device_; }
    using ScriptedBoardTest::board;

    // Because an ASSERT here ends only this helper, a test calling it keeps running after a failed
    // start.
    void run(const std::vector<TPathPos>& points, int32_t speed, float factor) {
        MVClearPath();
        for (const auto& p : points)
            MVAddPositionToPath(p.x, p.y, p.z);
        ASSERT_EQ(MVExecutePath(speed, factor), 1);
        ASSERT_TRUE(waitForPathEnd());
    }
};

// The segment speed is shared among the axes in proportion to their travel, and speed is the
// largest axis magnitude: for 300, -400 over a length of 500 at 1000, that gives 600, -800 and
// 800.
TEST(PathSegments, SplitIntoAxisSpeeds) {
    struct Case {
        const char* name;
        TPathPos from, to;
        int32_t speed;
        SegmentSpeed expected;
    };
    const std::vector<Case> cases = {
        {"along X", {0, 0, 0}, {100, 0, 0}, 1000, {1000, 0, 0, 1000}},
        {"3-4-5, the fastest axis sets the speed",
         {0, 0, 0},
         {300, -400, 0},
         1000,
         {600, -800, 0, 800}},
        {"backwards in Z", {0, 0, 500}, {0, 0, 0}, 1000, {0, 0, -1000, 1000}},
        {"length 0 keeps the speed", {7, 7, 7}, {7, 7, 7}, 1000, {0, 0, 0, 1000}},
        // 32-bit squares would overflow beyond 46340 steps.
        {"long diagonal", {0, 0, 0}, {50000, 50000, 0}, 1000, {707, 707, 0, 707}},
        {"across the whole range",
         {-2000000000, 0, 0},
         {2000000000, 0, 1},
         1000,
         {1000, 0, 0, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentSpeed s = splitSegment(c.from, c.to, c.speed);
        EXPECT_EQ(s.vx, c.expected.vx);
        EXPECT_EQ(s.vy, c.expected.vy);
        EXPECT_EQ(s.vz, c.expected.vz);
        EXPECT_EQ(s.speed, c.expected.speed);
    }
}

// A corner is when any component changes by strictly more than the tolerance: X at 1000 to 990,
// 141 changes by at most 141, so it is not a corner at 500 but is one at 100, and a change of
// exactly 500 against 500 is not a corner.
TEST(PathSegments, CornerWhenAComponentChangesMoreThanTheTolerance) {
    SegmentSpeed alongX{1000, 0, 0, 1000};
    SegmentSpeed alongY{0, 1000, 0, 1000};
    SegmentSpeed slightTurn{990, 141, 0, 990};
    SegmentSpeed reverse{-1000, 0, 0, 1000};
    EXPECT_FALSE(isCorner(alongX, alongX, 0));
    EXPECT_TRUE(isCorner(alongX, alongY, 500));
    EXPECT_FALSE(isCorner(alongX, slightTurn, 500));
    EXPECT_TRUE(isCorner(alongX, slightTurn, 100));
    EXPECT_FALSE(isCorner(alongX, SegmentSpeed{1500, 0, 0, 1500}, 500)); // exactly the tolerance
    // A reversal at full range must not overflow.
    EXPECT_TRUE(isCorner({2147483647, 0, 0, 0}, {-2147483647, 0, 0, 0}, 3.0e9f));
    EXPECT_TRUE(isCorner(alongX, reverse, 1999));
}

// Only the last move ends at speed 0, and the run finishes by reading the position.
TEST_F(PathRun, CollinearPointsStopOnlyAtTheLast) {
    for (int i = 0; i < 3; ++i)
        board().answer(accepted(i + 1, 1));
    board().answer(positionAnswer(300, 0));
    run({{100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, 1000, 0.5f);
    EXPECT_EQ(moves(),
              (std::vector<SentMove>{
                  {100, 0, 0, 1000, 1000}, {200, 0, 0, 1000, 1000}, {300, 0, 0, 1000, 0}}));
    EXPECT_EQ(codes().back(), CM_GETPOS);
}

// The turn changes X by 1000, above 0.5 × 1000, so the first move stops; the second and third are
// collinear, so the second keeps full speed.
TEST_F(PathRun, RightAngleTurnIsACorner) {
    for (int i = 0; i < 3; ++i)
        board().answer(accepted());
    board().answer(positionAnswer(0, 0));
    run({{1000, 0, 0}, {1000, 1000, 0}, {1000, 2000, 0}}, 1000, 0.5f);
    EXPECT_EQ(moves(),
              (std::vector<SentMove>{
                  {1000, 0, 0, 1000, 0}, {1000, 1000, 0, 1000, 1000}, {1000, 2000, 0, 1000, 0}}));
}

// With a factor of 0.2 the tolerance is 200, so the changes of 10 and 141 do not count as a
// corner.
TEST_F(PathRun, GentleTurnIsPassedThrough) {
    for (int i = 0; i < 2; ++i)
        board().answer(accepted());
    board().answer(positionAnswer(0, 0));
    // The second segment turns by about 8 degrees: components change by 10 and
    // 141 steps/s, below 0.2 x 1000.
    run({{1000, 0, 0}, {1990, 141, 0}}, 1000, 0.2f);
    auto m = moves();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].endSpeed, 1000);
    EXPECT_EQ(m[1].endSpeed, 0);
}

// The refused move is counted as done: the speed carries on and the next point is sent normally.
TEST_F(PathRun, RepeatedPointKeepsTheSpeedAndTheRunGoesOn) {
    board().answer(accepted());
    board().answer(frame(NULL_MOVE)); // the board refuses the move to where it is
    board().answer(accepted());
    board().answer(positionAnswer(0, 0));
    run({{100, 0, 0}, {100, 0, 0}, {200, 0, 0}}, 1000, 0.5f);
    auto m = moves();
    ASSERT_EQ(m.size(), 3u); // the refused move is not repeated
    EXPECT_EQ(m[1].speed, 1000);
    EXPECT_EQ(m[2], (SentMove{200, 0, 0, 1000, 0}));
}

// The two BUFFER_FULL answers make the first move go out three times in all; the silent second
// point is sent once and never again.
TEST_F(PathRun, FullBufferIsResentUnansweredMoveIsNot) {
    board().answer(
        frame(BUFFER_FULL,
              cat({le32(1), le32(2), le32(3), le32(4), le32(5), le32(6), {1, 100, 0, 0, 0}})));
    board().answer(
        frame(BUFFER_FULL,
              cat({le32(1), le32(2), le32(3), le32(4), le32(5), le32(6), {1, 100, 0, 0, 0}})));
    board().answer(accepted());
    board().silence(); // second point: no answer, left behind
    board().answer(accepted());
    board().answer(positionAnswer(0, 0));
    uint32_t start = clock_.tickCountMs();
    run({{100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, 1000, 0.5f);
    auto m = moves();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], m[1]);
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(m[3].x, 200);
    EXPECT_EQ(m[4].x, 300);
    // Two resends 40 ms apart, the unanswered move's 500 ms and the final wait.
    EXPECT_GE(clock_.tickCountMs() - start, 2 * 40 + 500u);
}

// Eleven moves go out before the first position read; that read still reports the board as
// executing, so one more move follows, and then the final read.
TEST_F(PathRun, StatusIsReadAfterMoreThanTenMoves) {
    std::vector<TPathPos> points;
    for (int i = 1; i <= 12; ++i) {
        points.push_back({i * 100, 0, 0});
    }
    for (int i = 0; i < 11; ++i)
        board().answer(accepted());
    board().answer(positionAnswer(1100, 1));
    board().answer(accepted());
    board().answer(positionAnswer(1200, 0));
    run(points, 1000, 0.5f);
    std::vector<uint8_t> expected(11, CM_MOVE);
    expected.push_back(CM_GETPOS);
    expected.push_back(CM_MOVE);
    expected.push_back(CM_GETPOS);
    EXPECT_EQ(codes(), expected);
}

// The final wait keeps reading while the board reports itself busy, and ends at the first read
// that gets no answer.
TEST_F(PathRun, FinalWaitEndsWhenTheStatusCannotBeRead) {
    board().answer(accepted());
    board().answer(positionAnswer(0, 1)); // still executing
    board().silence();                    // then the board falls silent
    run({{100, 0, 0}}, 1000, 0.5f);
    EXPECT_EQ(codes(), (std::vector<uint8_t>{CM_MOVE, CM_GETPOS, CM_GETPOS}));
}

// With no path running, MVGetPathInfo returns 0, sets ER_PATH_NOT_RUNNING and leaves the done
// count as it was.
TEST_F(PathRun, InfoWithoutAPathAndTheBufferAfterARun) {
    MVCInfo info = filledInfo();
    int32_t done = -1;
    EXPECT_EQ(MVGetPathInfo(&info, &done), 0);
    EXPECT_EQ(info.ErrNo, ER_PATH_NOT_RUNNING);
    EXPECT_EQ(done, -1);

    board().answer(accepted());
    board().answer(positionAnswer(0, 0));
    run({{100, 0, 0}}, 1000, 0.5f);
    // The run emptied the buffer: a new run sends no move, only the status read.
    size_t before = writeCount();
    board().answer(positionAnswer(0, 0));
    ASSERT_EQ(MVExecutePath(1000, 0.5f), 1);
    ASSERT_TRUE(waitForPathEnd());
    ASSERT_EQ(writeCount(), before + 1);
    EXPECT_EQ(lastWrite().at(1), CM_GETPOS);
}

// A pause asked for while the thread is about to end (here: stopped while it
// waits to resend) must not wait for a suspension that never comes.
TEST_F(PathRun, PauseWaitEndsWhenTheThreadEndsInstead) {
    board().answer(
        frame(BUFFER_FULL,
              cat({le32(0), le32(0), le32(0), le32(0), le32(0), le32(0), {1, 100, 0, 0, 0}})));
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, released = false;
    // Only the first sleep blocks; every later one returns at once, so the thread can finish after
    // the release.
    clock_.onSleep = [&](uint32_t) {
        std::unique_lock lock(m);
        if (reached)
            return;
        reached = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    };
    morvane::TPathThread thread({{100, 0, 0}}, 1000, 0.5f, clock_, {}, {});
    thread.Start();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return reached; }));
    }
    // The thread sleeps before its resend.
    thread.requestPause();
    // The wait runs on its own thread because it blocks, which lets the test request the stop and
    // release the sleep while it is pending.
    auto waiter = std::async(std::launch::async, [&] { thread.waitSuspendedOrFinished(); });
    thread.requestStop();
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    // The waiter must return once the thread ends; the thread never suspends, and it finishes with
    // no points done.
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    thread.waitFinished();
    EXPECT_TRUE(thread.finished());
    EXPECT_FALSE(thread.suspended());
    EXPECT_EQ(thread.pointsDone(), 0);
    // The hook captures locals of this test, so it is removed before they go out of scope.
    clock_.onSleep = nullptr;
}

} // namespace
