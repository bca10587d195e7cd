#pragma once
// Points of a circle at angles a fixed step apart, centre plus radius times the
// cosine and sine of each angle (plus an offset), as they round to single
// precision: the very floats the library's cosine and sine of every angle give.
// Both the arc cut into moves and the arc drawn in the view place their points
// so, and the library's pair costs more than all the rest of a point.
//
// The pair is turned on by the step instead, starting from the direction of
// the point the arc starts at, and taken from the library only every
// kFreshEvery points, or where the turned pair could round to other floats.
// Against the library's pair for the angle as the caller sums it step by step,
// the turned one is off by under 2^-43 (the sums of the angle, the step's own
// rounding and the turns' roundings, each a few units of 2^-53 per step, plus a
// unit of the library's), and the starting direction by under 2^-47 (the
// arc tangent and the conversions of its angle); 2^-40 leaves room. The sums
// c + r cos + offset take at most four units of 2^-52 more.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sparvel {

// The library's cosine and sine of angles that come back again and again,
// kept by the bits of the angle in radians: the step of arcs cut alike, and
// the quarter angles where so many arcs start and end. At a quarter angle one
// coordinate passes through zero, where no turned pair is close enough to the
// library's to stand for it.
class CircleCosSinMemo {
public:
    struct Pair {
        double cos, sin;
    };

    // Of the step between points. Steps of arcs that are all but alike (half
    // circles between ends rounded to floats) differ by a hair: a step within
    // 2^-14 of the size last taken from the library is turned from that one
    // by the difference (a sine and cosine of at most 2^-14 whose series,
    // cut after two terms, are off by under 2^-60), a few units of 2^-53
    // from the library's pair, which the points' bound leaves room for.
    Pair step(double radians) {
        const auto key = std::bit_cast<uint64_t>(radians);
        if (key == step_.bits)
            return step_.pair;
        const double size = std::fabs(radians);
        // Arcs of a few sizes alternate: a few sizes are kept, each in the
        // place its 1/64 radian gives (a larger or odd size lands somewhere,
        // or fails the test below).
        const double slot = size * 64;
        Base& base = stepBases_[slot < 1024 ? static_cast<size_t>(slot) % kStepBases : 0];
        const double apart = size - base.radians;
        Pair pair;
        if (std::fabs(apart) <= 0x1p-14) {
            const double square = apart * apart;
            const double cosApart = 1 - square / 2, sinApart = apart - apart * square / 6;
            pair = {base.pair.cos * cosApart - base.pair.sin * sinApart,
                    base.pair.sin * cosApart + base.pair.cos * sinApart};
        } else {
            pair = {std::cos(size), std::sin(size)};
            base = {size, pair};
        }
        if (radians < 0)
            pair.sin = -pair.sin;
        step_ = {key, pair};
        return pair;
    }
    // Of the angle `degrees` as the caller turns it into `radians`.
    Pair at(double degrees, double radians) {
        const double quarter = degrees / 90;
        if (quarter >= kLowestQuarter && quarter <= kHighestQuarter &&
            quarter == std::floor(quarter))
            return quarters_[static_cast<int>(quarter) - kLowestQuarter].take(radians);
        return {std::cos(radians), std::sin(radians)};
    }

private:
    // The arcs' angles run from -360 to 720 degrees.
    static constexpr int kLowestQuarter = -4, kHighestQuarter = 8;
    struct Entry {
        // No angle has these bits (a NaN): the entry starts empty.
        uint64_t bits = ~uint64_t{0};
        Pair pair{1, 0};
        Pair take(double radians) {
            const auto key = std::bit_cast<uint64_t>(radians);
            if (key != bits) {
                pair = {std::cos(radians), std::sin(radians)};
                bits = key;
            }
            return pair;
        }
    };
    Entry step_;
    // The library's pairs of steps' sizes: at first those of zero.
    struct Base {
        double radians = 0;
        Pair pair{1, 0};
    };
    static constexpr size_t kStepBases = 4;
    std::array<Base, kStepBases> stepBases_{};
    std::array<Entry, kHighestQuarter - kLowestQuarter + 1> quarters_{};
};

