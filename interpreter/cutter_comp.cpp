// Cutter radius compensation. While it is on, program_x and program_y hold the
// programmed (uncompensated) point and current_x, current_y the tool centre.

#include "interpreter/cutter_comp.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// The tool runs on the inside of an arc when it is left of an anticlockwise
// arc or right of a clockwise one.
bool insideOfArc(int32_t side, int32_t move) {
    // Any other side value, including 0 while compensation is off, counts as outside, so callers
    // get the outside geometry for it.
    return (side == LEFT && move == G_3) || (side == RIGHT && move == G_2);
}

// Records the tool centre and the rotary positions reached by a move. program_x and program_y are
// set separately by the callers, because they hold the uncompensated point.
void setCurrent(TSetup_struct& s, double x, double y, double z, double a, double b, double c) {
    s.current_x = x;
    s.current_y = y;
    s.current_z = z;
    s.AA_current = a;
    s.BB_current = b;
    s.CC_current = c;
}

} // namespace

// Dispatches G40, G41 or G42, and reports any other code as a bug error. A failure from the on or
// off routine is passed up through CHP together with this routine's name; success always returns
// RS274NGC_OK.
int32_t convert_cutter_compensation(int32_t g_code, TBlock_struct& block, TSetup_struct& s,
                                    Canon& canon) {
    static constexpr std::string_view name = "convert_cutter_compensation";
    int32_t res = 0;
    if (g_code == G_40)
        res = convert_cutter_compensation_off(s);
    else if (g_code == G_41)
        res = convert_cutter_compensation_on(LEFT, block, s, canon);
    else if (g_code == G_42)
        res = convert_cutter_compensation_on(RIGHT, block, s, canon);
    else
        return ERM(s, NCE_BUG_CODE_NOT_G40_G41_OR_G42, name);
    if (CHP(s, res, res, name))
        return res;
    return RS274NGC_OK;
}

// Nothing moves here; only the side, radius and table index are recorded. If compensation was last
// switched off by convert_cutter_compensation_off, program_x is still UNKNOWN, so the next
// compensated move takes the entry path.
int32_t convert_cutter_compensation_on(int32_t side, TBlock_struct& block, TSetup_struct& s,
                                       Canon& canon) {
    static constexpr std::string_view name = "convert_cutter_compensation_on";
    int32_t res = 0;
    // Compensation is refused outside the XY plane because all the offset geometry below works in
    // X and Y only.
    if (CHK(s, s.plane != CANON_PLANE_XY, NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_OUT_OF_XY_PLANE,
            res, name))
        return res;
    // cutter_comp_side is 0 only while compensation is off. A second G41 or G42 while it is on is
    // an error, not a change of side.
    if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_WHEN_ON, res, name))
        return res;
    // A D word picks the table entry. Without one (d_number is -1), the entry of the current slot
    // is used.
    const int32_t index = block.d_number != -1 ? block.d_number : s.current_slot;
    // The table has room for CANON_TOOL_MAX + 1 entries; never read past it.
    if (CHK(s, index < 0 || index > CANON_TOOL_MAX, NCE_TOOL_RADIUS_INDEX_TOO_BIG, res, name))
        return res;
    // The radius is half the stored diameter. A negative diameter swaps the side: diameter -6 with
    // G41 gives radius 3 on the right.
    double radius = s.tool_table[static_cast<size_t>(index)].diameter / 2.0;
    if (radius < 0) {
        radius = -radius;
        side = side == LEFT ? RIGHT : LEFT;
    }
    // The move conversions read these three fields, and a nonzero cutter_comp_side is what marks
    // compensation as on.
    s.cutter_comp_radius = radius;
    s.tool_table_index = index;
    s.cutter_comp_side = side;
    canon.COMMENTO(side == LEFT ? "interpreter: cutter radius compensation on left"
                                : "interpreter: cutter radius compensation on right");
    return RS274NGC_OK;
}

// Setting program_x to UNKNOWN makes the next compensated move an entry move. current_x and
// current_y keep the tool centre, so no move back onto the programmed path is issued here.
int32_t convert_cutter_compensation_off(TSetup_struct& s) {
    s.cutter_comp_side = 0;
    s.program_x = UNKNOWN;
    return RS274NGC_OK;
}

