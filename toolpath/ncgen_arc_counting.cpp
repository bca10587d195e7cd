// Counting arc pieces without working them out: where everything sending a
// piece, or a whole halving, would do is certain beforehand, a preview that
// only counts its records counts them and settles where the pieces ended.

#include "toolpath/ncgen_arc_pieces.h"

#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace sparvel {

using ncgen_arcs_detail::kMostPieces;
using ncgen_arcs_detail::kProductFloor;
using ncgen_arcs_detail::kProductSlack;
using ncgen_arcs_detail::kSagittaLimit;

namespace {

// Cosine and sine of the turns of `levels` levels of halving a chord with that
// sagitta, added up (see NCGenerator::halvingOnlyCounts).
std::array<double, 2> levelTurns(double sagitta, double chord, int levels) {
    // A level turns by atan(t) with t = 2s/c; the next level's t is half the
    // sine of that turn. Carried as its square, u' = u / (4 (1 + u)), no
    // level waits for the root of the one before: the roots of all levels
    // are taken side by side.
    const double t0 = 2 * sagitta / chord;
    double u = t0 * t0;
    double turnedCos = 1, turnedSin = 0;
    for (int k = 0; k < levels; ++k) {
        const double c = 1 / std::sqrt(1 + u), sn = std::sqrt(u) * c;
        const double nextCos = turnedCos * c - turnedSin * sn;
        turnedSin = turnedSin * c + turnedCos * sn;
        turnedCos = nextCos;
        u = u / (4 * (1 + u));
    }
    return {turnedCos, turnedSin};
}

// How far a piece's direction, as the analysis measures it from the
// single-precision points, can be from the exact one, for the pieces of a
// halving (see NCGenerator::halvingOnlyCounts) that stray by `stray` at
// most, reach `reach` out and of which the shortest is `shortest` long,
// with coordinates of `size`. None where a piece is too short to tell its
// direction or may not move the machine by a step on one of the plane's
// axes, whose resolutions are `coarsest` and `finest` without their signs,
// and the tool offsets `offset1` and `offset2`.
[[gnu::always_inline]] inline std::optional<double> directionError(double size, double stray,
                                                                   double reach, double shortest,
                                                                   double offset1, double offset2,
                                                                   double coarsest, double finest) {
    // Each level's pieces longer than four strays: `stray` only grows (a
    // product by at least one, plus a rounding) and `shortest` only shrinks,
    // so the last level's test holds for every level above (and fails where
    // a stray that is not a number came up on the way).
    if (!(shortest > 4 * stray))
        return std::nullopt;
    const double largest = (size + reach + offset1 + offset2) * coarsest;
    if (!((shortest - 2 * stray) / std::numbers::sqrt2 * finest > 1 + 0x1p-20 * largest + 0x1p-100))
        return std::nullopt;
    return 4 * stray / shortest + 0x1p-21;
}

} // namespace

inline bool NCGenerator::surelyInReachedRange(int axis, double lowest, double highest) const {
    // Steps are these products rounded to single precision, then to a whole
    // step: within the range reached so far, whatever the roundings do.
    return lowest - kProductSlack * std::fabs(lowest) - kProductFloor > IMinPos_[axis] - 0.5 &&
           highest + kProductSlack * std::fabs(highest) + kProductFloor < IMaxPos_[axis] + 0.5;
}

inline bool NCGenerator::boxSurelyInReachedRange(const ArcPiece& arc, double stray, double from1,
                                                 double to1, double from2, double to2) const {
    // Every point within `stray` of the box [from1, to1] x [from2, to2] on the
    // plane's first two axes.
    const double x1 = arc.position(from1 - stray, 0) * arc.resolution[0];
    const double y1 = arc.position(to1 + stray, 0) * arc.resolution[0];
    const double x2 = arc.position(from2 - stray, 1) * arc.resolution[1];
    const double y2 = arc.position(to2 + stray, 1) * arc.resolution[1];
    return surelyInReachedRange(arc.axes.first, std::min(x1, y1), std::max(x1, y1)) &&
           surelyInReachedRange(arc.axes.second, std::min(x2, y2), std::max(x2, y2));
}

