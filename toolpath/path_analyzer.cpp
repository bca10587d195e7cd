/*
 * Measures each move in the workpiece frame and decides whether the corner before it stops.
 * PathInitContouring turns the corner angle into a cosine threshold once, so each move costs one
 * comparison. InitializePath, then AddPosition or AddUnturnedPosition, feed a three-slot ring of
 * the newest points plus the outgoing direction carried from move to move. resumeUnturned rebuilds
 * that state after a run given only by its last two points.
 */
#include "toolpath/path_analyzer.h"

#include "platform/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace sparvel {

namespace {

constexpr double RotInterp = 0.017453292519943295; // one degree in radians

// angle() and the threshold search both go through this, so both judge a cosine with the same arc
// cosine and the same rounding.
double cornerAngleDeg(double cosine) {
    return std::acos(cosine) / kDegToRad;
}

// Doubles of [-1, 1] in their order as integers, for a search by halving.
int64_t orderKey(double d) {
    // A non-negative double's bits grow with its value, and negating them mirrors this for
    // negatives. So neighbouring keys are neighbouring doubles, and both zeros get key 0.
    const auto bits = std::bit_cast<int64_t>(std::fabs(d));
    return std::signbit(d) ? -bits : bits;
}
double fromOrderKey(int64_t key) {
    const double magnitude = std::bit_cast<double>(key < 0 ? -key : key);
    return key < 0 ? -magnitude : magnitude;
}

} // namespace

double TVertexInfo::angle() const {
    return cornerAngleDeg(cosine);
}

void PathAnalyzer::PathInitContouring(double cntr) {
    Contouring_ = cntr;
    // The angle falls as the cosine grows, so "angle >= Contouring_" holds for
    // exactly the cosines up to one boundary; finding it with the same arc
    // cosine keeps every decision what the angle itself would give.
    auto stops = [&](double cosine) { return cornerAngleDeg(cosine) >= Contouring_; };
    // Not even a 180-degree reversal reaches Contouring_. NaN makes every later `<=` test in
    // endMove false, so no corner stops.
    if (!stops(-1.0)) {
        stopCosine_ = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    int64_t low = orderKey(-1.0), high = orderKey(1.0); // stops(low), and high unknown
    // Contouring_ of 0 or less: every corner stops, even a straight run.
    if (stops(1.0)) {
        stopCosine_ = 1.0;
        return;
    }
    // Halving keeps stops(low) true and stops(high) false, and it ends with low as the largest
    // stopping cosine. For 25 degrees that is about cos 25° ≈ 0.906.
    while (high - low > 1) {
        const int64_t mid = low + (high - low) / 2;
        (stops(fromOrderKey(mid)) ? low : high) = mid;
    }
    stopCosine_ = fromOrderKey(low);
}

TVector3f rotateAbout(TVector3f point, TRotationAxis axis, double radians, TVector3f centre) {
    // Sine and cosine are rounded to float, so the whole rotation about `centre` runs in single
    // precision; the coordinate along the chosen axis is kept.
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const TVector3f q = point - centre;
    TVector3f r = q;
    switch (axis) {
    case TRotationAxis::aboutX:
        r.y = c * q.y + s * q.z;
        r.z = c * q.z - s * q.y;
        break;
    case TRotationAxis::aboutY:
        r.x = c * q.x + s * q.z;
        r.z = c * q.z - s * q.x;
        break;
    case TRotationAxis::aboutZ:
        r.x = c * q.x + s * q.y;
        r.y = c * q.y - s * q.x;
        break;
    }
    return r + centre;
}

void PathAnalyzer::InitRotaryParameters(int32_t aaxis, int32_t baxis, int32_t caxis,
                                        TVector3f acenter, TVector3f bcenter, TVector3f ccenter) {
    const int32_t indexes[3] = {aaxis, baxis, caxis};
    for (size_t i = 0; i < 3; ++i)
        if (indexes[i] >= 0 && indexes[i] <= 2)
            rotFunc_[i] = static_cast<TRotationAxis>(indexes[i]);
    rotationCenter_ = {acenter, bcenter, ccenter};
}

TVector3f PathAnalyzer::turnRotary(TVector3f point, double aaDeg, double bbDeg,
                                   double ccDeg) const {
    // C first, then B, then A: the order the axes are stacked on the machine.
    if (ccDeg != 0)
        point = rotateAbout(point, rotFunc_[2], ccDeg * kDegToRad, rotationCenter_[2]);
    if (bbDeg != 0)
        point = rotateAbout(point, rotFunc_[1], bbDeg * kDegToRad, rotationCenter_[1]);
    if (aaDeg != 0)
        point = rotateAbout(point, rotFunc_[0], aaDeg * kDegToRad, rotationCenter_[0]);
    return point;
}

const TVertexInfo& PathAnalyzer::vertexFromEnd(size_t back) const {
    return ring_[(head_ + ring_.size() - back) % ring_.size()];
}

void PathAnalyzer::ClearPathList() {
    ring_ = {};
    lastOutgoingKnown_ = false;
    head_ = 0;
    count_ = 0;
}

void PathAnalyzer::InitializePath(double x, double y, double z, double a, double b, double c) {
    // Storing the start twice gives the first real move its 'before' and 'previous' points. With
    // no rotary angle, its zero-length incoming move makes that first corner count as straight.
    ClearPathList();
    AddPosition(x, y, z, a, b, c);
    AddPosition(x, y, z, a, b, c);
}

bool PathAnalyzer::AddPosition(double x, double y, double z, double a, double b, double c) {
    return addPoint({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)},
                    anglesOf(a, b, c));
}

