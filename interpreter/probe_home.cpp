// Probing and reference moves.

#include "interpreter/probe_home.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "platform/numbers.h"

namespace sparvel::interp {
namespace {

// The probe must travel at least this far (0.01 inch).
constexpr double MIN_PROBE_DISTANCE_INCH = 0.01;

// Probing must cover 0.01 inch in the active units; in millimetres that is 0.01 × MM_PER_INCH,
// which is 0.254 with 25.4.
double minimumProbeDistance(const TSetup_struct& s) {
    return s.length_units == CANON_UNITS_INCHES ? MIN_PROBE_DISTANCE_INCH
                                                : MIN_PROBE_DISTANCE_INCH * MM_PER_INCH;
}

void setCurrent(TSetup_struct& s, const std::array<double, 6>& p) {
    s.current_x = p[0];
    s.current_y = p[1];
    s.current_z = p[2];
    s.AA_current = p[3];
    s.BB_current = p[4];
    s.CC_current = p[5];
}

void traverse(Canon& canon, uint8_t axisFlags, const std::array<double, 6>& p) {
    canon.STRAIGHT_TRAVERSE(axisFlags, p[0], p[1], p[2], p[3], p[4], p[5]);
}

// One axis of find_relative: the offsets of axis i (0 X .. 5 C).
double relative(const TSetup_struct& s, int32_t axis, double machine) {
    // Subtracts the axis's work offset and G92 offset, and Z also loses the tool length offset.
    // Any axis above 4 is handled as C. Example: machine Z 50, origin offset 10, G92 offset 2 and
    // tool length 5 give 33.
    switch (axis) {
    case 0:
        return machine - (s.origin_offset_x + s.axis_offset_x);
    case 1:
        return machine - (s.origin_offset_y + s.axis_offset_y);
    case 2:
        return machine - (s.origin_offset_z + s.axis_offset_z) - s.tool_length_offset;
    case 3:
        return machine - (s.AA_origin_offset + s.AA_axis_offset);
    case 4:
        return machine - (s.BB_origin_offset + s.BB_axis_offset);
    default:
        return machine - (s.CC_origin_offset + s.CC_axis_offset);
    }
}

// Clamps the configured axis count to 0 .. 6, so -1 gives 0 and 9 gives 6; loops bounded by it
// stay within the six slots.
int32_t axisCountOf(const HomingSettings& h) {
    return h.axisCount < 0 ? 0 : h.axisCount > 6 ? 6 : h.axisCount;
}

} // namespace

std::optional<int32_t> homingSpeed(const HomingAxis& a) {
    // The speed is HomeVelocity1 / 100 times MaxVelocity / 60 times resolution. For 50, 1200 and
    // 400 that is 0.5 × 20 × 400 = 4000.
    const auto speed =
        tryRoundSingle(a.HomeVelocity1 / 100.0 * (a.MaxVelocity / 60.0) * a.resolution);
    // A speed under 1 is reported as absent, the same as one tryRoundSingle gave no value for.
    if (!speed || *speed < 1)
        return std::nullopt;
    return speed;
}

void find_relative(double x1, double y1, double z1, double AA_1, double BB_1, double CC_1,
                   double& x2, double& y2, double& z2, double& AA_2, double& BB_2, double& CC_2,
                   const TSetup_struct& s) {
    x2 = relative(s, 0, x1);
    y2 = relative(s, 1, y1);
    z2 = relative(s, 2, z1);
    AA_2 = relative(s, 3, AA_1);
    BB_2 = relative(s, 4, BB_1);
    CC_2 = relative(s, 5, CC_1);
}

int32_t convert_probe(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_probe";
    int32_t res = 0;
    // The checks run in order and the first one that holds returns its error, so a block with no
    // X, Y or Z word is reported before any feed mode, compensation or feed rate problem.
    if (CHK(s, b.x_flag != ONN && b.y_flag != ONN && b.z_flag != ONN,
            NCE_X_Y_AND_Z_WORDS_ALL_MISSING_WITH_G38_2, res, name) ||
        CHK(s, s.feed_mode == INVERSE_TIME, NCE_CANNOT_PROBE_IN_INVERSE_TIME_FEED_MODE, res,
            name) ||
        CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_PROBE_WITH_CUTTER_RADIUS_COMP_ON, res, name) ||
        CHK(s, s.feed_rate == 0.0, NCE_CANNOT_PROBE_WITH_ZERO_FEED_RATE, res, name))
        return res;
    double x, y, z, a, bb, c;
    // Only X, Y and Z may differ from the current position, because rotary motion during a probe
    // is refused next.
    find_ends(b, s, x, y, z, a, bb, c);
    if (CHK(s, a != s.AA_current || bb != s.BB_current || c != s.CC_current,
            NCE_CANNOT_MOVE_ROTARY_AXES_DURING_PROBING, res, name))
        return res;
    const double distance =
        std::sqrt((x - s.current_x) * (x - s.current_x) + (y - s.current_y) * (y - s.current_y) +
                  (z - s.current_z) * (z - s.current_z));
    // A move of length 0 (or one that cannot be measured) has no probing
    // direction: the layer could not aim past its target.
    if (CHK(s, !(distance >= minimumProbeDistance(s)), NCE_START_POINT_TOO_CLOSE_TO_PROBE_POINT,
            res, name))
        return res;
    // Pending before the probe is handed on: the run side may take it and end
    // it before this call returns, and an end that came first must not be
    // overwritten, or the run waits for ever on a probe that is over.
    s.probe_flag = ONN;
    canon.TURN_PROBE_ON();
    canon.STRAIGHT_PROBE(x, y, z, a, bb, c);
    canon.TURN_PROBE_OFF();
    s.motion_mode = G_38_2;
    return RS274NGC_OK;
}

