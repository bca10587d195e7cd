// Canned cycles: each block with axis words repeats the active cycle at the new
// position. The cycle is described once in plane terms and placed on the
// machine axes by CyclePlane, so the three planes share every line of it.

#include "interpreter/canned_cycles.h"

#include <array>
#include <string_view>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// The words of a block and the positions of the setup, in plane terms.
struct PlaneWords {
    // Flags and values for the first and second plane axes and for the hole axis; a value means
    // something only where its flag is set.
    bool aaFlag, bbFlag, ccFlag;
    double aa, bb, cc;
};

// Picks x, y or z by the axis index 0, 1 or 2 that the plane gives each role; in the XZ plane aa
// is Z, bb is X and cc is Y.
PlaneWords planeWords(const CyclePlane& p, const TBlock_struct& b) {
    const std::array<bool, 3> flags{b.x_flag == ONN, b.y_flag == ONN, b.z_flag == ONN};
    const std::array<double, 3> values{b.x_number, b.y_number, b.z_number};
    const auto i = [](int32_t axis) { return static_cast<size_t>(axis); };
    return {flags[i(p.aa)],  flags[i(p.bb)],  flags[i(p.cc)],
            values[i(p.aa)], values[i(p.bb)], values[i(p.cc)]};
}

// Index 0 is X, 1 is Y, and any other value is Z.
double& currentOf(TSetup_struct& s, int32_t axis) {
    return axis == 0 ? s.current_x : axis == 1 ? s.current_y : s.current_z;
}

// Everything one hole needs; positions are in plane terms.
struct Hole {
    CyclePlane plane;
    double x, y;  // hole position (aa, bb)
    double clear; // retract height on the hole axis
    double r;     // R plane
    // Hole-axis height the cycle cuts down to.
    double bottom;
    // Remembered dwell, peck and G87 offsets; k is the hole-axis height G87 cuts up to.
    double p, q, i, j, k;
    // Back-off above each G83 peck, in the program's length units.
    double rapidDelta;
    int32_t spindle;       // direction of the setup when the cycle starts
    int32_t speedFeedMode; // of the setup when the cycle starts
};

// Restarts in the direction noted at cycle start; any value other than clockwise restarts
// counterclockwise.
void restartSpindle(const Hole& h, Canon& canon) {
    if (h.spindle == CANON_CLOCKWISE)
        canon.START_SPINDLE_CLOCKWISE();
    else
        canon.START_SPINDLE_COUNTERCLOCKWISE();
}

// Drilling: feed to the bottom, then rapid to the clear height.
void convert_cycle_g81(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
}

// As G81, with a dwell of P at the bottom.
void convert_cycle_g82(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.DWELL(h.p);
    cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
}

// Peck drilling: each peck feeds q deeper, rapids out to clear and rapids back to rapidDelta past
// the peck just cut, and the last feed reaches the bottom exactly. Example: r 2, q 1 and bottom
// -3.5 peck to 1, 0, -1, -2 and -3, then feed to -3.5. When r - q is already at or below the
// bottom there is a single feed.
void convert_cycle_g83(const Hole& h, const TSetup_struct& s, Canon& canon) {
    for (double depth = h.r - h.q; depth > h.bottom; depth -= h.q) {
        cycle_feed(h.plane, h.x, h.y, depth, s, canon);
        cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
        cycle_traverse(h.plane, h.x, h.y, depth + h.rapidDelta, s, canon);
    }
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
}

// Tapping: the feed runs synchronised with the spindle, and at the bottom the spindle reverses so
// the tap backs out under feed. Synchronisation is dropped only if it was off at cycle start, and
// the spindle ends turning clockwise, the direction cycleWords requires for G84.
void convert_cycle_g84(const Hole& h, const TSetup_struct& s, Canon& canon) {
    canon.START_SPEED_FEED_SYNCH();
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.STOP_SPINDLE_TURNING();
    canon.START_SPINDLE_COUNTERCLOCKWISE();
    cycle_feed(h.plane, h.x, h.y, h.clear, s, canon);
    if (h.speedFeedMode != CANON_SYNCHED)
        canon.STOP_SPEED_FEED_SYNCH();
    canon.STOP_SPINDLE_TURNING();
    canon.START_SPINDLE_CLOCKWISE();
}

