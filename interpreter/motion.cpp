// Straight and arc moves: end points in program coordinates, arc centres from
// the radius or the centre offsets, and the feed of inverse-time moves.

#include <algorithm>
#include <cmath>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// find_ends' body, kept inline so that a move, the commonest line,
// takes its end point without a call.
[[gnu::always_inline]] inline void endsOf(const TBlock_struct& b, const TSetup_struct& s,
                                          double& px, double& py, double& pz, double& AA_p,
                                          double& BB_p, double& CC_p) {
    // With cutter compensation on and the programmed point known, a missing X or Y comes from the
    // programmed point, and incremental X or Y words are added to it, not to the current point; Z
    // and the rotary axes always start from their current values.
    const bool compKnown = s.cutter_comp_side != 0 && s.program_x != UNKNOWN;
    const double baseX = compKnown ? s.program_x : s.current_x;
    const double baseY = compKnown ? s.program_y : s.current_y;
    // G53 words are machine coordinates in either distance mode: each given word is moved into
    // program coordinates by taking off the origin and axis offsets, and for Z also the tool
    // length offset, so X10 with offsets 2 and 1 gives 7; a missing word keeps the current value,
    // never the programmed point.
    if (b.g_modes[0] == G_53) {
        px = b.x_flag == ONN ? b.x_number - (s.origin_offset_x + s.axis_offset_x) : s.current_x;
        py = b.y_flag == ONN ? b.y_number - (s.origin_offset_y + s.axis_offset_y) : s.current_y;
        pz = b.z_flag == ONN
                 ? b.z_number - (s.origin_offset_z + s.axis_offset_z) - s.tool_length_offset
                 : s.current_z;
        AA_p =
            b.a_flag == ONN ? b.a_number - (s.AA_origin_offset + s.AA_axis_offset) : s.AA_current;
        BB_p =
            b.b_flag == ONN ? b.b_number - (s.BB_origin_offset + s.BB_axis_offset) : s.BB_current;
        CC_p =
            b.c_flag == ONN ? b.c_number - (s.CC_origin_offset + s.CC_axis_offset) : s.CC_current;
    } else if (s.distance_mode == MODE_ABSOLUTE) {
        px = b.x_flag == ONN ? b.x_number : baseX;
        py = b.y_flag == ONN ? b.y_number : baseY;
        pz = b.z_flag == ONN ? b.z_number : s.current_z;
        AA_p = b.a_flag == ONN ? b.a_number : s.AA_current;
        BB_p = b.b_flag == ONN ? b.b_number : s.BB_current;
        CC_p = b.c_flag == ONN ? b.c_number : s.CC_current;
    } else {
        // Incremental mode: a given word is added to the base and a missing one adds 0, so a base
        // X of 5 and X2 give 7.
        px = baseX + (b.x_flag == ONN ? b.x_number : 0.0);
        py = baseY + (b.y_flag == ONN ? b.y_number : 0.0);
        pz = s.current_z + (b.z_flag == ONN ? b.z_number : 0.0);
        AA_p = s.AA_current + (b.a_flag == ONN ? b.a_number : 0.0);
        BB_p = s.BB_current + (b.b_flag == ONN ? b.b_number : 0.0);
        CC_p = s.CC_current + (b.c_flag == ONN ? b.c_number : 0.0);
    }
}

} // namespace

void find_ends(const TBlock_struct& b, const TSetup_struct& s, double& px, double& py, double& pz,
               double& AA_p, double& BB_p, double& CC_p) {
    endsOf(b, s, px, py, pz, AA_p, BB_p, CC_p);
}

int32_t convert_straight(int32_t move, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_straight";
    int32_t res = 0;
    // Only G1 needs a feed: in units per minute a zero rate is refused, and in inverse time the
    // block must carry its own F, with an f_number of -1 taken as absent; G0 passes unchecked.
    if (move == G_1) {
        if (s.feed_mode == UNITS_PER_MINUTE) {
            if (CHK(s, s.feed_rate == 0.0, NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE, res, name))
                return res;
        } else if (s.feed_mode == INVERSE_TIME) {
            if (CHK(s, b.f_number == -1.0, NCE_F_WORD_MISSING_WITH_INVERSE_TIME_G1_MOVE, res, name))
                return res;
        }
    }
    // The motion mode is stored before the remaining checks, so it stays set even when the move is
    // refused below.
    s.motion_mode = move;
    double x, y, z, a, bb, c;
    endsOf(b, s, x, y, z, a, bb, c);
    // Under compensation the whole move, position update included, goes to convert_straight_comp,
    // and nothing below runs; G53 cannot be combined with it.
    if (cutterCompensationActive(s)) {
        if (CHK(s, b.g_modes[0] == G_53, NCE_CANNOT_USE_G53_WITH_CUTTER_RADIUS_COMP, res, name))
            return res;
        if (CHP(s, convert_straight_comp(move, b, s, canon, x, y, z, a, bb, c), res, name))
            return res;
        return RS274NGC_OK;
    }
    if (move != G_0 && move != G_1)
        return ERM(s, NCE_BUG_CODE_NOT_G0_OR_G1, name);
    // The inverse-time feed is worked out from the start point, before the
    // position moves on; the layer never reads the core's position, so the
    // end is stored first and the move's values go straight to the call.
    if (move == G_1 && s.feed_mode == INVERSE_TIME)
        inverse_time_rate_straight(x, y, z, a, bb, c, b, s, canon);
    s.current_x = x;
    s.current_y = y;
    s.current_z = z;
    s.AA_current = a;
    s.BB_current = bb;
    s.CC_current = c;
    if (move == G_0)
        canon.STRAIGHT_TRAVERSE(0, x, y, z, a, bb, c);
    else
        canon.STRAIGHT_FEED(x, y, z, a, bb, c);
    return RS274NGC_OK;
}