bool PathAnalyzer::addPoint(TVector3f point, Angles angles) {
    TVertexInfo& now = advance();
    now.vector = point;
    now.aa = angles.aa;
    now.bb = angles.bb;
    now.cc = angles.cc;
    if (count_ < 3) {
        lastOutgoingKnown_ = false;
        return false; // the previous point has no predecessor: nothing to measure yet
    }
    // Of the three slots, head_ - 1 is the previous point and head_ + 1, wrapping, is the oldest
    // one, 'before'.
    TVertexInfo& prev = ring_[head_ == 0 ? 2 : head_ - 1];
    if (unturned(prev) && unturned(now))
        return plainMove();

    TVertexInfo& before = ring_[head_ == 2 ? 0 : head_ + 1];
    const bool outgoingKnown = std::exchange(lastOutgoingKnown_, false);
    // prev still holds raw coordinates here; its own angles turn it into the move's start.
    const TVector3f start = turn(prev.vector, prev.aa, prev.bb, prev.cc);
    const double da = (now.aa - prev.aa) * kDegToRad;
    const double db = (now.bb - prev.bb) * kDegToRad;
    const double dc = (now.cc - prev.cc) * kDegToRad;

    double segment = 0;
    TVector3f outgoing;
    TVector3f kept = start;
    const bool rotating = da != 0 || db != 0 || dc != 0;
    if (rotating) {
        // The workpiece turns during the move: follow it one degree at a time.
        const double largest = std::max({std::fabs(da), std::fabs(db), std::fabs(dc)});
        // One step count serves all axes, taken from the largest change. 10.4 degrees is 10.4
        // steps of RotInterp, rounded to 10; a change under half a degree still gets one step.
        const int64_t n = std::max<int64_t>(1, Round(largest / RotInterp));
        const float fn = static_cast<float>(n);
        const TVector3f step = {(now.vector.x - prev.vector.x) / fn,
                                (now.vector.y - prev.vector.y) / fn,
                                (now.vector.z - prev.vector.z) / fn};
        const double sa = (now.aa - prev.aa) / static_cast<double>(n);
        const double sb = (now.bb - prev.bb) / static_cast<double>(n);
        const double sc = (now.cc - prev.cc) / static_cast<double>(n);
        TVector3f raw = prev.vector;
        double aa = prev.aa, bb = prev.bb, cc = prev.cc;
        TVector3f last = start;
        for (int64_t k = 1; k <= n; ++k) {
            raw = raw + step;
            aa += sa;
            bb += sb;
            cc += sc;
            const TVector3f point = turn(raw, aa, bb, cc);
            // The first step's direction is the tangent leaving prev, used for the corner there.
            if (k == 1)
                outgoing = point - start;
            segment += length(point - last);
            if (k < n)
                last = point;
        }
        // Stored as prev.vector, the start of the final step makes the next corner's incoming
        // direction the tangent where this move arrives, not its chord.
        kept = last;
    } else {
        const TVector3f end = turn(now.vector, now.aa, now.bb, now.cc);
        outgoing = end - start;
    }
    const float outgoingLength = length(outgoing);
    if (!rotating)
        segment = outgoingLength;

    prev.length = segment;
    LastDistance_ = segment;
    prev.vector = kept;
    return endMove(before, start, outgoing, outgoingLength, outgoingKnown, rotating);
}

void PathAnalyzer::resumeUnturned(TVector3f before, TVector3f last, size_t added) {
    // Saved before the two advances, which each add one. The count is then set to what adding the
    // run point by point gives: 5 counted and 40 added makes 45.
    const size_t counted = count_;
    TVertexInfo& b = advance();
    b.vector = before;
    b.aa = b.bb = b.cc = 0;
    TVertexInfo& l = advance();
    l.vector = last;
    l.aa = l.bb = l.cc = 0;
    lastOutgoing_ = last - before;
    lastOutgoingLength_ = length(lastOutgoing_);
    lastOutgoingKnown_ = true;
    b.length = lastOutgoingLength_;
    count_ = counted + added;
}

} // namespace sparvel