// Boring: feed in and feed out.
void convert_cycle_g85(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    cycle_feed(h.plane, h.x, h.y, h.clear, s, canon);
}

// Dwells, stops the spindle, rapids out and restarts the spindle in its noted direction.
void convert_cycle_g86(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.DWELL(h.p);
    canon.STOP_SPINDLE_TURNING();
    cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
    restartSpindle(h, canon);
}

// Back boring: in beside the hole with the spindle oriented, back onto the
// hole axis at the bottom, cut up to the middle, and out the same way.
void convert_cycle_g87(const Hole& h, const TSetup_struct& s, Canon& canon) {
    const double offX = h.x + h.i;
    const double offY = h.y + h.j;
    cycle_traverse(h.plane, offX, offY, h.r, s, canon);
    canon.STOP_SPINDLE_TURNING();
    canon.ORIENT_SPINDLE(0.0, h.spindle);
    cycle_traverse(h.plane, offX, offY, h.bottom, s, canon);
    cycle_traverse(h.plane, h.x, h.y, h.bottom, s, canon);
    restartSpindle(h, canon);
    // Cuts up from the bottom to height k and back down, then leaves the way it came.
    cycle_feed(h.plane, h.x, h.y, h.k, s, canon);
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.STOP_SPINDLE_TURNING();
    canon.ORIENT_SPINDLE(0.0, h.spindle);
    cycle_traverse(h.plane, offX, offY, h.bottom, s, canon);
    cycle_traverse(h.plane, offX, offY, h.clear, s, canon);
    cycle_traverse(h.plane, h.x, h.y, h.clear, s, canon);
    restartSpindle(h, canon);
}

// Dwells, stops the spindle and stops the program at the bottom; no retract move is issued by this
// function.
void convert_cycle_g88(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.DWELL(h.p);
    canon.STOP_SPINDLE_TURNING();
    canon.PROGRAM_STOP();
    restartSpindle(h, canon);
}

// As G85, with a dwell of P at the bottom.
void convert_cycle_g89(const Hole& h, const TSetup_struct& s, Canon& canon) {
    cycle_feed(h.plane, h.x, h.y, h.bottom, s, canon);
    canon.DWELL(h.p);
    cycle_feed(h.plane, h.x, h.y, h.clear, s, canon);
}

using HoleCycle = void (*)(const Hole&, const TSetup_struct&, Canon&);

// Null for a code outside G81 to G89, which convert_cycle_plane reports as an internal error.
HoleCycle holeCycle(int32_t motion) {
    switch (motion) {
    case G_81:
        return convert_cycle_g81;
    case G_82:
        return convert_cycle_g82;
    case G_83:
        return convert_cycle_g83;
    case G_84:
        return convert_cycle_g84;
    case G_85:
        return convert_cycle_g85;
    case G_86:
        return convert_cycle_g86;
    case G_87:
        return convert_cycle_g87;
    case G_88:
        return convert_cycle_g88;
    case G_89:
        return convert_cycle_g89;
    default:
        return nullptr;
    }
}

// Errors of a plane: the hole-axis word missing at the first use, R below the bottom.
struct PlaneErrors {
    int32_t missingBottom;
    int32_t rBelowBottom;
};

// Any plane other than YZ or XZ gets the XY errors.
PlaneErrors planeErrors(int32_t plane) {
    if (plane == CANON_PLANE_YZ)
        return {NCE_X_VALUE_UNSPECIFIED_IN_YZ_PLANE_CANNED_CYCLE,
                NCE_R_LESS_THAN_X_IN_CYCLE_IN_YZ_PLANE};
    if (plane == CANON_PLANE_XZ)
        return {NCE_Y_VALUE_UNSPECIFIED_IN_XZ_PLANE_CANNED_CYCLE,
                NCE_R_LESS_THAN_Y_IN_CYCLE_IN_XZ_PLANE};
    return {NCE_Z_VALUE_UNSPECIFIED_IN_XY_PLANE_CANNED_CYCLE,
            NCE_R_LESS_THAN_Z_IN_CYCLE_IN_XY_PLANE};
}

