#pragma once
// Length and corner angle of each generated move as the tool really travels on
// the workpiece. With rotary axes the workpiece turns under the tool, so both
// are measured in the workpiece's frame: each point is turned by the rotary
// angles about the configured centres, and rotary moves are followed in steps
// of one degree.

#include "toolpath/vector3f.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace sparvel {

enum class TTypeOfMove : uint8_t { tmCartesian = 0, tmAngular = 1, tmBoth = 2, tmNoMove = 3 };

// One path point.
struct TVertexInfo {
    // X, Y, Z as given; once the next point is added, the point as turned into
    // the workpiece frame (the start of the last step of its segment).
    TVector3f vector;
    double aa = 0, bb = 0, cc = 0; // rotary angles used for this point, degrees
    // Cosine of the corner at the end of this point's segment; the angle is
    // only worked out when asked for, as the generator needs just the comparison.
    double cosine = 1;
    double length = 0; // length of the segment starting here, mm

    // The corner angle at the end of this point's segment, degrees.
    double angle() const;
};

// The linear axis a rotary axis turns about.
enum class TRotationAxis : uint8_t { aboutX = 0, aboutY = 1, aboutZ = 2 };

// How the configured rotary angles enter the analysis.
struct TRotationSense {
    int32_t AAxisRotation = 1, BAxisRotation = 1, CAxisRotation = 1; // +1, or -1 when inverted
    bool DisableRotationA = false, DisableRotationB = false, DisableRotationC = false;
};

class PathAnalyzer {
public:
    // Index 0 turns about X, 1 about Y, 2 about Z; any other index keeps the
    // axis chosen before. The centres are always taken.
    void InitRotaryParameters(int32_t aaxis, int32_t baxis, int32_t caxis, TVector3f acenter,
                              TVector3f bcenter, TVector3f ccenter);
    void setRotationSense(const TRotationSense& sense) { sense_ = sense; }
    void PathInitContouring(double cntr);

    // Starts a path at a position: the first move then has a predecessor of
    // zero length.
    void InitializePath(double x, double y, double z, double a, double b, double c);
    // Appends a point and measures the segment to it; true when the corner at
    // the previous point is Contouring degrees or more.
    bool AddPosition(double x, double y, double z, double a, double b, double c);
    // Whether a point at these rotary positions is left unturned: every angle
    // the analysis would use for it is zero.
    bool turnsNothing(double a, double b, double c) const {
        const Angles angles = anglesOf(a, b, c);
        return angles.aa == 0 && angles.bb == 0 && angles.cc == 0;
    }
    // Whether a corner whose true cosine is `cosine`, give or take `error`,
    // surely does not stop when measured: the measurement in single
    // precision is within 2^-20 of the true cosine, and 2^-17 leaves room.
    bool cosineSurelyFlows(double cosine, double error) const {
        return std::isnan(stopCosine_) || cosine - error > stopCosine_ + 0x1p-17;
    }
    // And whether it surely stops, with the same room either side.
    bool cosineSurelyStops(double cosine, double error) const {
        return cosine + error < stopCosine_ - 0x1p-17; // never where no corner stops (NaN)
    }
    // The same for the corner from `incoming` to `outgoing`, two moves that
    // turn nothing; one of no length is measured as a straight run.
    bool cornerSurelyFlows(const TVector3f& incoming, const TVector3f& outgoing) const {
        if (isZero(incoming) || isZero(outgoing))
            return cosineSurelyFlows(1, 0);
        return cosineSurelyFlows(cornerCosine(incoming, outgoing), 0x1p-40);
    }
    bool cornerSurelyStops(const TVector3f& incoming, const TVector3f& outgoing) const {
        return !isZero(incoming) && !isZero(outgoing) &&
               cosineSurelyStops(cornerCosine(incoming, outgoing), 0x1p-40);
    }
    // Takes up a run of points that turn nothing as if it had been added
    // point by point, when only two of its points are given, `before` and
    // then `last`, and the run follows a point that turned nothing. `added`
    // is how many points the run has added up to `last`, these two among
    // them or not (the run may have begun with the next point).
    void resumeUnturned(TVector3f before, TVector3f last, size_t added);

    // The same as AddPosition for a point that turnsNothing. Inline, for the
    // pieces of arcs: after a point that turned nothing either, the move is
    // the plain line between them. The coordinates come one by one: a point
    // passed whole is packed and unpacked through memory in a way that stalls
    // the processor.
    bool AddUnturnedPosition(float x, float y, float z) {
        if (count_ < 2 || !unturned(ring_[head_]))
            return addPoint({x, y, z}, {});
        TVertexInfo& now = advance();
        now.vector.x = x;
        now.vector.y = y;
        now.vector.z = z;
        now.aa = now.bb = now.cc = 0;
        return plainMove();
    }
    void ClearPathList();