int32_t convert_home(int32_t move, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_home";
    int32_t res = 0;
    if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_USE_G28_OR_G30_WITH_CUTTER_RADIUS_COMP, res,
            name))
        return res;
    std::array<double, 6> end{};
    find_ends(b, s, end[0], end[1], end[2], end[3], end[4], end[5]);

    // G28 first goes to the block's end point as an intermediate point. It then goes to the home
    // stored in parameters 5161 .. 5166, which are converted with find_relative before the move.
    if (move == G_28) {
        traverse(canon, 0, end);
        const auto& p = s.parameters;
        std::array<double, 6> home{};
        find_relative(p[5161], p[5162], p[5163], p[5164], p[5165], p[5166], home[0], home[1],
                      home[2], home[3], home[4], home[5], s);
        traverse(canon, 0, home);
        // The current position becomes the converted home, not the intermediate point.
        setCurrent(s, home);
        return RS274NGC_OK;
    }
    uint8_t mask = 0;
    // Only axes given a word in the block get a bit. A G30 without axis words leaves mask 0, which
    // homes every axis by its sequence.
    if (move == G_30) {
        const std::array<bool, 6> words{b.x_flag == ONN, b.y_flag == ONN, b.z_flag == ONN,
                                        b.a_flag == ONN, b.b_flag == ONN, b.c_flag == ONN};
        for (int32_t i = 0; i < 6; ++i)
            if (words[static_cast<size_t>(i)])
                mask |= axisBit(i);
    } else if (move >= G_30_1 && move <= G_30_5) {
        // The axis index is how far move lies past G_30_1. Only that axis is homed, and its end
        // entry is replaced by the board's external home for it, converted to program coordinates.
        const int32_t axis = move - G_30_1;
        std::array<double, 6> home{};
        canon.GET_EXTERNAL_HOME_POSITIONS(home[0], home[1], home[2], home[3], home[4], home[5]);
        end[static_cast<size_t>(axis)] = relative(s, axis, home[static_cast<size_t>(axis)]);
        mask = axisBit(axis);
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_G28_OR_G30, name);
    }
    if (CHP(s, rs274ngc_home_axis(end, mask, s, canon), res, name))
        return res;
    setCurrent(s, end);
    return RS274NGC_OK;
}