// The dwell, peck and G87 words of the cycle: from the block when given,
// required when the cycle is newly started, else the remembered values; the
// values used are remembered. The spindle checks come here too, so that a
// refused cycle has issued no motion.
int32_t cycleWords(int32_t motion, bool newCycle, const TBlock_struct& b, TSetup_struct& s,
                   std::string_view name) {
    int32_t res = 0;
    // A P or Q of -1.0 marks the word as absent, as an I, J or K flag other than ONN does.
    const bool hasP = b.p_number != -1.0;
    switch (motion) {
    case G_82:
    case G_86:
    case G_88:
    case G_89: {
        const int32_t missing = motion == G_82   ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G82
                                : motion == G_86 ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G86
                                : motion == G_88 ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G88
                                                 : NCE_DWELL_TIME_P_WORD_MISSING_WITH_G89;
        // A new cycle must bring its P; a repeated one may give a new P, which is then remembered.
        if (CHK(s, newCycle && !hasP, missing, res, name))
            return res;
        if (hasP)
            s.cycle_p = b.p_number;
        break;
    }
    case G_83:
        if (CHK(s, newCycle && b.q_number == -1.0, NCE_Q_WORD_MISSING_WITH_G83, res, name))
            return res;
        if (b.q_number != -1.0)
            s.cycle_q = b.q_number;
        // A peck of 0 would never reach the bottom.
        if (CHK(s, !(s.cycle_q > 0), NCE_NEGATIVE_OR_ZERO_Q_VALUE_USED, res, name))
            return res;
        break;
    case G_87:
        // G87 needs all three of I, J and K when it starts; later blocks may change any one of
        // them.
        if (newCycle) {
            if (CHK(s, b.i_flag != ONN, NCE_I_WORD_MISSING_WITH_G87, res, name) ||
                CHK(s, b.j_flag != ONN, NCE_J_WORD_MISSING_WITH_G87, res, name) ||
                CHK(s, b.k_flag != ONN, NCE_K_WORD_MISSING_WITH_G87, res, name))
                return res;
        }
        if (b.i_flag == ONN)
            s.cycle_i = b.i_number;
        if (b.j_flag == ONN)
            s.cycle_j = b.j_number;
        if (b.k_flag == ONN)
            s.cycle_k = b.k_number;
        break;
    default:
        break;
    }
    const int32_t spindle = s.spindle_turning;
    // G84 needs the spindle turning clockwise; G86, G87 and G88 need it turning either way.
    if (CHK(s, motion == G_84 && spindle != CANON_CLOCKWISE,
            NCE_SPINDLE_NOT_TURNING_CLOCKWISE_IN_G84, res, name))
        return res;
    const bool turning = spindle == CANON_CLOCKWISE || spindle == CANON_COUNTERCLOCKWISE;
    if (CHK(s, motion == G_86 && !turning, NCE_SPINDLE_NOT_TURNING_IN_G86, res, name) ||
        CHK(s, motion == G_87 && !turning, NCE_SPINDLE_NOT_TURNING_IN_G87, res, name) ||
        CHK(s, motion == G_88 && !turning, NCE_SPINDLE_NOT_TURNING_IN_G88, res, name))
        return res;
    return RS274NGC_OK;
}