// Takes the entry routine while no programmed point is known yet; otherwise it takes the routine
// that continues from program_x and program_y.
int32_t convert_straight_comp(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                              double px, double py, double end_z, double AA_end, double BB_end,
                              double CC_end) {
    if (s.program_x == UNKNOWN)
        return convert_straight_comp1(move, block, s, canon, px, py, end_z, AA_end, BB_end, CC_end);
    return convert_straight_comp2(move, block, s, canon, px, py, end_z, AA_end, BB_end, CC_end);
}

// Entry line: the tool goes from its present centre to the point where a line from that centre
// touches the circle of the tool radius around the programmed end. The tool then ends beside the
// end point on the chosen side.
int32_t convert_straight_comp1(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                               double px, double py, double end_z, double AA_end, double BB_end,
                               double CC_end) {
    static constexpr std::string_view name = "convert_straight_comp1";
    int32_t res = 0;
    const int32_t side = s.cutter_comp_side;
    const double radius = s.cutter_comp_radius;
    const double cx = s.current_x;
    const double cy = s.current_y;
    if (CHK(s, side != LEFT && side != RIGHT, NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT, res, name))
        return res;
    const double distance = std::hypot(px - cx, py - cy);
    // Written so that a NaN distance is refused as well.
    if (CHK(s, !(distance > radius), NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP, res, name))
        return res;
    // theta is the angle at the programmed end between the direction back to the start and the
    // radius to the tangent point, since cos(theta) = radius / distance. Radius 1 and distance 2
    // give 60 degrees.
    const double theta = std::acos(radius / distance);
    const double toStart = std::atan2(cy - py, cx - px);
    // LEFT turns clockwise from the direction to the start and RIGHT anticlockwise. With the start
    // at (0,0), the end at (2,0) and radius 1 on the LEFT, toStart is PI and alpha is 120 degrees,
    // so the tool ends at about (1.5, 0.866), left of the travel.
    const double alpha = side == LEFT ? toStart - theta : toStart + theta;
    const double end_x = px + radius * std::cos(alpha);
    const double end_y = py + radius * std::sin(alpha);
    // Only G0 and G1 are handled. Any other code returns before the current or programmed position
    // is touched.
    if (move == G_0) {
        canon.STRAIGHT_TRAVERSE(0, end_x, end_y, end_z, AA_end, BB_end, CC_end);
    } else if (move == G_1) {
        // In inverse-time mode the feed rate is set from the compensated path before the feed is
        // issued.
        if (s.feed_mode == INVERSE_TIME)
            inverse_time_rate_straight(end_x, end_y, end_z, AA_end, BB_end, CC_end, block, s,
                                       canon);
        canon.STRAIGHT_FEED(end_x, end_y, end_z, AA_end, BB_end, CC_end);
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_G0_OR_G1, name);
    }
    // After this, current_* hold the tool centre and program_x, program_y the programmed end. A
    // known program_x sends the next move to the continuing routine.
    setCurrent(s, end_x, end_y, end_z, AA_end, BB_end, CC_end);
    s.program_x = px;
    s.program_y = py;
    return RS274NGC_OK;
}