inline NCGenerator::Turns NCGenerator::turnsOf(TurnsMemos& memos, double sagitta, double chord,
                                               int levels) {
    // The levels' turns add up to T(t), t = 2s/c, which grows with t by less
    // than twice as much: a level's turn atan(t_k) grows by at most as much as
    // t_k, and each level's t grows by at most half as much as the one above.
    // Arcs cut the same way have all but the same t in every piece: the turns
    // of the last halving worked out with as many levels stand for them, the
    // difference bounded. Points in single precision a hundred times the
    // radius out move t by some 2^-17 of itself from arc to arc; arcs of a few
    // sizes alternate between two or three counts of levels.
    const double t = 2 * sagitta / chord;
    TurnsMemo& memo = memos[static_cast<size_t>(levels)];
    if (std::fabs(t - memo.t) <= 0x1p-12 * t) {
        // Each t is 2^-52 of itself from the exact one at most.
        const double slack = 2 * (std::fabs(t - memo.t) + 0x1p-50 * (t + memo.t));
        return {memo.cos, memo.sin, slack};
    }
    const auto [turnCos, turnSin] = levelTurns(sagitta, chord, levels);
    memo = {t, turnCos, turnSin};
    return {turnCos, turnSin, 0};
}

NCGenerator::OnlyCounted NCGenerator::halvingOnlyCounts(ArcPiece& arc, const TVector3f& p0,
                                                        const TVector3f& p1, double d1, double d2,
                                                        double sagitta) {
    // Every piece the halving of p0..p1 makes could be counted by
    // pieceOnlyCounts; this tells so from the halving's geometry, without
    // working the pieces out. In exact arithmetic every piece of one level
    // has the same chord: a chord c with sagitta s halves into two of
    // sqrt(c^2/4 + s^2) (no shorter than c/2), each turned by atan(2s/c)
    // from it, towards the bulge for the first and away for the second. The
    // pieces as worked out in single precision stray from those exact points
    // by `stray` at most: each level rounds its new points and carries the
    // stray of its ends, tilted by at most 2s/c, doubled for safety.
    // Only halvings in one plane (the third axis stays) with a bulge outwards.
    if (p0.z != p1.z || !(sagitta > 0))
        return OnlyCounted::no;
    const double chord = std::sqrt(d1 * d1 + d2 * d2);
    if (!(chord > 0))
        return OnlyCounted::no;
    // The ends in double precision once (exactly): the float forms, each
    // widened where it is used, kept the processor busy moving them about.
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    const double size =
        std::max(std::max(std::max(std::fabs(x0), std::fabs(y0)), std::fabs(x1)), std::fabs(y1)) +
        2 * sagitta + 1;
    // Half a unit in the last place of a float of that size, doubled for the
    // double roundings on the way.
    const double rounding = 0x1p-23 * size;
    // s/c at each level: the sagitta quarters, the chord at least halves.
    double slope = sagitta / chord;
    double stray = 0, reach = 0, shortest = chord;
    int levels = 0;
    // The sagitta halves (see CreateArc), a number, and stays one as it quarters.
    for (double s = sagitta; s >= kSagittaLimit; s /= 4) {
        if (levels == 24)
            return OnlyCounted::no;
        stray = stray * (1 + 4 * slope) + rounding;
        reach += s;
        shortest /= 2;
        slope /= 2;
        ++levels;
    }
    // Every piece moves the machine by more than a step on one of the plane's
    // axes, and nothing leaves the range reached so far.
    const std::optional<double> directionOff = directionError(
        size, stray, reach, shortest, arc.offset1, arc.offset2, arc.coarsest, arc.finest);
    if (!directionOff)
        return OnlyCounted::no;
    const double error = *directionOff;
    // Where the pieces can lie. Within reach of the chord, as every level's
    // bulge is; and, as each level turns by more than all the levels below it
    // together (tan of a level's turn is at most half the sine of the turn
    // above), the pieces turn one way only, from the first piece's direction
    // to the last's: they lie in the triangle of the chord and the two lines
    // along those directions, whose apex stands over the chord's middle by
    // half the chord times the tangent of the levels' turns added up. The
    // box is the smaller of the two boxes, widened by the stray.
    const double u1 = d1 / chord, u2 = d2 / chord;
    const auto [n1, n2] = outwardOf(u1, u2, arc.clockwise);
    // The third axis stays where the piece before ended, whose steps are
    // those the machine is at: inside the range. On the plane's axes, the
    // ends' box widened by the reach:
    const double low1 = std::min(x0, x1), high1 = std::max(x0, x1);
    const double low2 = std::min(y0, y1), high2 = std::max(y0, y1);
    // The turns are worked out only when needed: always at the first piece of
    // a 45-degree piece, which needs them for its corner anyway. `slack`
    // bounds how far they may be from this halving's own (radians). No closures
    // over these locals: they would keep every local they touch in memory,
    // which costs a good part of the whole check.
    const bool turned =
        arc.firstOfPiece || !boxSurelyInReachedRange(arc, stray, low1 - reach, high1 + reach,
                                                     low2 - reach, high2 + reach);
    double turnCos = 1, turnSin = 0, slack = 0;
    if (turned) {
        const Turns turns = turnsOf(lastTurns_, sagitta, chord, levels);
        turnCos = turns.cos, turnSin = turns.sin, slack = turns.slack;
        // The sine and cosine of a turn up to `slack` larger are at most
        // `slack` further out.
        if (!(turnCos - slack > 0))
            return OnlyCounted::no;
        const double rise = chord / 2 * ((turnSin + slack) / (turnCos - slack)) * (1 + 0x1p-30);
        const double apex1 = (x0 + x1) / 2 + rise * n1;
        const double apex2 = (y0 + y1) / 2 + rise * n2;
        if (!boxSurelyInReachedRange(arc, stray, std::max(low1 - reach, std::min(low1, apex1)),
                                     std::min(high1 + reach, std::max(high1, apex1)),
                                     std::max(low2 - reach, std::min(low2, apex2)),
                                     std::min(high2 + reach, std::max(high2, apex2))))
            return OnlyCounted::no;
    }

    // The first piece turns from the chord towards the bulge by all the
    // levels' turns, the last as far the other way: they share the products.
    const double along1 = turnCos * u1, along2 = turnCos * u2;
    const double across1 = turnSin * n1, across2 = turnSin * n2;

    // Only the corner at the start of each 45-degree piece counts (see
    // pieceOnlyCounts); the halving's own corners are never asked about.
    bool stops = false;
    if (arc.firstOfPiece) {
        double in1, in2, in3 = 0, inError = 0;
        if (arc.pending) {
            const auto [last1, last2] = arc.pending->lastDirection();
            in1 = last1, in2 = last2;
            inError = arc.pending->error;
        } else {
            const TVector3f in = p0 - arc.recent[1]; // as the analysis measures it
            in1 = in.x, in2 = in.y, in3 = in.z;
        }
        const double first1 = along1 + across1, first2 = along2 + across2;
        const double inLength = std::sqrt(in1 * in1 + in2 * in2 + in3 * in3);
        if (!(inLength > 0))
            return OnlyCounted::no;
        // A corner that surely stops marks the record before to stop, which
        // is counted all the same.
        const double cosine = (in1 * first1 + in2 * first2) / inLength;
        const double cosineError = error + inError + slack + 0x1p-40;
        if (!path_.cosineSurelyFlows(cosine, cosineError)) [[unlikely]] {
            if (!path_.cosineSurelyStops(cosine, cosineError))
                return OnlyCounted::no;
            stops = true;
        }
    }
    ArcProgress::Halving& halving =
        arc.pending.emplace(
        ArcProgress::Halving{p0, p1, sagitta, chord, arc.clockwise, levels, error, std::nullopt});
    if (turned) {
        halving.last = {along1 - across1, along2 - across2};
        halving.error = error + slack;
    }

    return countWhole(arc, int64_t{1} << levels, stops);
}