// Checks the block, works out R, the bottom and the hole positions in plane terms, then runs the
// cycle repeats times. A cycle is new when motion differs from the setup's mode, which
// convert_cycle updates only after success. The current position and cycle_cc are written only
// after every check has passed.
int32_t convert_cycle_plane(const CyclePlane& plane, int32_t motion, TBlock_struct& b,
                            TSetup_struct& s, Canon& canon, double r_word, int32_t repeats,
                            std::string_view name) {
    int32_t res = 0;
    const HoleCycle cycle = holeCycle(motion);
    if (CHK(s, cycle == nullptr, NCE_BUG_UNKNOWN_MOTION_CODE, res, name))
        return res;
    const PlaneErrors errors = planeErrors(plane.plane);
    const PlaneWords w = planeWords(plane, b);
    const bool newCycle = motion != s.motion_mode;
    if (CHK(s, newCycle && !w.ccFlag, errors.missingBottom, res, name))
        return res;
    // Without the hole-axis word, a running cycle keeps its remembered value.
    const double cc = w.ccFlag ? w.cc : s.cycle_cc;
    double& current_aa = currentOf(s, plane.aa);
    double& current_bb = currentOf(s, plane.bb);
    double& current_cc = currentOf(s, plane.cc);
    double old_cc = current_cc;

    double aa_increment = 0, bb_increment = 0, r = 0, bottom = 0, aa = 0, bb = 0;
    // Absolute: R and the hole-axis word are heights, and a missing plane word keeps the current
    // position.
    if (s.distance_mode == MODE_ABSOLUTE) {
        r = r_word;
        bottom = cc;
        aa = w.aaFlag ? w.aa : current_aa;
        bb = w.bbFlag ? w.bb : current_bb;
    } else if (s.distance_mode == MODE_INCREMENTAL) {
        aa_increment = w.aaFlag ? w.aa : 0.0;
        bb_increment = w.bbFlag ? w.bb : 0.0;
        r = r_word + old_cc;
        bottom = r + cc;
        aa = current_aa;
        bb = current_bb;
    } else {
        return ERM(s, NCE_BUG_DISTANCE_MODE_NOT_G90_OR_G91, name);
    }
    // Example: absolute R-1 with Z0 puts R below the bottom and is refused.
    if (CHK(s, r < bottom, errors.rBelowBottom, res, name))
        return res;
    // The word and spindle checks come before any move, so a refused cycle has issued none.
    if (CHP(s, cycleWords(motion, newCycle, b, s, name), res, name))
        return res;

    Hole hole{plane,
              0,
              0,
              0,
              r,
              bottom,
              s.cycle_p,
              s.cycle_q,
              s.cycle_i,
              s.cycle_j,
              s.cycle_k,
              0,
              s.spindle_turning,
              s.speed_feed_mode};
    // In incremental mode K counts from the bottom; in absolute mode it is a height.
    if (motion == G_87 && s.distance_mode == MODE_INCREMENTAL)
        hole.k = bottom + s.cycle_k;
    // rapidDelta is kept in inches and scaled by MM_PER_INCH when the program works in
    // millimetres.
    hole.rapidDelta =
        s.length_units == CANON_UNITS_INCHES ? G83_RAPID_DELTA : G83_RAPID_DELTA * MM_PER_INCH;

    // A tool below the R plane first rises to R where it stands, and R becomes the starting
    // height.
    if (old_cc < r) {
        cycle_traverse(plane, current_aa, current_bb, r, s, canon);
        old_cc = r;
    }
    // G99 returns to R between holes; G98 returns to the starting height, which is at least R.
    const double clear = s.retract_mode == R_PLANE ? r : old_cc;
    hole.clear = clear;

    // The cycle runs on the exact path, whatever the program chose.
    const int32_t savedMode = canon.GET_EXTERNAL_MOTION_CONTROL_MODE();
    if (savedMode != CANON_EXACT_PATH)
        canon.SET_MOTION_CONTROL_MODE(CANON_EXACT_PATH);
    // Each repeat moves across at the last clear height, drops to R if that differs, and runs the
    // hole. From the second hole on, that height is clear.
    for (int32_t n = 0; n < repeats; ++n) {
        aa += aa_increment;
        bb += bb_increment;
        cycle_traverse(plane, aa, bb, old_cc, s, canon);
        if (old_cc != r)
            cycle_traverse(plane, aa, bb, r, s, canon);
        hole.x = aa;
        hole.y = bb;
        cycle(hole, s, canon);
        old_cc = clear;
    }
    // The program's motion control mode is put back only if it was changed.
    if (savedMode != CANON_EXACT_PATH)
        canon.SET_MOTION_CONTROL_MODE(savedMode);

    // The setup ends over the last hole at the clear height, and cycle_cc keeps the word, not the
    // computed bottom, for the next block.
    current_aa = aa;
    current_bb = bb;
    current_cc = clear;
    s.cycle_cc = cc;
    return RS274NGC_OK;
}

// Writes each plane role into its machine-axis slot.
void placeOnAxes(const CyclePlane& p, double end1, double end2, double end3,
                 std::array<double, 3>& xyz) {
    xyz[static_cast<size_t>(p.aa)] = end1;
    xyz[static_cast<size_t>(p.bb)] = end2;
    xyz[static_cast<size_t>(p.cc)] = end3;
}

} // namespace