int32_t rs274ngc_home_axis(std::array<double, 6>& end, uint8_t mask, TSetup_struct& s,
                           Canon& canon) {
    static constexpr std::string_view name = "rs274ngc_home_axis";
    int32_t res = 0;
    const HomingSettings h = canon.homingSettings();
    const int32_t n = axisCountOf(h);

    // With a mask, the masked axes below the axis count home together in one command; a mask bit
    // at or above the count adds nothing.
    if (mask != 0) {
        uint8_t axes = 0;
        uint8_t directions = 0;
        std::optional<int32_t> speed;
        for (int32_t i = 0; i < n; ++i) {
            if ((mask & axisBit(i)) == 0)
                continue;
            const HomingAxis& a = h.axes[static_cast<size_t>(i)];
            axes |= axisBit(i);
            if (!a.ReverseHome)
                directions |= axisBit(i);
            // The group moves at its slowest valid speed: axes at 4000 and 2500 give 2500. An axis
            // with no speed is left out rather than forcing zero.
            if (const auto v = homingSpeed(a); v && (!speed || *v < *speed))
                speed = v;
        }
        // A search at speed 0 would never reach the switch.
        if (CHK(s, !speed, NCE_ZERO_HOMING_SPEED, res, name))
            return res;
        // After the search the axes traverse to end, which this branch leaves as the caller passed
        // it.
        canon.CANON_HOME_AXIS(axes, directions, *speed, h.HmVelDiv);
        traverse(canon, 0, end);
        return RS274NGC_OK;
    }

    // Without a mask, each axis is filed into the slot named by its HomeSequence. Axes that share
    // a sequence home together, and an axis without a speed is stored with 0.
    SearchHomeSlots slots{};
    for (int32_t i = 0; i < n; ++i) {
        const HomingAxis& a = h.axes[static_cast<size_t>(i)];
        // A sequence outside the slots is never homed, as one beyond the axes.
        if (a.HomeSequence < 0 || a.HomeSequence >= static_cast<int32_t>(slots.size()))
            continue;
        HomeSequenceSlot& slot = slots[static_cast<size_t>(a.HomeSequence)];
        const auto k = static_cast<size_t>(slot.count++);
        slot.Axis[k] = i;
        slot.speed[k] = homingSpeed(a).value_or(0);
        slot.divider[k] = h.HmVelDiv;
        slot.direction[k] = a.ReverseHome ? 0 : 1;
    }
    // Every group must be able to move before the first one starts.
    for (int32_t seq = 0; seq < n; ++seq) {
        const HomeSequenceSlot& slot = slots[static_cast<size_t>(seq)];
        // An empty slot passes. A filled slot passes when at least one of its axes has a positive
        // speed, which do_multiple_home then uses for the whole group.
        bool anySpeed = slot.count == 0;
        for (int32_t k = 0; k < slot.count; ++k)
            anySpeed = anySpeed || slot.speed[static_cast<size_t>(k)] > 0;
        if (CHK(s, !anySpeed, NCE_ZERO_HOMING_SPEED, res, name))
            return res;
    }
    // Slots run from sequence 0 upward, and a failing group keeps the later ones from being sent.
    for (int32_t seq = 0; seq < n; ++seq) {
        const HomeSequenceSlot& slot = slots[static_cast<size_t>(seq)];
        if (slot.count > 0 && CHP(s, rs274ngc_do_multiple_home(end, slot, h, s, canon), res, name))
            return res;
    }
    return RS274NGC_OK;
}

int32_t rs274ngc_do_multiple_home(std::array<double, 6>& end, const HomeSequenceSlot& slot,
                                  const HomingSettings& h, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "rs274ngc_do_multiple_home";
    int32_t res = 0;
    uint8_t axes = 0;
    uint8_t directions = 0;
    int32_t speed = 0;
    // Zero-speed axes still join the group and its direction bits. The command speed is the
    // slowest positive one, so 0, 3000 and 1800 give 1800.
    for (int32_t k = 0; k < slot.count; ++k) {
        const auto kk = static_cast<size_t>(k);
        const int32_t axis = slot.Axis[kk];
        axes |= axisBit(axis);
        if (slot.direction[kk] == 1)
            directions |= axisBit(axis);
        const int32_t v = slot.speed[kk];
        if (v > 0 && (speed == 0 || v < speed))
            speed = v;
    }
    if (CHK(s, speed == 0, NCE_ZERO_HOMING_SPEED, res, name))
        return res;
    canon.CANON_HOME_AXIS(axes, directions, speed, h.HmVelDiv);
    // The end entry of each homed axis becomes its configured HomePosition converted to program
    // coordinates, so the caller's current position lands there.
    for (int32_t k = 0; k < slot.count; ++k) {
        const int32_t axis = slot.Axis[static_cast<size_t>(k)];
        end[static_cast<size_t>(axis)] =
            relative(s, axis, h.axes[static_cast<size_t>(axis)].HomePosition);
    }
    traverse(canon, static_cast<uint8_t>(axes ^ 31), end);
    return RS274NGC_OK;
}

} // namespace sparvel::interp
