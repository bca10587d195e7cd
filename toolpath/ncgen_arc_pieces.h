#pragma once
// What an arc is while the generator cuts it: its set-up, how far the cut has
// got, its extent and the lookups arcs share. Shared by the file that cuts
// arcs into pieces and the one that counts pieces without working them out.

#include "toolpath/ncgen.h"

#include "toolpath/arc_bulge.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sparvel {

// Named rather than file-local: the generator's own types hold a PlaneAxes, and
// a member whose type has internal linkage warns wherever the file is
// compiled together with others.
namespace ncgen_arcs_detail {

// Indexes of the first, second and third axis of a plane in X, Y, Z.
struct PlaneAxes {
    int first, second, third;
};

constexpr int kMostPieces = 8;          // of a whole circle
constexpr double kSagittaLimit = 0.002; // mm
// A product of a position and a resolution moves by 2^-24 of itself at most
// when rounded to single precision; 2^-22 leaves room, and a tiny floor covers
// the smallest floats.
constexpr double kProductSlack = 0x1p-22;
constexpr double kProductFloor = 0x1p-100;

} // namespace ncgen_arcs_detail

using ncgen_arcs_detail::PlaneAxes;

// What the arc is and how its points become steps, the same for every piece.
struct NCGenerator::ArcSetUp {
    PlaneAxes axes;
    double a, b, c; // rotary targets: the arc leaves them where they are
    double speed;
    int32_t lref;
    bool clockwise;
    // Asked once for the whole arc rather than for each of its pieces.
    TInterpreterMode mode{};
    bool sdFile = false;
    // Pieces that need no speeds, turn nothing in the path analysis and whose
    // rotary steps fit take the short way; any other goes through AddLinearFeed.
    bool quick = false;
    // Each reversal of an axis brings a take-up move with it.
    bool takesUpBacklash = false;
    std::array<double, 3> resolution{}; // plane order
    std::array<double, 3> toolOffset{}; // plane order: the offset on Z, zero elsewhere
    std::array<int32_t, 3> rotarySteps{};
    // Of the plane's first two axes, for the halving check: the larger and
    // the smaller resolution and the tool offsets, all without their signs.
    double coarsest = 0, finest = 0, offset1 = 0, offset2 = 0;
    // Which making of the lookups these three came from: two arcs with the
    // same making have the same bits in them. Zero where that tells nothing,
    // as a resolution that is not a number differs from itself.
    uint64_t lookupsMade = 0;
    // A preview that only counts its records (no one looks at them) may count
    // a piece in the middle of the arc without sending it, where everything
    // sending it would do is certain beforehand; see pieceOnlyCounts.
    bool countOnly = false;

    // A piece end's coordinate in plane slot `slot` as AddLinearFeed takes it
    // to steps: plus a zero offset, plus the tool offset on Z.
    double position(double mm, int slot) const { return mm + 0.0 + toolOffset[slot]; }
    // A piece end as the path analysis takes it: X, Y, Z, with a zero offset
    // added as AddLinearFeed hands it on, which leaves no negative zero.
    TVector3f forAnalysis(const TVector3f& end) const {
        const float e1 = end.x + 0.0f, e2 = end.y + 0.0f, e3 = end.z + 0.0f;
        switch (axes.first) {
        case 0:
            return {e1, e2, e3}; // XY
        case 1:
            return {e3, e1, e2}; // YZ, X third
        default:
            return {e2, e3, e1}; // ZX, Y third
        }
    }

    TNCPosition target(TVector3f end) const {
        TNCPosition target;
        double* const xyz[3] = {&target.x, &target.y, &target.z};
        *xyz[axes.first] = end.x;
        *xyz[axes.second] = end.y;
        *xyz[axes.third] = end.z;
        target.a = a;
        target.b = b;
        target.c = c;
        return target;
    }
};

// How far the cut has got: carried on by the next arc where it goes on from
// this one's pieces.
struct NCGenerator::ArcProgress {
    std::array<TVector3f, 3> recent{}; // the last three piece ends, newest last
    int64_t movedInRow = 0;            // pieces in a row that moved the machine
    // The next piece is the first of its 45-degree piece: only its corner is
    // reported, and only there may the corner stop the machine.
    bool firstOfPiece = true;
    int64_t counted = 0; // pieces in a row only counted so far
    // Of those, how many were already counted to the host (at the end of an
    // arc, as sending them would have), and the line of the last one: the
    // record held once they are settled.
    int64_t countedReported = 0;
    int32_t countedLref = 0;
    // The last halving counted whole, whose last piece ends are worked out
    // only when needed (`recent` is not up to date while it is pending), and
    // the direction of its last piece as the halving's geometry gives it.
    struct Halving {
        TVector3f from, to;
        double sagitta;
        double chord;   // from `from` to `to`, in the plane
        bool clockwise; // of its own arc: the next arc may turn the other way
        int levels;
        double error; // of the pieces' directions as measured, radians
        // The exact direction of its last piece, unit, in the plane, once
        // worked out.
        std::optional<std::array<double, 2>> last;
        // Cosine and sine of the levels' turns added up: the angle between
        // the chord and the first (or last) piece, in exact arithmetic.
        std::array<double, 2> turn() const;
        std::array<double, 2> lastDirection() {
            if (!last) {
                const double d1 = static_cast<double>(to.x) - from.x;
                const double d2 = static_cast<double>(to.y) - from.y;
                const double u1 = d1 / chord, u2 = d2 / chord;
                const auto [n1, n2] = outwardOf(u1, u2, clockwise);
                const auto [turnCos, turnSin] = turn();
                last = {turnCos * u1 - turnSin * n1, turnCos * u2 - turnSin * n2};
            }
            return *last;
        }
    };
    std::optional<Halving> pending{};

    // Works out the last piece ends of a pending halving.
    void settle();
    void remember(const TVector3f& end) {
        recent[0] = recent[1];
        recent[1] = recent[2];
        recent[2] = end;
    }
};

struct NCGenerator::ArcPiece : NCGenerator::ArcSetUp, NCGenerator::ArcProgress {};

struct NCGenerator::ArcExtent {
    PlaneAxes axes;
    TVector3f start, end;
    double center1, center2, radius, startAngle, sweep;
    bool clockwise;
};

struct NCGenerator::ArcLookups {
    bool made = false;
    // What they were looked up for.
    int plane = 0;
    double a = 0, b = 0, c = 0, zOffset = 0;
    TInterpreterMode mode{};
    bool sdFile = false;
    // What was looked up, as ArcSetUp holds it.
    std::array<double, 3> resolution{}, toolOffset{};
    std::array<int32_t, 3> rotarySteps{};
    double coarsest = 0, finest = 0, offset1 = 0, offset2 = 0;
    bool quick = false, takesUpBacklash = false;
    uint64_t makings = 0; // each making counted, from 1
    uint64_t making = 0;  // the last one, or 0 (see ArcSetUp::lookupsMade)
};

} // namespace sparvel
