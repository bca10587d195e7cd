#pragma once
// A straight move of up to six axes with a trapezoidal speed profile. The path is
// measured in steps of the axis that travels furthest, so speeds and accelerations
// are that axis's steps per second (as the board's move requests give them) and
// every other axis follows in proportion.

#include <array>
#include <cstdint>

namespace sparvel::board {

using AxisVector = std::array<double, 6>;
using StepVector = std::array<int32_t, 6>;

// What the active configuration allows each axis; a value of 0 or less means no
// limit, so a configuration with a zero field never stalls the machine.
struct AxisCaps {
    AxisVector maxSpeed{};
    AxisVector maxAccel{};
};

class LinearMotion {
public:
    // speed: wanted path speed; endSpeed: speed to keep at the end when the next
    // move follows; startSpeed: speed carried in from the previous move.
    LinearMotion(const AxisVector& start, const AxisVector& target, double speed, double endSpeed,
                 const AxisCaps& caps, double startSpeed = 0, double accelLimit = 0);

    // Advances dtS seconds. speedScale multiplies the wanted speed (feed
    // override); hold brings the motion to rest where it is instead of following
    // the path to its end; keepEndSpeed says whether the next move is there to
    // take over the end speed (else the move ends at rest).
    void step(double dtS, double speedScale, bool hold, bool keepEndSpeed);
    // Motion stops dead where it is.
    void halt() { speed_ = 0; }

    AxisVector position() const;
    const AxisVector& target() const { return target_; }
    double length() const { return length_; }
    double travelled() const { return s_; }
    double speed() const { return speed_; }
    bool finished() const { return finished_; }
    bool atRest() const { return speed_ <= 0; }
    // -1, 0 or +1 per axis.
    int direction(int axis) const;

private:
    AxisVector start_;
    AxisVector target_;
    AxisVector delta_{};
    double length_ = 0;
    double speedLimit_ = 0;
    double endSpeed_ = 0;
    double accel_ = 0;
    double s_ = 0;
    double speed_ = 0;
    bool finished_ = false;
};

// One axis driven at a wanted velocity with its acceleration (homing, searches).
struct AxisRunner {
    double velocity = 0; // steps per second, signed

    // Moves towards the wanted velocity; returns the distance travelled in dtS.
    double step(double dtS, double wantedVelocity, double accel);
};

} // namespace sparvel::board