// Continuing line: the tool ends at the programmed end, shifted by the radius along the normal of
// the new line. The corner between the previous and the new direction decides whether an arc
// around the programmed start comes first.
int32_t convert_straight_comp2(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                               double px, double py, double end_z, double AA_end, double BB_end,
                               double CC_end) {
    static constexpr std::string_view name = "convert_straight_comp2";
    int32_t res = 0;
    const double small = TOLERANCE_CONCAVE_CORNER;
    const int32_t side = s.cutter_comp_side;
    const double radius = s.cutter_comp_radius;
    const double start_x = s.program_x;
    const double start_y = s.program_y;

    if (px == start_x && py == start_y) {
        // No motion in XY: the tool stays where it is and only Z, A, B, C move.
        const double x = s.current_x;
        const double y = s.current_y;
        if (move == G_0) {
            canon.STRAIGHT_TRAVERSE(0, x, y, end_z, AA_end, BB_end, CC_end);
        } else if (move == G_1) {
            if (s.feed_mode == INVERSE_TIME)
                inverse_time_rate_straight(x, y, end_z, AA_end, BB_end, CC_end, block, s, canon);
            canon.STRAIGHT_FEED(x, y, end_z, AA_end, BB_end, CC_end);
        } else {
            return ERM(s, NCE_BUG_CODE_NOT_G0_OR_G1, name);
        }
        // program_x and program_y are left as they are, since the programmed point has not moved
        // in XY.
        setCurrent(s, x, y, end_z, AA_end, BB_end, CC_end);
        return RS274NGC_OK;
    }

    // theta is the direction from the programmed start to the tool centre, which is where the
    // previous move left the tool. alpha is the direction of the new line.
    double theta = std::atan2(s.current_y - start_y, s.current_x - start_x);
    double alpha = std::atan2(py - start_y, px - start_x);
    double beta = 0;
    double gamma = 0;
    // beta is the turn at the corner: 0 for a straight continuation, up to PI for a reversal, and
    // negative for a concave corner. On the left with the previous line along +X, theta is PI2. A
    // new line along -Y has alpha -PI2 and gives beta PI2 (convex). One along +Y gives beta -PI2,
    // which the concave check refuses.
    if (side == LEFT) {
        if (theta < alpha)
            theta += TWO_PI;
        beta = theta - alpha - PI2;
        gamma = PI2;
    } else if (side == RIGHT) {
        if (alpha < theta)
            alpha += TWO_PI;
        beta = alpha - theta - PI2;
        gamma = -PI2;
    } else {
        return ERM(s, NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT, name);
    }
    // The end point is the offset of the programmed end along the normal. The mid point is the
    // same offset at the programmed start, where a corner arc would finish.
    const double end_x = px + radius * std::cos(alpha + gamma);
    const double end_y = py + radius * std::sin(alpha + gamma);
    const double mid_x = start_x + radius * std::cos(alpha + gamma);
    const double mid_y = start_y + radius * std::sin(alpha + gamma);

    // small lets a nearly straight concave joint through. Turns below -small or above PI + small
    // are refused before anything is sent to canon.
    if (CHK(s, beta < -small || beta > PI + small, NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP, res,
            name))
        return res;

    // A rapid goes straight to the offset end, with no corner arc even at a convex corner.
    if (move == G_0) {
        canon.STRAIGHT_TRAVERSE(0, end_x, end_y, end_z, AA_end, BB_end, CC_end);
    } else if (move == G_1) {
        if (beta > small) {
            // A convex corner: the tool turns around it on an arc about the
            // programmed corner point, then follows the line.
            const int32_t turn = side == LEFT ? -1 : 1;
            if (s.feed_mode == INVERSE_TIME)
                inverse_time_rate_as(start_x, start_y, turn, mid_x, mid_y, end_x, end_y, end_z,
                                     AA_end, BB_end, CC_end, block, s, canon);
            // The corner arc stays at current_z, so only the following line changes Z. The arc
            // already receives the end A, B and C values.
            canon.ARC_FEED(mid_x, mid_y, start_x, start_y, turn, s.current_z, AA_end, BB_end,
                           CC_end);
            canon.STRAIGHT_FEED(end_x, end_y, end_z, AA_end, BB_end, CC_end);
        } else {
            if (s.feed_mode == INVERSE_TIME)
                inverse_time_rate_straight(end_x, end_y, end_z, AA_end, BB_end, CC_end, block, s,
                                           canon);
            canon.STRAIGHT_FEED(end_x, end_y, end_z, AA_end, BB_end, CC_end);
        }
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_G0_OR_G1, name);
    }
    setCurrent(s, end_x, end_y, end_z, AA_end, BB_end, CC_end);
    s.program_x = px;
    s.program_y = py;
    return RS274NGC_OK;
}

// Same split as convert_straight_comp: the entry arc while program_x is UNKNOWN, otherwise the
// continuing arc.
int32_t convert_arc_comp(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                         double end_x, double end_y, double end_z, double AA_end, double BB_end,
                         double CC_end, double tolerance) {
    if (s.program_x == UNKNOWN)
        return convert_arc_comp1(move, block, s, canon, end_x, end_y, end_z, AA_end, BB_end, CC_end,
                                 tolerance);
    return convert_arc_comp2(move, block, s, canon, end_x, end_y, end_z, AA_end, BB_end, CC_end,
                             tolerance);
}