void NCGenerator::boundHalvings(const ArcCut& cut, TurnsMemos& memos, bool clockwise,
                                HalvingBounds& bounds) {
    boundHalvingsHere(cut, memos, clockwise, bounds);
}

NCGenerator::OnlyCounted NCGenerator::piecesOnlyCount(ArcPiece& arc, const ArcCut& cut,
                                                      const HalvingBounds& bounds) {
    return countFromBounds(arc, cut, bounds);
}

NCGenerator::OnlyCounted NCGenerator::piecesOnlyCount(ArcPiece& arc, const ArcCut& cut) {
    HalvingBounds bounds;
    boundHalvingsHere(cut, lastTurns_, arc.clockwise, bounds);
    return countFromBounds(arc, cut, bounds);
}

[[gnu::always_inline]] inline void NCGenerator::boundHalvingsHere(const ArcCut& cut,
                                                                  TurnsMemos& memos, bool clockwise,
                                                                  HalvingBounds& bounds) {
    // What halvingOnlyCounts tells of each 45-degree piece in turn, told of
    // them all at once. The pieces of one arc are chords of all but the same
    // length and sagitta: they halve as many times, and the bounds worked out
    // for the largest coordinates and sagitta and the shortest chord hold for
    // every one of them (each bound only grows with those, and so do their
    // roundings). Only the boxes and the corners are each piece's own; the
    // corner the arc starts with depends on the move before it, and is left
    // to piecesOnlyCount.
    bounds.possible = false;
    const int pieces = cut.n;
    const TVector3f* ends = cut.ends.data();
    // The pieces' sagittas need not be exact here: the plain root of the sum
    // of squares is within 2^-50 of itself from hypot's, and each difference
    // from the radius rounds once more. The last one is exact.
    std::array<double, kMostPieces> sagittas;
    double farthest = 0; // of the midpoints from the centre
    for (int piece = 0; piece + 1 < pieces; ++piece) {
        const double m1 = (static_cast<double>(ends[piece].x) + ends[piece + 1].x) / 2 - cut.c1;
        const double m2 = (static_cast<double>(ends[piece].y) + ends[piece + 1].y) / 2 - cut.c2;
        const double out = std::sqrt(m1 * m1 + m2 * m2);
        farthest = std::max(farthest, out);
        sagittas[piece] = cut.radius - out;
    }
    sagittas[pieces - 1] = cut.lastSagitta;
    const double spread = 0x1p-48 * (cut.radius + farthest);
    const float z = ends[0].z;
    // How many levels the first piece's halving has; any sagitta between
    // these two has as many (dividing by four is exact).
    int levels = 0;
    double fewest = kSagittaLimit / 4, most = kSagittaLimit;
    for (double s = sagittas[0]; s >= kSagittaLimit; s /= 4) {
        if (levels == 24)
            return;
        fewest = most;
        most *= 4;
        ++levels;
    }
    if (levels == 0)
        return;

    // The turns of the last piece's halving stand for every piece's: the
    // levels' turns grow with t by less than twice as much, and each t is a
    // few units of 2^-53 of itself from the exact one (the spread below).
    const int last = pieces - 1;
    const double lastD1 = static_cast<double>(ends[pieces].x) - ends[last].x;
    const double lastD2 = static_cast<double>(ends[pieces].y) - ends[last].y;
    const double lastChord = std::sqrt(lastD1 * lastD1 + lastD2 * lastD2);
    if (!(lastChord > 0))
        return;
    const Turns turns = turnsOf(memos, sagittas[last], lastChord, levels);
    const double turnCos = turns.cos, turnSin = turns.sin;

    // Each piece in one pass: what the bounds are taken over, what its box
    // is made of once the bounds are known, and the corner at its start,
    // from the last piece of the halving before to the first of its own.
    struct Box {
        double low1, high1, low2, high2, middle1, middle2, half1, half2;
    };
    std::array<Box, kMostPieces> boxes;
    double in1 = 0, in2 = 0;
    double x0 = ends[0].x, y0 = ends[0].y;
    double coordinates = std::max(std::fabs(x0), std::fabs(y0));
    double largestSagitta = 0, shortestChord = INFINITY, lowestT = INFINITY, highestT = 0;
    double innerCosine = 1;
    for (int k = 0; k < pieces; ++k) {
        const TVector3f& p1 = ends[k + 1];
        const double s = sagittas[k];
        // The third axis stays; a sagitta not a number fails both.
        if (p1.z != z || !(s - spread >= fewest && s + spread < most))
            return;
        const double x1 = p1.x, y1 = p1.y;
        const double d1 = x1 - x0, d2 = y1 - y0;
        const double chord = std::sqrt(d1 * d1 + d2 * d2);
        if (!(chord > 0))
            return;
        coordinates = std::max(coordinates, std::max(std::fabs(x1), std::fabs(y1)));
        largestSagitta = std::max(largestSagitta, s + spread);
        shortestChord = std::min(shortestChord, chord);
        lowestT = std::min(lowestT, 2 * (s - spread) / chord);
        highestT = std::max(highestT, 2 * (s + spread) / chord);

        const double u1 = d1 / chord, u2 = d2 / chord;
        const auto [n1, n2] = outwardOf(u1, u2, clockwise);
        boxes[k] = {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1),
                    (x0 + x1) / 2,    (y0 + y1) / 2,    chord / 2 * n1,   chord / 2 * n2};

        const double along1 = turnCos * u1, along2 = turnCos * u2;
        const double across1 = turnSin * n1, across2 = turnSin * n2;
        if (k == 0) {
            bounds.first1 = along1 + across1;
            bounds.first2 = along2 + across2;
        } else {
            // The last piece before is a unit direction turned by a cosine
            // and sine: its length is one to within 2^-44 (the roundings of
            // the levels' turns), which the quotient is spared. Finite, as
            // all it is made of: the least stands for all.
            const double cosine = in1 * (along1 + across1) + in2 * (along2 + across2);
            innerCosine = std::min(innerCosine, cosine);
        }
        in1 = along1 - across1, in2 = along2 - across2;
        x0 = x1, y0 = y1;
    }

    const double size = coordinates + 2 * largestSagitta + 1;
    const double rounding = 0x1p-23 * size;
    double slope = largestSagitta / shortestChord;
    double stray = 0, reach = 0, shortest = shortestChord;
    double s = largestSagitta;
    for (int level = 0; level < levels; ++level) {
        stray = stray * (1 + 4 * slope) + rounding;
        reach += s;
        s /= 4;
        shortest /= 2;
        slope /= 2;
    }
    const double slack = turns.slack + 2 * (highestT - lowestT) + 0x1p-47 * highestT;
    if (!(turnCos - slack > 0))
        return;

    // Each piece's box as halvingOnlyCounts bounds it, all in one.
    const double tangent = (turnSin + slack) / (turnCos - slack) * (1 + 0x1p-30);
    double from1 = INFINITY, to1 = -INFINITY, from2 = INFINITY, to2 = -INFINITY;
    for (int k = 0; k < pieces; ++k) {
        const Box& b = boxes[k];
        const double apex1 = b.middle1 + b.half1 * tangent;
        const double apex2 = b.middle2 + b.half2 * tangent;
        from1 = std::min(from1, std::max(b.low1 - reach, std::min(b.low1, apex1)));
        to1 = std::max(to1, std::min(b.high1 + reach, std::max(b.high1, apex1)));
        from2 = std::min(from2, std::max(b.low2 - reach, std::min(b.low2, apex2)));
        to2 = std::max(to2, std::min(b.high2 + reach, std::max(b.high2, apex2)));
    }
    bounds.levels = levels;
    bounds.lastChord = lastChord;
    bounds.innerCosine = innerCosine;
    bounds.last1 = in1, bounds.last2 = in2;
    bounds.size = size, bounds.stray = stray, bounds.reach = reach, bounds.shortest = shortest;
    bounds.slack = slack;
    bounds.from1 = from1, bounds.to1 = to1, bounds.from2 = from2, bounds.to2 = to2;
    bounds.possible = true;
}