int32_t convert_arc(int32_t move, TBlock_struct& b, TSetup_struct& s, Canon& canon,
                    double tolerance) {
    static constexpr std::string_view name = "convert_arc";
    int32_t res = 0;
    // An arc is in centre form when any of I, J or K is given; it must use that form or R, never
    // neither and never both.
    const bool ijk = b.i_flag == ONN || b.j_flag == ONN || b.k_flag == ONN;
    if (CHK(s, b.r_flag != ONN && !ijk, NCE_R_I_J_K_WORDS_ALL_MISSING_FOR_ARC, res, name))
        return res;
    if (CHK(s, b.r_flag == ONN && ijk, NCE_MIXED_RADIUS_IJK_FORMAT_FOR_ARC, res, name))
        return res;
    if (s.feed_mode == UNITS_PER_MINUTE) {
        if (CHK(s, s.feed_rate == 0.0, NCE_CANNOT_MAKE_ARC_WITH_ZERO_FEED_RATE, res, name))
            return res;
    } else if (s.feed_mode == INVERSE_TIME) {
        if (CHK(s, b.f_number == -1.0, NCE_F_WORD_MISSING_WITH_INVERSE_TIME_ARC_MOVE, res, name))
            return res;
    }
    if (ijk) {
        if (s.plane == CANON_PLANE_XY) {
            if (CHK(s, b.k_flag == ONN, NCE_K_WORD_GIVEN_FOR_ARC_IN_XY_PLANE, res, name))
                return res;
        } else if (s.plane == CANON_PLANE_YZ) {
            if (CHK(s, b.i_flag == ONN, NCE_I_WORD_GIVEN_FOR_ARC_IN_YZ_PLANE, res, name))
                return res;
        } else if (CHK(s, b.j_flag == ONN, NCE_J_WORD_GIVEN_FOR_ARC_IN_XZ_PLANE, res, name)) {
            return res;
        }
    }
    // A missing centre offset of the plane counts as 0.
    const double i = b.i_flag == ONN ? b.i_number : 0.0;
    const double j = b.j_flag == ONN ? b.j_number : 0.0;
    const double k = b.k_flag == ONN ? b.k_number : 0.0;
    if (s.plane == CANON_PLANE_XY) {
        // At least one end coordinate in the plane must be given, so an XY arc that gives only Z
        // is refused.
        if (CHK(s, b.x_flag != ONN && b.y_flag != ONN,
                NCE_X_AND_Y_WORDS_MISSING_FOR_ARC_IN_XY_PLANE, res, name))
            return res;
    } else if (s.plane == CANON_PLANE_YZ) {
        if (CHK(s, b.y_flag != ONN && b.z_flag != ONN,
                NCE_Y_AND_Z_WORDS_MISSING_FOR_ARC_IN_YZ_PLANE, res, name))
            return res;
    } else if (s.plane == CANON_PLANE_XZ) {
        if (CHK(s, b.x_flag != ONN && b.z_flag != ONN,
                NCE_X_AND_Z_WORDS_MISSING_FOR_ARC_IN_XZ_PLANE, res, name))
            return res;
    } else {
        return ERM(s, NCE_BUG_PLANE_NOT_XY_YZ_OR_XZ, name);
    }

    double x, y, z, a, bb, c;
    endsOf(b, s, x, y, z, a, bb, c);
    s.motion_mode = move;
    // Compensation is applied only to arcs in the XY plane; in YZ and XZ an arc runs as programmed
    // even with compensation on.
    if (s.plane == CANON_PLANE_XY && cutterCompensationActive(s)) {
        if (CHP(s, convert_arc_comp(move, b, s, canon, x, y, z, a, bb, c, tolerance), res, name))
            return res;
        return RS274NGC_OK;
    }
    // convert_arc2 gets the axes rotated so the first two lie in the plane and the third is normal
    // to it: XY passes x,y,z with I,J; YZ passes y,z,x with J,K; XZ passes z,x,y with K,I. The
    // current values are passed by reference, so convert_arc2 writes the end point straight into
    // the setup.
    if (s.plane == CANON_PLANE_XY)
        res = convert_arc2(move, b, s, canon, s.current_x, s.current_y, s.current_z, x, y, z, a, bb,
                           c, i, j, tolerance);
    else if (s.plane == CANON_PLANE_YZ)
        res = convert_arc2(move, b, s, canon, s.current_y, s.current_z, s.current_x, y, z, x, a, bb,
                           c, j, k, tolerance);
    else
        res = convert_arc2(move, b, s, canon, s.current_z, s.current_x, s.current_y, z, x, y, a, bb,
                           c, k, i, tolerance);
    if (CHP(s, res, res, name))
        return res;
    return RS274NGC_OK;
}