// Entry arc: it starts at the present tool centre, and its centre is chosen so that the tool path
// ends one tool radius from the programmed end along the radial line there. The gouging check
// refuses an end within the tool radius of the tool, and NaN as well.
int32_t convert_arc_comp1(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, double tolerance) {
    static constexpr std::string_view name = "convert_arc_comp1";
    int32_t res = 0;
    const int32_t side = s.cutter_comp_side;
    const double radius = s.cutter_comp_radius;
    if (CHK(s, !(std::hypot(end_x - s.current_x, end_y - s.current_y) > radius),
            NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP, res, name))
        return res;
    double center_x = 0, center_y = 0;
    int32_t turn = 0;
    if (block.r_flag == ONN) {
        if (CHP(s,
                arc_data_comp_r(s, move, side, radius, s.current_x, s.current_y, end_x, end_y,
                                block.r_number, center_x, center_y, turn),
                res, name))
            return res;
    } else {
        const double i = block.i_flag == ONN ? block.i_number : 0.0;
        const double j = block.j_flag == ONN ? block.j_number : 0.0;
        if (CHP(s,
                arc_data_comp_ijk(s, move, side, radius, s.current_x, s.current_y, end_x, end_y, i,
                                  j, center_x, center_y, turn, tolerance),
                res, name))
            return res;
    }
    // gamma points from the programmed end toward the centre on the inside of the arc and away
    // from it on the outside, so the tool end lies on the offset arc.
    const double gamma = insideOfArc(side, move) ? std::atan2(center_y - end_y, center_x - end_x)
                                                 : std::atan2(end_y - center_y, end_x - center_x);
    s.program_x = end_x;
    s.program_y = end_y;
    const double tool_x = end_x + radius * std::cos(gamma);
    const double tool_y = end_y + radius * std::sin(gamma);
    // The inverse-time length is that of the tool arc from the current position to the tool end
    // about the computed centre.
    if (s.feed_mode == INVERSE_TIME)
        inverse_time_rate_arc(s.current_x, s.current_y, s.current_z, center_x, center_y, turn,
                              tool_x, tool_y, end_z, block, s, canon);
    canon.ARC_FEED(tool_x, tool_y, center_x, center_y, turn, end_z, AA_end, BB_end, CC_end);
    setCurrent(s, tool_x, tool_y, end_z, AA_end, BB_end, CC_end);
    return RS274NGC_OK;
}