// Example: XZ gives aa Z, bb X and cc Y, so the hole axis is Y. Any plane other than YZ or XZ is
// treated as XY.
CyclePlane CyclePlane::of(int32_t plane) {
    if (plane == CANON_PLANE_YZ)
        return {CANON_PLANE_YZ, 1, 2, 0};
    if (plane == CANON_PLANE_XZ)
        return {CANON_PLANE_XZ, 2, 0, 1};
    return {CANON_PLANE_XY, 0, 1, 2};
}

// Rapid to the placed point with A, B and C held at their current values.
void cycle_traverse(const CyclePlane& plane, double end1, double end2, double end3,
                    const TSetup_struct& s, Canon& canon) {
    std::array<double, 3> xyz{};
    placeOnAxes(plane, end1, end2, end3, xyz);
    canon.STRAIGHT_TRAVERSE(0, xyz[0], xyz[1], xyz[2], s.AA_current, s.BB_current, s.CC_current);
}

// As cycle_traverse, but at feed rate.
void cycle_feed(const CyclePlane& plane, double end1, double end2, double end3,
                const TSetup_struct& s, Canon& canon) {
    std::array<double, 3> xyz{};
    placeOnAxes(plane, end1, end2, end3, xyz);
    canon.STRAIGHT_FEED(xyz[0], xyz[1], xyz[2], s.AA_current, s.BB_current, s.CC_current);
}

// The name given is the one the checks inside report with.
int32_t convert_cycle_xy(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon, double r,
                         int32_t repeats) {
    return convert_cycle_plane(CyclePlane::of(CANON_PLANE_XY), motion, b, s, canon, r, repeats,
                               "convert_cycle_xy");
}

int32_t convert_cycle_yz(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon, double r,
                         int32_t repeats) {
    return convert_cycle_plane(CyclePlane::of(CANON_PLANE_YZ), motion, b, s, canon, r, repeats,
                               "convert_cycle_yz");
}

// The XZ plane's entry, named zx.
int32_t convert_cycle_zx(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon, double r,
                         int32_t repeats) {
    return convert_cycle_plane(CyclePlane::of(CANON_PLANE_XZ), motion, b, s, canon, r, repeats,
                               "convert_cycle_zx");
}

// G98 sets the retract to the starting height and G99 to the R plane; any other code is an
// internal error.
int32_t convert_retract_mode(int32_t g_code, TSetup_struct& s) {
    static constexpr std::string_view name = "convert_retract_mode";
    if (g_code == G_98)
        s.retract_mode = OLD_Z;
    else if (g_code == G_99)
        s.retract_mode = R_PLANE;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G98_OR_G99, name);
    return RS274NGC_OK;
}

int32_t convert_cycle(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_cycle";
    int32_t res = 0;
    double r = b.r_number;
    // Without an R word, only a continued cycle may use the remembered R.
    if (b.r_flag != ONN) {
        if (CHK(s, motion != s.motion_mode, NCE_R_CLEARANCE_PLANE_UNSPECIFIED_IN_CYCLE, res, name))
            return res;
        r = s.cycle_r;
    }
    if (CHK(s, s.feed_rate == 0.0, NCE_CANNOT_DO_CYCLE_WITH_ZERO_FEED_RATE, res, name))
        return res;
    // L0 is refused, and an absent L (-1) means one hole.
    if (CHK(s, b.l_number == 0, NCE_CANNOT_DO_ZERO_REPEATS_OF_CYCLE, res, name))
        return res;
    const int32_t repeats = b.l_number == -1 ? 1 : b.l_number;
    // An unknown plane is an internal error, raised before any move.
    if (s.plane == CANON_PLANE_XY)
        res = convert_cycle_xy(motion, b, s, canon, r, repeats);
    else if (s.plane == CANON_PLANE_YZ)
        res = convert_cycle_yz(motion, b, s, canon, r, repeats);
    else if (s.plane == CANON_PLANE_XZ)
        res = convert_cycle_zx(motion, b, s, canon, r, repeats);
    else
        return ERM(s, NCE_BUG_PLANE_NOT_XY_YZ_OR_XZ, name);
    if (CHP(s, res, res, name))
        return res;
    // L, R and the motion mode are remembered only when the cycle ran through, so a refused block
    // leaves the next one judged as before.
    s.cycle_l = repeats;
    s.cycle_r = r;
    s.motion_mode = motion;
    return RS274NGC_OK;
}

} // namespace sparvel::interp