int32_t convert_arc2(int32_t move, TBlock_struct& b, TSetup_struct& s, Canon& canon,
                     double& current1, double& current2, double& current3, double end1, double end2,
                     double end3, double AA_end, double BB_end, double CC_end, double offset1,
                     double offset2, double tolerance) {
    static constexpr std::string_view name = "convert_arc2";
    int32_t res = 0;
    double center1 = 0, center2 = 0;
    int32_t turn = 0;
    if (b.r_flag == ONN) {
        if (CHP(s,
                arc_data_r(s, move, current1, current2, end1, end2, b.r_number, center1, center2,
                           turn),
                res, name))
            return res;
    } else if (CHP(s,
                   arc_data_ijk(s, move, current1, current2, end1, end2, offset1, offset2, center1,
                                center2, turn, tolerance),
                   res, name)) {
        return res;
    }
    // The inverse-time feed is taken while current1 to current3 still hold the start, which the
    // arc length needs.
    if (s.feed_mode == INVERSE_TIME)
        inverse_time_rate_arc(current1, current2, current3, center1, center2, turn, end1, end2,
                              end3, b, s, canon);
    canon.ARC_FEED(end1, end2, center1, center2, turn, end3, AA_end, BB_end, CC_end);
    current1 = end1;
    current2 = end2;
    current3 = end3;
    s.AA_current = AA_end;
    s.BB_current = BB_end;
    s.CC_current = CC_end;
    return RS274NGC_OK;
}

// The centre is the start plus the offsets; the radius to the start and the radius to the end must
// both be non-zero and agree within tolerance. For start (0,0), end (2,0) with I1 J0 the centre is
// (1,0) and both radii are 1. An end equal to the start passes, and find_turn then makes it a
// whole turn.
int32_t arc_data_ijk(TSetup_struct& s, int32_t move, double current_x, double current_y,
                     double end_x, double end_y, double i_number, double j_number, double& center_x,
                     double& center_y, int32_t& turn, double tolerance) {
    static constexpr std::string_view name = "arc_data_ijk";
    int32_t res = 0;
    center_x = current_x + i_number;
    center_y = current_y + j_number;
    const double radius = std::hypot(center_x - current_x, center_y - current_y);
    const double radius2 = std::hypot(center_x - end_x, center_y - end_y);
    if (CHK(s, radius == 0.0 || radius2 == 0.0, NCE_ZERO_RADIUS_ARC, res, name))
        return res;
    if (CHK(s, std::fabs(radius - radius2) > tolerance,
            NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START, res, name))
        return res;
    if (move == G_2)
        turn = -1;
    else if (move == G_3)
        turn = 1;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G2_OR_G3, name);
    return RS274NGC_OK;
}