class CirclePoints {
public:
    // Points of the circle about (c1, c2) of `radius`, `stepRadians` apart,
    // the first a step on from the point at (start1, start2) from the centre.
    // With `offset`, (off1, off2) is added to each point after the centre, as
    // the library's points take it; without, nothing is (not even a zero,
    // which would turn a negative zero positive).
    [[gnu::always_inline]] CirclePoints(CircleCosSinMemo& memo, double stepRadians, double c1,
                                        double c2, double radius, double start1, double start2,
                                        bool offset, double off1 = 0, double off2 = 0)
        : memo_(memo), c1_(c1), c2_(c2), radius_(radius), off1_(off1), off2_(off2),
          offset_(offset) {
        const CircleCosSinMemo::Pair step = memo.step(stepRadians);
        stepCos_ = step.cos;
        stepSin_ = step.sin;
        const double size1 = std::fabs(c1) + std::fabs(radius) + std::fabs(off1);
        const double size2 = std::fabs(c2) + std::fabs(radius) + std::fabs(off2);
        // Far below the largest double no sum overflows: the span tells alone.
        // Each span is the error bound above, widened by a unit of the value's
        // last place, as working the value out rounds too.
        if (!(size1 < 0x1p1000 && size2 < 0x1p1000))
            return;
        span1_ = std::fabs(radius) * 0x1p-40 + 0x1p-50 * size1 + 0x1p-51 * size1;
        span2_ = std::fabs(radius) * 0x1p-40 + 0x1p-50 * size2 + 0x1p-51 * size2;
        // The start's length to a few units of 2^-53 (well inside the start
        // direction's share of the bound) without the library's hypot,
        // where neither square can underflow or overflow.
        const double square = start1 * start1 + start2 * start2;
        const double length = square >= 0x1p-900 && square <= 0x1p900 ? std::sqrt(square)
                                                                      : std::hypot(start1, start2);
        if (length > 0 && std::isfinite(length)) {
            cos_ = start1 / length;
            sin_ = start2 / length;
            turns_ = 1;
        }
        turnable_ = true;
    }

    // The next point, at the angle the caller summed to `degrees` and turned
    // into `radians`.
    [[gnu::always_inline]] std::array<double, 2> next(double degrees, double radians) {
        if (turns_ > 0 && turns_ < kFreshEvery) {
            const double c = cos_ * stepCos_ - sin_ * stepSin_;
            sin_ = sin_ * stepCos_ + cos_ * stepSin_;
            cos_ = c;
            ++turns_;
            const std::array<double, 2> p = point();
            // Rounding never reverses an order: when both ends of the span
            // round to one float, so does everything between them.
            if (static_cast<float>(p[0] - span1_) == static_cast<float>(p[0] + span1_) &&
                static_cast<float>(p[1] - span2_) == static_cast<float>(p[1] + span2_))
                return p;
        }
        const CircleCosSinMemo::Pair pair = memo_.at(degrees, radians);
        cos_ = pair.cos;
        sin_ = pair.sin;
        if (turnable_)
            turns_ = 1;
        return point();
    }

private:
    static constexpr int kFreshEvery = 32;

    std::array<double, 2> point() const {
        if (offset_)
            return {c1_ + radius_ * cos_ + off1_, c2_ + radius_ * sin_ + off2_};
        return {c1_ + radius_ * cos_, c2_ + radius_ * sin_};
    }

    CircleCosSinMemo& memo_;
    double stepCos_ = 1, stepSin_ = 0;
    double c1_, c2_, radius_, off1_, off2_;
    bool offset_;
    // How far a turned point can be from the library's, as it lands in single
    // precision; none is turned where a sum could overflow.
    double span1_ = 0, span2_ = 0;
    bool turnable_ = false;
    double cos_ = 1, sin_ = 0;
    int turns_ = 0; // since the pair was last taken from the library or the start
};

} // namespace sparvel
