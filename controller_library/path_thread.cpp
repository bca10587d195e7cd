/*
 * Streams a list of XYZ points to the board as move commands on a thread of its own.
 * splitSegment() and isCorner() decide, for each point, whether the move ends at speed zero or
 * passes through. Execute() sends each move through MVMoveXYZABC with the thread's own status
 * record, resending while the board's buffer is full. It passes the status to the owner through
 * the publisher callback, then polls MVGetPosition until the board is idle and hands markFinished
 * to the finisher. Pause, stop and finish share suspendMutex_ and one condition variable. The
 * caller sets request flags, and the thread checks them between moves.
 */
#include "controller_library/path_thread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/numbers.h"

namespace morvane {

namespace {

int32_t sign(int64_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

SegmentSpeed splitSegment(const TPathPos& from, const TPathPos& to, int32_t speed) {
    int64_t ex = int64_t(to.x) - from.x;
    int64_t ey = int64_t(to.y) - from.y;
    int64_t ez = int64_t(to.z) - from.z;
    double dx = double(std::llabs(ex));
    double dy = double(std::llabs(ey));
    double dz = double(std::llabs(ez));
    // Example: from (0,0,0) to (300,400,0) at speed 1000 the length is 500, giving vx 600, vy 800,
    // vz 0, and speed 1000*400/500 = 800 for the fastest axis.
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    SegmentSpeed s;
    // A segment of zero length gives all components 0 and keeps the full speed.
    if (length == 0) {
        s.speed = speed;
        return s;
    }
    double S = speed;
    s.vx = sign(ex) * sparvel::roundToInt32(dx / length * S);
    s.vy = sign(ey) * sparvel::roundToInt32(dy / length * S);
    s.vz = sign(ez) * sparvel::roundToInt32(dz / length * S);
    s.speed = sparvel::roundToInt32(S * std::max({dx, dy, dz}) / length);
    return s;
}

bool isCorner(const SegmentSpeed& before, const SegmentSpeed& after, float tolerance) {
    // The difference is taken in 64 bits, so components of opposite sign near the int32 limits
    // cannot overflow.
    auto change = [](int32_t a, int32_t b) { return double(std::llabs(int64_t(b) - a)); };
    return change(before.vx, after.vx) > tolerance || change(before.vy, after.vy) > tolerance ||
           change(before.vz, after.vz) > tolerance;
}

TPathThread::TPathThread(std::vector<TPathPos> points, int32_t speed, float factor,
                         sparvel::Clock& clock, Publisher publish, Finisher finish)
    : points_(std::move(points)), speed_(speed), factor_(factor), clock_(clock),
      publisher_(std::move(publish)), finisher_(std::move(finish)) {}

TPathThread::~TPathThread() {
    requestStop();
    // requestStop() first clears suspended_, so a paused thread wakes up and the join can
    // complete.
    if (thread_.joinable())
        thread_.join();
}

void TPathThread::Start() {
    // A second Start() while the thread is joinable creates nothing.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
}

void TPathThread::requestPause() {
    std::lock_guard lock(suspendMutex_);
    pauseRequest_ = true;
}

void TPathThread::waitSuspendedOrFinished() {
    std::unique_lock lock(suspendMutex_);
    // The predicate is checked again on every wake-up. Both a suspend and a finish notify this
    // condition.
    suspendChanged_.wait(lock, [&] { return suspended_ || finished_.load(); });
}

void TPathThread::resume() {
    {
        std::lock_guard lock(suspendMutex_);
        pauseRequest_ = false;
        suspended_ = false;
    }
    suspendChanged_.notify_all();
}

void TPathThread::requestStop() {
    {
        std::lock_guard lock(suspendMutex_);
        stopRequest_ = true;
        // Clearing suspended_ releases the wait in suspendIfPauseRequested, and the thread's next
        // stopRequested() check then ends the run.
        suspended_ = false;
    }
    suspendChanged_.notify_all();
}

void TPathThread::waitFinished() {
    std::unique_lock lock(suspendMutex_);
    suspendChanged_.wait(lock, [&] { return finished_.load(); });
}

bool TPathThread::suspended() const {
    std::lock_guard lock(suspendMutex_);
    return suspended_;
}

void TPathThread::suspendIfPauseRequested() {
    std::unique_lock lock(suspendMutex_);
    // A pause requested after a stop is ignored, so a stopping thread never suspends.
    if (!pauseRequest_ || stopRequest_)
        return;
    suspended_ = true;
    suspendChanged_.notify_all();
    // Waits until resume(), requestStop() or markFinished() clears suspended_.
    suspendChanged_.wait(lock, [&] { return !suspended_; });
}

void TPathThread::publish() {
    if (publisher_)
        publisher_(ownStatus_);
    movesSinceStatus_ = 0;
}

void TPathThread::markFinished() {
    {
        std::lock_guard lock(suspendMutex_);
        // finished_ is set under the mutex so that waiters in waitFinished cannot miss the
        // notification.
        finished_ = true;
        suspended_ = false;
    }
    suspendChanged_.notify_all();
}

bool TPathThread::sendMove(const TPathPos& p, int32_t speed, int32_t endSpeed) {
    while (!stopRequested()) {
        suspendIfPauseRequested();
        if (stopRequested())
            return false;
        // The path uses only X, Y and Z: a, b, c and the axis flags go as 0.
        if (MVMoveXYZABC(p.x, p.y, p.z, 0, 0, 0, speed, endSpeed, 0, &ownStatus_))
            return true;
        // Only a full buffer is worth repeating; a move the board refused or
        // never answered is left behind and the path goes on.
        if (ownStatus_.ErrNo != ER_BUFFER_FULL)
            return true;
        // While the buffer is full the status is still published, so the owner sees progress, and
        // the move is retried after kPathPollMs.
        publish();
        clock_.sleepMs(kPathPollMs);
    }
    return false;
}

void TPathThread::waitUntilIdle() {
    // The loop ends when a position read fails, on a stop, or once the board reports csIdle. Each
    // check is preceded by a sleep.
    while (MVGetPosition(&ownStatus_)) {
        clock_.sleepMs(kPathPollMs);
        publish();
        suspendIfPauseRequested();
        if (stopRequested() || ownStatus_.MStatus == TControllerStatus::csIdle)
            break;
    }
}

void TPathThread::Execute() {
    pointsDone_ = 0;
    // Example: speed 1000 with factor 0.1 gives a tolerance of 100. A turn from (600,800,0) to
    // (1000,0,0) changes vx by 400, so that point is a corner.
    tolerance_ = static_cast<float>(double(speed_) * double(factor_));
    const size_t n = points_.size();
    for (size_t i = 0; i < n && !stopRequested(); ++i) {
        // previous_ starts at (0,0,0), so the first segment is measured from the origin, not from
        // the board's actual position.
        SegmentSpeed current = splitSegment(previous_, points_[i], speed_);
        previous_ = points_[i];
        bool last = i + 1 == n;
        bool stopHere = last;
        if (!last)
            stopHere =
                isCorner(current, splitSegment(points_[i], points_[i + 1], speed_), tolerance_);
        // The last point and every corner end at speed 0. Other points pass through at the
        // segment's own speed.
        if (!sendMove(points_[i], current.speed, stopHere ? 0 : current.speed))
            break;
        ++pointsDone_;
        ++movesSinceStatus_;
        // A status read happens once more than kMovesPerStatus moves (that is, 11) were sent since
        // the last publish.
        if (movesSinceStatus_ > kMovesPerStatus && MVGetPosition(&ownStatus_))
            publish();
        suspendIfPauseRequested();
    }
    if (!stopRequested())
        waitUntilIdle();
    // The owner gets markFinished so it can empty its point buffer and end the run under its own
    // lock.
    if (finisher_)
        finisher_([this] { markFinished(); });
    else
        markFinished();
}

} // namespace morvane