// A start equal to the end is refused, so R cannot describe a full circle.
int32_t arc_data_r(TSetup_struct& s, int32_t move, double current_x, double current_y, double end_x,
                   double end_y, double radius, double& center_x, double& center_y, int32_t& turn) {
    static constexpr std::string_view name = "arc_data_r";
    int32_t res = 0;
    if (CHK(s, end_x == current_x && end_y == current_y, NCE_CURRENT_POINT_SAME_AS_END_POINT_OF_ARC,
            res, name))
        return res;
    const double abs_radius = std::fabs(radius);
    const double mid_x = (end_x + current_x) / 2.0;
    const double mid_y = (end_y + current_y) / 2.0;
    double half_length = std::hypot(mid_x - end_x, mid_y - end_y);
    // Written so that a radius of 0 or NaN is refused too.
    if (CHK(s, !(half_length / abs_radius <= 1 + TINY), NCE_ARC_RADIUS_TOO_SMALL_TO_REACH_END_POINT,
            res, name))
        return res;
    // A chord within TINY of the diameter is snapped to it, so asin below gets exactly 1 and never
    // a value just above it.
    if (half_length / abs_radius > 1 - TINY)
        half_length = abs_radius; // a semicircle within rounding
    // The centre lies off the chord's midpoint, along the chord direction turned by PI2 one way or
    // the other. G2 with positive R and G3 with negative R take the same side, so flipping the
    // sign of R picks the other of the two possible centres.
    double theta = std::atan2(end_y - current_y, end_x - current_x);
    if ((move == G_2 && radius > 0) || (move == G_3 && radius < 0))
        theta -= PI2;
    else
        theta += PI2;
    // For start (0,0), end (2,0) and R2, the half chord is 1, turn2 is asin(0.5), and the offset
    // is 2·cos of that, about 1.732, moved from the midpoint (1,0) along theta. With R1 the half
    // chord snaps to 1, the offset is about 0, and the centre sits at the midpoint.
    const double turn2 = std::asin(half_length / abs_radius);
    const double offset = abs_radius * std::cos(turn2);
    center_x = mid_x + offset * std::cos(theta);
    center_y = mid_y + offset * std::sin(theta);
    turn = move == G_2 ? -1 : 1;
    return RS274NGC_OK;
}

// The rate is the move's length times F, never below 0.1: a length of 10 with F2 gives 20, and a
// zero-length move still gets 0.1. The length is measured from the setup's current point, so this
// must run before that point moves; the rate is also kept as the setup's feed.
void inverse_time_rate_straight(double end_x, double end_y, double end_z, double AA_end,
                                double BB_end, double CC_end, const TBlock_struct& b,
                                TSetup_struct& s, Canon& canon) {
    const double length =
        find_straight_length(end_x, end_y, end_z, AA_end, BB_end, CC_end, s.current_x, s.current_y,
                             s.current_z, s.AA_current, s.BB_current, s.CC_current);
    const double rate = std::max(0.1, length * b.f_number);
    canon.SET_FEED_RATE(rate);
    s.feed_rate = rate;
}

void inverse_time_rate_arc(double x1, double y1, double z1, double cx, double cy, int32_t turn,
                           double x2, double y2, double z2, const TBlock_struct& b,
                           TSetup_struct& s, Canon& canon) {
    const double length = find_arc_length(x1, y1, z1, cx, cy, turn, x2, y2, z2);
    const double rate = std::max(0.1, length * b.f_number);
    canon.SET_FEED_RATE(rate);
    s.feed_rate = rate;
}

// The linear distance is used whenever any linear axis moves, or when nothing moves, which gives
// 0. The rotary distance is used only for a purely rotary move, so X3 with A90 gives 3.
double find_straight_length(double x2, double y2, double z2, double AA_2, double BB_2, double CC_2,
                            double x1, double y1, double z1, double AA_1, double BB_1,
                            double CC_1) {
    const bool linear = x1 != x2 || y1 != y2 || z1 != z2;
    const bool rotary = AA_1 != AA_2 || BB_1 != BB_2 || CC_1 != CC_2;
    if (linear || !rotary)
        return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
    return std::sqrt((AA_2 - AA_1) * (AA_2 - AA_1) + (BB_2 - BB_1) * (BB_2 - BB_1) +
                     (CC_2 - CC_1) * (CC_2 - CC_1));
}

// The radius is taken at the start; a helix is the hypotenuse of the flat arc length and the Z
// change, so radius 1, angle 1.5 and a Z change of 2 give 2.5.
double find_arc_length(double x1, double y1, double z1, double center_x, double center_y,
                       int32_t turn, double x2, double y2, double z2) {
    const double radius = std::hypot(center_x - x1, center_y - y1);
    const double theta = find_turn(x1, y1, center_x, center_y, turn, x2, y2);
    if (z2 == z1)
        return radius * std::fabs(theta);
    return std::hypot(radius * theta, z2 - z1);
}

// Returns the signed angle swept about the centre, positive for a positive turn. When start and
// end share an angle the sweep is one whole TWO_PI, and each turn beyond the first adds another. A
// start angle of 0 and an end angle of 1.5 give 1.5 with turn 1, and 1.5 - TWO_PI with turn -1.
double find_turn(double x1, double y1, double center_x, double center_y, int32_t turn, double x2,
                 double y2) {
    if (turn == 0)
        return 0.0;
    double alpha = std::atan2(y1 - center_y, x1 - center_x);
    double beta = std::atan2(y2 - center_y, x2 - center_x);
    if (turn > 0) {
        if (beta <= alpha)
            beta += TWO_PI;
        return beta - alpha + (turn - 1) * TWO_PI;
    }
    if (alpha <= beta)
        alpha += TWO_PI;
    return beta - alpha + (turn + 1) * TWO_PI;
}

} // namespace sparvel::interp