[[gnu::always_inline]] inline NCGenerator::OnlyCounted
NCGenerator::countFromBounds(ArcPiece& arc, const ArcCut& cut, const HalvingBounds& bounds) {
    if (!bounds.possible)
        return OnlyCounted::no;
    // The corner the arc starts with: from the last piece of the halving
    // before (or the move before the arc) to its first piece, whose errors
    // are added once known.
    double in1 = 0, in2 = 0, in3 = 0, inError = 0;
    if (arc.pending) {
        const auto [last1, last2] = arc.pending->lastDirection();
        in1 = last1, in2 = last2;
        inError = arc.pending->error;
    } else {
        const TVector3f in = cut.ends[0] - arc.recent[1]; // as the analysis measures it
        in1 = in.x, in2 = in.y, in3 = in.z;
    }
    const double inLength = std::sqrt(in1 * in1 + in2 * in2 + in3 * in3);
    if (!(inLength > 0))
        return OnlyCounted::no;
    const double firstCosine = (in1 * bounds.first1 + in2 * bounds.first2) / inLength;

    const std::optional<double> directionOff =
        directionError(bounds.size, bounds.stray, bounds.reach, bounds.shortest, arc.offset1,
                       arc.offset2, arc.coarsest, arc.finest);
    if (!directionOff)
        return OnlyCounted::no;
    const double error = *directionOff;
    const double slack = bounds.slack;

    // Only the arc's first corner may stop it; a stop between its pieces is
    // left to them one by one.
    const int pieces = cut.n;
    const double lastError = error + slack;
    if (pieces > 1 &&
        !path_.cosineSurelyFlows(bounds.innerCosine, error + lastError + slack + 0x1p-39))
        return OnlyCounted::no;
    bool stops = false;
    const double firstError = error + inError + slack + 0x1p-40;
    if (!path_.cosineSurelyFlows(firstCosine, firstError)) {
        if (!path_.cosineSurelyStops(firstCosine, firstError))
            return OnlyCounted::no;
        stops = true;
    }
    if (!boxSurelyInReachedRange(arc, bounds.stray, bounds.from1, bounds.to1, bounds.from2,
                                 bounds.to2))
        return OnlyCounted::no;

    const int last = pieces - 1;
    ArcProgress::Halving& halving =
        arc.pending.emplace(ArcProgress::Halving{cut.ends[last], cut.ends[pieces], cut.lastSagitta,
                                                 bounds.lastChord, arc.clockwise, bounds.levels,
                                                 lastError, std::nullopt});
    halving.last = {bounds.last1, bounds.last2};
    return countWhole(arc, int64_t{pieces} << bounds.levels, stops);
}