// Continuing arc: the centre comes from the programmed start and end, not from the tool position.
// The tool arc is concentric, its radius shrunk or grown by the tool radius, and a corner arc
// around the programmed start comes first when the join is convex.
int32_t convert_arc_comp2(int32_t move, TBlock_struct& block, TSetup_struct& s, Canon& canon,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, double tolerance) {
    static constexpr std::string_view name = "convert_arc_comp2";
    int32_t res = 0;
    const double small = TOLERANCE_CONCAVE_CORNER;
    const int32_t side = s.cutter_comp_side;
    const double radius = s.cutter_comp_radius;
    const double start_x = s.program_x;
    const double start_y = s.program_y;
    double center_x = 0, center_y = 0;
    int32_t turn = 0;
    if (block.r_flag == ONN) {
        if (CHP(s,
                arc_data_r(s, move, start_x, start_y, end_x, end_y, block.r_number, center_x,
                           center_y, turn),
                res, name))
            return res;
    } else {
        const double i = block.i_flag == ONN ? block.i_number : 0.0;
        const double j = block.j_flag == ONN ? block.j_number : 0.0;
        if (CHP(s,
                arc_data_ijk(s, move, start_x, start_y, end_x, end_y, i, j, center_x, center_y,
                             turn, tolerance),
                res, name))
            return res;
    }
    if (CHK(s, side != LEFT && side != RIGHT, NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT, res, name))
        return res;

    // The radius of the programmed arc, measured at its end and used for the inside-arc check.
    const double arc_radius = std::hypot(center_x - end_x, center_y - end_y);
    // theta is the travel direction at the end of the previous move, found by turning the offset
    // direction a quarter turn back. With a LEFT tool at start + (0, r) moving along +X, the
    // result is 0.
    const double theta =
        std::atan2(s.current_y - start_y, s.current_x - start_x) + (side == LEFT ? -PI2 : PI2);
    double delta = std::atan2(center_y - start_y, center_x - start_x);
    // alpha is the start tangent of the arc: the direction to the centre turned back a quarter
    // turn for G3 and forward for G2.
    const double alpha = move == G_3 ? delta - PI2 : delta + PI2;
    // beta is the corner turn as in convert_straight_comp2, wrapped so that values above 1.5 PI or
    // below -PI2 come back into range. A raw 1.75 PI becomes -0.25 PI and then fails the concave
    // check.
    double beta = side == LEFT ? theta - alpha : alpha - theta;
    if (beta > 1.5 * PI)
        beta -= TWO_PI;
    else if (beta < -PI2)
        beta += TWO_PI;

    double gamma = 0;
    // On the inside, the tool arc radius is the arc radius minus the tool radius, so it must stay
    // positive. On the outside, delta is turned half a turn so it points from the programmed start
    // away from the centre, where the tool sits at the start of the offset arc.
    if (insideOfArc(side, move)) {
        gamma = std::atan2(center_y - end_y, center_x - end_x);
        if (CHK(s, arc_radius <= radius, NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP, res,
                name))
            return res;
    } else {
        gamma = std::atan2(end_y - center_y, end_x - center_x);
        delta += PI;
    }
    s.program_x = end_x;
    s.program_y = end_y;
    const double tool_x = end_x + radius * std::cos(gamma);
    const double tool_y = end_y + radius * std::sin(gamma);

    // The same corner limits as for lines.
    if (CHK(s, beta < -small || beta > PI + small, NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP, res,
            name))
        return res;

    // mid is where the corner arc ends and the offset arc begins, one tool radius from the
    // programmed start along delta.
    if (beta > small) {
        // A convex corner before the arc: first an arc about the programmed
        // corner point, then the offset arc itself.
        const double mid_x = start_x + radius * std::cos(delta);
        const double mid_y = start_y + radius * std::sin(delta);
        const int32_t corner_turn = side == LEFT ? -1 : 1;
        // inverse_time_rate_arc2 takes the rate from the lengths of both arcs, since both are fed
        // under one F word.
        if (s.feed_mode == INVERSE_TIME)
            inverse_time_rate_arc2(start_x, start_y, corner_turn, mid_x, mid_y, center_x, center_y,
                                   turn, tool_x, tool_y, end_z, block, s, canon);
        // The corner arc stays at current_z, and only the offset arc moves Z to end_z.
        canon.ARC_FEED(mid_x, mid_y, start_x, start_y, corner_turn, s.current_z, AA_end, BB_end,
                       CC_end);
        canon.ARC_FEED(tool_x, tool_y, center_x, center_y, turn, end_z, AA_end, BB_end, CC_end);
    } else {
        if (s.feed_mode == INVERSE_TIME)
            inverse_time_rate_arc(s.current_x, s.current_y, s.current_z, center_x, center_y, turn,
                                  tool_x, tool_y, end_z, block, s, canon);
        canon.ARC_FEED(tool_x, tool_y, center_x, center_y, turn, end_z, AA_end, BB_end, CC_end);
    }
    setCurrent(s, tool_x, tool_y, end_z, AA_end, BB_end, CC_end);
    return RS274NGC_OK;
}

