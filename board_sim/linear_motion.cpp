/*
 * A LinearMotion fixes its path at construction: the length, each axis's share and the limits
 * derived from them. step then integrates speed and distance tick by tick, and position
 * interpolates every axis from the distance covered. AxisRunner applies the same speed ramp to a
 * single axis without a path.
 */
#include "board_sim/linear_motion.h"

#include <algorithm>
#include <cmath>

namespace sparvel::board {

namespace {
// Stands for an unlimited acceleration: a speed change within one tick.
constexpr double kUnlimitedAccel = 1e12;
} // namespace

LinearMotion::LinearMotion(const AxisVector& start, const AxisVector& target, double speed,
                           double endSpeed, const AxisCaps& caps, double startSpeed,
                           double accelLimit)
    : start_(start), target_(target) {
    for (int i = 0; i < 6; ++i) {
        delta_[i] = target[i] - start[i];
        // The path length is the largest single-axis distance, not the Euclidean one: a move of
        // (300, -800) steps has length 800.
        length_ = std::max(length_, std::abs(delta_[i]));
    }
    if (length_ <= 0) {
        finished_ = true;
        return;
    }
    speedLimit_ = std::max(speed, 0.0);
    accel_ = kUnlimitedAccel;
    for (int i = 0; i < 6; ++i) {
        double share = std::abs(delta_[i]) / length_;
        if (share <= 0)
            continue;
        if (caps.maxSpeed[i] > 0)
            speedLimit_ = std::min(speedLimit_, caps.maxSpeed[i] / share);
        if (caps.maxAccel[i] > 0)
            accel_ = std::min(accel_, caps.maxAccel[i] / share);
    }
    if (accelLimit > 0)
        accel_ = std::min(accel_, accelLimit);
    endSpeed_ = std::clamp(endSpeed, 0.0, speedLimit_);
    speed_ = std::clamp(startSpeed, 0.0, speedLimit_);
}

void LinearMotion::step(double dtS, double speedScale, bool hold, bool keepEndSpeed) {
    if (finished_ || dtS <= 0)
        return;
    double remaining = length_ - s_;
    double cap = speedLimit_ * std::max(speedScale, 0.0);
    double wanted = hold ? 0.0 : cap;
    if (!hold) {
        // The highest speed from which the end speed can still be reached after
        // travelling one more tick at that speed.
        double end = keepEndSpeed ? std::min(endSpeed_, cap) : 0.0;
        double adt = accel_ * dtS;
        // Solves v*dt + (v*v - end*end)/(2*accel) = remaining for v: one tick travelled at v plus
        // the braking distance down to end.
        double brake = -adt + std::sqrt(adt * adt + end * end + 2 * accel_ * remaining);
        wanted = std::min(wanted, std::max(brake, end));
    }
    double next = speed_ < wanted ? std::min(wanted, speed_ + accel_ * dtS)
                                  : std::max(wanted, speed_ - accel_ * dtS);
    // The braking curve sampled once a tick can leave the last fraction of a
    // step unreachable; creep over it rather than stall short of the target.
    if (!hold && wanted > 0 && next * dtS < 1e-3 && remaining > 0)
        next = std::min(wanted, std::max(next, 1.0));
    // The distance for the tick is the trapezoid of the old and new speeds.
    double ds = (speed_ + next) / 2 * dtS;
    speed_ = next;
    // An overshoot is snapped to the target. The end speed is kept only when a following move
    // takes over and no hold is on.
    if (ds >= remaining || (!hold && remaining < 1e-6)) {
        s_ = length_;
        finished_ = true;
        if (!keepEndSpeed || hold)
            speed_ = 0;
        else
            speed_ = std::min(speed_, endSpeed_);
        return;
    }
    s_ += ds;
}

AxisVector LinearMotion::position() const {
    if (finished_)
        return target_;
    AxisVector p;
    double f = length_ > 0 ? s_ / length_ : 1.0;
    for (int i = 0; i < 6; ++i)
        p[i] = start_[i] + delta_[i] * f;
    return p;
}

int LinearMotion::direction(int axis) const {
    return delta_[axis] > 0 ? 1 : (delta_[axis] < 0 ? -1 : 0);
}

double AxisRunner::step(double dtS, double wantedVelocity, double accel) {
    if (accel <= 0)
        accel = kUnlimitedAccel;
    double next = velocity < wantedVelocity ? std::min(wantedVelocity, velocity + accel * dtS)
                                            : std::max(wantedVelocity, velocity - accel * dtS);
    double distance = (velocity + next) / 2 * dtS;
    velocity = next;
    return distance;
}

} // namespace sparvel::board