[[gnu::always_inline]] inline NCGenerator::OnlyCounted
NCGenerator::countWhole(ArcPiece& arc, int64_t pieces, bool stops) {
    arc.counted += pieces;
    arc.countedLref = arc.lref;
    arc.movedInRow += pieces;
    arc.firstOfPiece = false;
    if (stops) [[unlikely]] {
        stopCounted();
        return OnlyCounted::stopping;
    }
    return OnlyCounted::flowing;
}

std::array<double, 2> NCGenerator::ArcProgress::Halving::turn() const {
    return levelTurns(sagitta, chord, levels);
}

void NCGenerator::ArcProgress::settle() {
    if (!pending)
        return;
    // The last pieces of the halving lie on its way down on the right: each
    // level halves the last piece of the one above.
    const Halving h = *pending;
    pending.reset();
    TVector3f before = h.from, from = h.from;
    double sagitta = h.sagitta;
    for (int level = 0; level < h.levels; ++level) {
        before = from;
        from = arcBulge(from, h.to, sagitta, h.clockwise);
        sagitta /= 4;
    }
    recent = {before, from, h.to};
}

std::optional<bool> NCGenerator::pieceOnlyCounts(const ArcPiece& arc, const TVector3f& end,
                                                 bool firstOfPiece) {
    // Sending the piece would write the record of the piece before, and
    // nothing else the preview can see, when: it moves the machine by a step
    // at least (its target differs from the last, whose piece moved), it
    // stays inside the range reached so far (no widening, no refusal: the
    // rotary axes were taken in with the arc's first moving piece), and the
    // corner at its start does not stop (SkipContouring_ holds after the
    // arc's first piece, so the record before stays as it is). The products
    // below are those the steps are rounded from; single precision moves
    // them by 2^-24 of themselves at most (see surelyInReachedRange).
    const TVector3f& last = arc.recent[2];
    const float to[3] = {end.x, end.y, end.z}, from[3] = {last.x, last.y, last.z};
    const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
    bool moves = false;
    for (int slot = 0; slot < 3; ++slot) {
        const double x = arc.position(to[slot], slot) * arc.resolution[slot];
        const double y = arc.position(from[slot], slot) * arc.resolution[slot];
        if (!surelyInReachedRange(slots[slot], x, x))
            return std::nullopt;
        moves = moves || std::fabs(x - y) >
                             1 + kProductSlack * (std::fabs(x) + std::fabs(y)) + 2 * kProductFloor;
    }
    // The corner is the same in plane order as in X, Y, Z. Only the first
    // piece of a 45-degree piece reports it (CreateArc passes on the first
    // answer of its halves, addArc joins those of the 45-degree pieces); at
    // any other, the stop it could ask for is skipped with SkipContouring_.
    // A corner that surely stops marks the record before to stop, which is
    // counted all the same.
    if (!moves)
        return std::nullopt;
    if (!firstOfPiece || path_.cornerSurelyFlows(last - arc.recent[1], end - last))
        return false;
    if (!path_.cornerSurelyStops(last - arc.recent[1], end - last))
        return std::nullopt;
    stopCounted();
    return true;
}