int32_t arc_data_comp_ijk(TSetup_struct& s, int32_t move, int32_t side, double tool_radius,
                          double current_x, double current_y, double end_x, double end_y,
                          double i_number, double j_number, double& center_x, double& center_y,
                          int32_t& turn, double tolerance) {
    static constexpr std::string_view name = "arc_data_comp_ijk";
    int32_t res = 0;
    center_x = current_x + i_number;
    center_y = current_y + j_number;
    const double arc_radius = std::hypot(i_number, j_number);
    double radius2 = std::hypot(center_x - end_x, center_y - end_y);
    radius2 = insideOfArc(side, move) ? radius2 - tool_radius : radius2 + tool_radius;
    if (CHK(s, !(std::fabs(arc_radius - radius2) <= tolerance),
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

int32_t arc_data_comp_r(TSetup_struct& s, int32_t move, int32_t side, double tool_radius,
                        double current_x, double current_y, double end_x, double end_y,
                        double big_radius, double& center_x, double& center_y, int32_t& turn) {
    static constexpr std::string_view name = "arc_data_comp_r";
    int32_t res = 0;
    // The sign of big_radius chooses the side of the centre, and only its magnitude enters the
    // geometry.
    const double abs_radius = std::fabs(big_radius);
    const bool inside = insideOfArc(side, move);
    if (CHK(s, inside && abs_radius <= tool_radius,
            NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP, res, name))
        return res;
    const double distance = std::hypot(end_x - current_x, end_y - current_y);
    const double alpha = std::atan2(end_y - current_y, end_x - current_x);
    const double theta = (move == G_3 && big_radius > 0) || (move == G_2 && big_radius < 0)
                             ? alpha + PI2
                             : alpha - PI2;
    // The centre is abs_radius from the programmed end and radius2 from the tool.
    const double radius2 = inside ? abs_radius - tool_radius : abs_radius + tool_radius;
    // The two circles meet only if the distance does not exceed the sum of their radii. The
    // negated test refuses NaN as well.
    if (CHK(s, !(distance <= radius2 + abs_radius), NCE_RADIUS_TOO_SMALL_TO_REACH_END_POINT, res,
            name))
        return res;
    // mid_length is the projection of the centre onto the line from tool to end, by the law of
    // cosines. With the tool at (0,0), the end at (10,0), R = 10 and radius2 = 11, it is (121 +
    // 100 - 100) / 20 = 6.05.
    const double mid_length =
        (radius2 * radius2 + distance * distance - abs_radius * abs_radius) / (2.0 * distance);
    const double mid_x = current_x + mid_length * std::cos(alpha);
    const double mid_y = current_y + mid_length * std::sin(alpha);
    // The square root needs radius2 above mid_length. Tangent circles (equal values) are refused
    // as well.
    if (CHK(s, !(radius2 * radius2 > mid_length * mid_length), NCE_BUG_IN_TOOL_RADIUS_COMP, res,
            name))
        return res;
    // offset is the distance of the centre from the line, and theta puts it to the left for G3
    // with positive R or G2 with negative R. In the example, offset is about 9.187 and the centre
    // about (6.05, 9.187), which is 10 from the end.
    const double offset = std::sqrt(radius2 * radius2 - mid_length * mid_length);
    center_x = mid_x + offset * std::cos(theta);
    center_y = mid_y + offset * std::sin(theta);
    if (move == G_2)
        turn = -1;
    else if (move == G_3)
        turn = 1;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G2_OR_G3, name);
    return RS274NGC_OK;
}

// The length is the corner arc from the tool to mid at current Z, plus the line from mid to the
// end including rotary travel. The rate is length times F, never below 0.1: length 5 with F 2
// gives 10, and length 0 gives 0.1. feed_rate is kept equal to what canon was told.
void inverse_time_rate_as(double start_x, double start_y, int32_t turn, double mid_x, double mid_y,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, const TBlock_struct& block, TSetup_struct& s,
                          Canon& canon) {
    const double length =
        find_arc_length(s.current_x, s.current_y, s.current_z, start_x, start_y, turn, mid_x, mid_y,
                        s.current_z) +
        find_straight_length(end_x, end_y, end_z, AA_end, BB_end, CC_end, mid_x, mid_y, s.current_z,
                             s.AA_current, s.BB_current, s.CC_current);
    const double rate = std::max(0.1, length * block.f_number);
    canon.SET_FEED_RATE(rate);
    s.feed_rate = rate;
}

// As inverse_time_rate_as, but the second piece is the offset arc about cx, cy, and the rotary
// axes do not enter the length.
void inverse_time_rate_arc2(double start_x, double start_y, int32_t turn1, double mid_x,
                            double mid_y, double cx, double cy, int32_t turn2, double end_x,
                            double end_y, double end_z, const TBlock_struct& block,
                            TSetup_struct& s, Canon& canon) {
    const double length =
        find_arc_length(s.current_x, s.current_y, s.current_z, start_x, start_y, turn1, mid_x,
                        mid_y, s.current_z) +
        find_arc_length(mid_x, mid_y, s.current_z, cx, cy, turn2, end_x, end_y, end_z);
    const double rate = std::max(0.1, length * block.f_number);
    canon.SET_FEED_RATE(rate);
    s.feed_rate = rate;
}

} // namespace sparvel::interp