    // Real length of the segment just added, mm.
    double LastDistance() const { return LastDistance_; }
    // Points in the path so far.
    size_t pointCount() const { return count_; }
    // The point `back` places before the newest (0 = newest); only the last
    // three are kept, which is all the measurement ever looks at.
    const TVertexInfo& vertexFromEnd(size_t back) const;

private:
    static double cornerCosine(const TVector3f& incoming, const TVector3f& outgoing) {
        auto dot3 = [](const TVector3f& p, const TVector3f& q) {
            return static_cast<double>(p.x) * q.x + static_cast<double>(p.y) * q.y +
                   static_cast<double>(p.z) * q.z;
        };
        // Products of floats are exact in doubles; the root and the division
        // add a unit or two of 2^-53.
        const double lengths = std::sqrt(dot3(incoming, incoming) * dot3(outgoing, outgoing));
        return dot3(incoming, outgoing) / lengths;
    }
    struct Angles {
        double aa = 0, bb = 0, cc = 0;
    };
    Angles anglesOf(double a, double b, double c) const {
        return {sense_.DisableRotationA ? 0.0 : -a * sense_.AAxisRotation,
                sense_.DisableRotationB ? 0.0 : b * sense_.BAxisRotation,
                sense_.DisableRotationC ? 0.0 : c * sense_.CAxisRotation};
    }
    bool addPoint(TVector3f point, Angles angles);
    static bool unturned(const TVertexInfo& v) { return v.aa == 0 && v.bb == 0 && v.cc == 0; }
    // Moves the ring on to a fresh newest point, keeping its two predecessors.
    TVertexInfo& advance() {
        head_ = head_ == 2 ? 0 : head_ + 1; // no division per move
        TVertexInfo& now = ring_[head_];
        now.cosine = 1;
        now.length = 0;
        ++count_;
        return now;
    }
    // The move to the newest point when neither end turns: the straight line
    // between the two points, as the general route finds after turning them
    // by nothing.
    bool plainMove() {
        TVertexInfo& now = ring_[head_];
        TVertexInfo& prev = ring_[head_ == 0 ? 2 : head_ - 1];
        TVertexInfo& before = ring_[head_ == 2 ? 0 : head_ + 1];
        const bool outgoingKnown = std::exchange(lastOutgoingKnown_, false);
        const TVector3f outgoing = now.vector - prev.vector;
        const float outgoingLength = length(outgoing);
        prev.length = outgoingLength;
        LastDistance_ = outgoingLength;
        return endMove(before, prev.vector, outgoing, outgoingLength, outgoingKnown, false);
    }
    // Most machines have no rotary axis in use: those points need no turning.
    TVector3f turn(TVector3f point, double aaDeg, double bbDeg, double ccDeg) const {
        if (aaDeg == 0 && bbDeg == 0 && ccDeg == 0)
            return point;
        return turnRotary(point, aaDeg, bbDeg, ccDeg);
    }
    TVector3f turnRotary(TVector3f point, double aaDeg, double bbDeg, double ccDeg) const;
    // The corner at the previous point, between the move that came in there
    // and the one that leaves it towards `outgoing`; stores its cosine and
    // keeps the outgoing move for the next corner.
    bool endMove(TVertexInfo& before, TVector3f start, TVector3f outgoing, float outgoingLength,
                 bool outgoingKnown, bool rotating) {
        // After a move without turning, this move starts where that one ended
        // and its incoming direction is that move's outgoing one, to the bit:
        // it is taken over rather than worked out again.
        const TVector3f incoming = outgoingKnown ? lastOutgoing_ : start - before.vector;
        const float incomingLength = outgoingKnown ? lastOutgoingLength_ : length(incoming);
        lastOutgoingKnown_ = !rotating;
        lastOutgoing_ = outgoing;
        lastOutgoingLength_ = outgoingLength;
        if (isZero(incoming) || isZero(outgoing)) {
            before.cosine = 1;
            return false;
        }
        const double cosine =
            static_cast<double>(dot(incoming, outgoing)) /
            (static_cast<double>(incomingLength) * static_cast<double>(outgoingLength));
        // Rounding can carry the cosine of a reversal just past -1; acos would give NaN.
        before.cosine = std::clamp(cosine, -1.0, 1.0);
        return before.cosine <= stopCosine_;
    }

    std::array<TVertexInfo, 3> ring_{};
    size_t head_ = 0;  // index of the newest point in ring_
    size_t count_ = 0; // points appended since the last clear
    std::array<TRotationAxis, 3> rotFunc_{TRotationAxis::aboutX, TRotationAxis::aboutY,
                                          TRotationAxis::aboutZ}; // A, B, C
    std::array<TVector3f, 3> rotationCenter_{};                   // A, B, C
    TRotationSense sense_;
    double Contouring_ = 0;
    // The largest corner cosine whose angle is Contouring_ or more (NaN when no
    // corner's is): one comparison per move in place of an arc cosine.
    double stopCosine_ = 1;
    double LastDistance_ = 0;
    // The last move's direction and length when it turned no rotary axis.
    bool lastOutgoingKnown_ = false;
    TVector3f lastOutgoing_;
    float lastOutgoingLength_ = 0;
};

// Turns a point about a centre by an angle in radians, in single precision.
TVector3f rotateAbout(TVector3f point, TRotationAxis axis, double radians, TVector3f centre);

} // namespace sparvel