void NCGenerator::sendCountedPieces(ArcPiece& arc) {
    arc.settle();
    // Each counted piece would have written the record of the one before it.
    if (arc.counted > arc.countedReported)
        host_.countCommands(arc.counted - arc.countedReported);
    // Where sending them all would have left the analysis, the position and
    // the held record: the last piece is measured after the two before it,
    // which moved the machine as it did.
    path_.resumeUnturned(arc.forAnalysis(arc.recent[0]), arc.forAnalysis(arc.recent[1]),
                         static_cast<size_t>(arc.counted - 1));
    const TVector3f point = arc.forAnalysis(arc.recent[2]);
    path_.AddUnturnedPosition(point.x, point.y, point.z);
    const float ends[3] = {arc.recent[2].x, arc.recent[2].y, arc.recent[2].z};
    const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
    bool inRange = true;
    for (int slot = 0; slot < 3; ++slot)
        IPosition_[slots[slot]] =
            axisSteps(arc.position(ends[slot], slot), arc.resolution[slot], inRange);
    LastCommand_ = makeRecord(TCCommand::cmLinearF, arc.countedLref);
    setTarget(LastCommand_, IPosition_);
    LastSaved_ = false;
    arc.counted = 0;
    arc.countedReported = 0;
}

} // namespace sparvel
