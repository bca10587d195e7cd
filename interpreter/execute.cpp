// Executing a block: its parts are converted in a fixed order, which is the
// order of their canonical calls. Straight moves, feed, spindle, coolant,
// outputs, the simple modal codes and the program stops are converted here;
// arcs, compensation, cycles, probing, tool changes, offsets and subroutine
// calls come with the conversions of their own and are refused until then.

#include "interpreter/execute.h"

#include <string_view>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// Refusal of a conversion this build does not carry yet.
int32_t notAvailable(TSetup_struct& s, std::string_view name) {
    // Every refusal uses the same code and restarts the name stack with the refusing routine's
    // name, so the report shows which conversion stopped.
    return ERM(s, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, name);
}

// A comment whose text, ignoring blanks and letter case, starts with m, s, g and then a comma
// becomes a message of everything after the comma. Any other comment, including msg without the
// comma, is sent whole as a comment. Example: ' M s G , hello' sends ' hello'.
int32_t convert_comment(const ShortString& comment, Canon& canon) {
    std::string_view text(comment.text, comment.length);
    std::string_view rest = text;
    auto skipBlanks = [&] {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    };
    auto letter = [&](char lower) {
        skipBlanks();
        // lower - 'a' + 'A' gives the uppercase form of the letter, so both cases match.
        if (rest.empty() || (rest.front() != lower && rest.front() != lower - 'a' + 'A'))
            return false;
        rest.remove_prefix(1);
        return true;
    };
    // The chain stops at the first letter that fails and leaves rest partly consumed. That does no
    // harm, because the fall-through sends text, not rest.
    if (letter('m') && letter('s') && letter('g')) {
        skipBlanks();
        if (!rest.empty() && rest.front() == ',') {
            canon.MESSAGEO(rest.substr(1));
            return RS274NGC_OK;
        }
    }
    canon.COMMENTO(text);
    return RS274NGC_OK;
}

// Computes the endpoint of a move from the block's axis words. An axis without a word keeps its
// present value, or adds zero in incremental mode.
void find_ends(const TBlock_struct& b, const TSetup_struct& s, double& px, double& py, double& pz,
               double& AA_p, double& BB_p, double& CC_p) {
    // With cutter compensation on and a known programmed point, X and Y start from program_x and
    // program_y instead of the current position. Z and the rotary axes always start from current
    // values.
    const bool compKnown = s.cutter_comp_side != 0 && s.program_x != UNKNOWN;
    const double baseX = compKnown ? s.program_x : s.current_x;
    const double baseY = compKnown ? s.program_y : s.current_y;
    // G53 words are machine coordinates. Subtracting origin and axis offsets, and for Z also the
    // tool length offset, brings them into the current system. Example: X100 with origin offset 30
    // and axis offset 5 gives px 65. Distance mode is ignored here.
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
        // Incremental mode example: X10 from baseX 20 gives px 30.
        px = baseX + (b.x_flag == ONN ? b.x_number : 0.0);
        py = baseY + (b.y_flag == ONN ? b.y_number : 0.0);
        pz = s.current_z + (b.z_flag == ONN ? b.z_number : 0.0);
        AA_p = s.AA_current + (b.a_flag == ONN ? b.a_number : 0.0);
        BB_p = s.BB_current + (b.b_flag == ONN ? b.b_number : 0.0);
        CC_p = s.CC_current + (b.c_flag == ONN ? b.c_number : 0.0);
    }
}

// Converts G0 or G1 into one canonical straight move to the endpoint from find_ends, then makes
// that endpoint the current position.
int32_t convert_straight(int32_t move, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_straight";
    int32_t res = 0;
    if (move == G_1) {
        // A G1 in units-per-minute mode needs a non-zero feed rate. A G1 in inverse-time mode is
        // refused.
        if (s.feed_mode == UNITS_PER_MINUTE &&
            CHK(s, s.feed_rate == 0.0, NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE, res, name))
            return res;
        if (s.feed_mode == INVERSE_TIME)
            return notAvailable(s, name);
    }
    // Moves under cutter compensation with a positive radius are refused. A zero radius lets the
    // move through.
    if (s.cutter_comp_side != 0 && s.cutter_comp_radius > 0)
        return notAvailable(s, name);
    s.motion_mode = move;
    double x, y, z, a, bb, c;
    find_ends(b, s, x, y, z, a, bb, c);
    if (move == G_0)
        canon.STRAIGHT_TRAVERSE(0, x, y, z, a, bb, c);
    else
        canon.STRAIGHT_FEED(x, y, z, a, bb, c);
    // The next block's find_ends starts from these values, so they must hold the endpoint just
    // sent.
    s.current_x = x;
    s.current_y = y;
    s.current_z = z;
    s.AA_current = a;
    s.BB_current = bb;
    s.CC_current = c;
    return RS274NGC_OK;
}

// Only G0, G1 and G80 are handled. G80 only cancels the modal motion and makes no canonical call;
// every other motion code is refused.
int32_t convert_motion(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_motion";
    int32_t res = 0;
    if (motion == G_0 || motion == G_1) {
        // On failure, CHP adds this routine's name after convert_straight's, so the report lists
        // both.
        if (CHP(s, convert_straight(motion, b, s, canon), res, name))
            return res;
        return RS274NGC_OK;
    }
    if (motion == G_80) {
        s.motion_mode = G_80;
        return RS274NGC_OK;
    }
    return notAvailable(s, name);
}

// Switches the work coordinate system. Adding the old origin offsets first puts the position back
// into unshifted terms; subtracting the new ones then re-expresses the same physical point in the
// new system.
int32_t convert_coordinate_system(int32_t g, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_coordinate_system";
    int32_t n;
    // Worked numbers: g 540 gives (540 - 530) / 10 = 1, and g 591 gives 591 - 584 = 7.
    if (g >= G_54 && g <= G_59)
        n = (g - 530) / 10;
    else if (g >= G_59_1 && g <= G_59_3)
        n = g - 584;
    else
        return ERM(s, NCE_BUG_CODE_NOT_IN_RANGE_G54_TO_G593, name);
    auto& p = s.parameters;
    s.origin_index = n;
    // Parameter 5220 records the chosen system number.
    p[5220] = n;
    s.current_x += s.origin_offset_x;
    s.current_y += s.origin_offset_y;
    s.current_z += s.origin_offset_z;
    s.AA_current += s.AA_origin_offset;
    s.BB_current += s.BB_origin_offset;
    s.CC_current += s.CC_origin_offset;
    // Each system owns a block of 20 parameters from 5200 + 20 n, with the X, Y, Z, A, B and C
    // offsets at +1 to +6. System 1 reads 5221 to 5226; system 9 reads 5381 to 5386.
    const size_t k = 5200 + 20 * static_cast<size_t>(n);
    s.origin_offset_x = p[k + 1];
    s.origin_offset_y = p[k + 2];
    s.origin_offset_z = p[k + 3];
    s.AA_origin_offset = p[k + 4];
    s.BB_origin_offset = p[k + 5];
    s.CC_origin_offset = p[k + 6];
    s.current_x -= s.origin_offset_x;
    s.current_y -= s.origin_offset_y;
    s.current_z -= s.origin_offset_z;
    s.AA_current -= s.AA_origin_offset;
    s.BB_current -= s.BB_origin_offset;
    s.CC_current -= s.CC_origin_offset;
    // The canonical layer gets the origin offset plus the axis offset of each axis, and the system
    // number.
    canon.SET_ORIGIN_OFFSETS(
        s.origin_offset_x + s.axis_offset_x, s.origin_offset_y + s.axis_offset_y,
        s.origin_offset_z + s.axis_offset_z, s.AA_origin_offset + s.AA_axis_offset,
        s.BB_origin_offset + s.BB_axis_offset, s.CC_origin_offset + s.CC_axis_offset, n, true);
    return RS274NGC_OK;
}

// Converts the G groups in a fixed order: dwell, plane, units, coordinate system, path control,
// distance and retract mode, and the motion last. A group slot holding -1 means the block has no
// code of that group.
int32_t convert_g(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_g";
    int32_t res = 0;
    const auto& g = b.g_modes;
    // The dwell is sent before any other G code of the block and waits p_number.
    if (g[0] == G_4)
        canon.DWELL(b.p_number);
    if (g[2] != -1) {
        const int32_t plane = g[2] == G_17   ? CANON_PLANE_XY
                              : g[2] == G_18 ? CANON_PLANE_XZ
                                             : CANON_PLANE_YZ;
        // While cutter compensation is on, only the XY plane may be chosen. The error code names
        // the plane that was asked for.
        if (plane != CANON_PLANE_XY && s.cutter_comp_side != 0)
            return ERM(s,
                       plane == CANON_PLANE_XZ ? NCE_CANNOT_USE_XZ_PLANE_WITH_CUTTER_RADIUS_COMP
                                               : NCE_CANNOT_USE_YZ_PLANE_WITH_CUTTER_RADIUS_COMP,
                       name);
        canon.SELECT_PLANE(plane);
        s.plane = plane;
    }
    if (g[6] != -1) {
        if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_CHANGE_UNITS_WITH_CUTTER_RADIUS_COMP, res,
                name))
            return res;
        if (CHK(s, g[6] == G_20, NCE_UNITS_INCH_UNSUPPORTED, res, name))
            return res;
        canon.USE_LENGTH_UNITS(CANON_UNITS_MM);
        // On a switch to millimetres, the position and the X, Y and Z offsets are scaled by
        // MM_PER_INCH. Rotary values, the tool length offset, program_x and program_y, and the
        // parameters are left unscaled.
        if (s.length_units != CANON_UNITS_MM) {
            s.length_units = CANON_UNITS_MM;
            for (double* v :
                 {&s.current_x, &s.current_y, &s.current_z, &s.axis_offset_x, &s.axis_offset_y,
                  &s.axis_offset_z, &s.origin_offset_x, &s.origin_offset_y, &s.origin_offset_z})
                *v *= MM_PER_INCH;
        }
    }
    // Groups 7 and 8 are refused after plane and units have already been applied, but before any
    // later group changes.
    if (g[7] != -1 || g[8] != -1)
        return notAvailable(s, name);
    if (g[12] != -1)
        if (CHP(s, convert_coordinate_system(g[12], s, canon), res, name))
            return res;
    if (g[13] != -1) {
        const int32_t mode = g[13] == G_61     ? CANON_EXACT_PATH
                             : g[13] == G_61_1 ? CANON_EXACT_STOP
                                               : CANON_CONTINUOUS;
        canon.SET_MOTION_CONTROL_MODE(mode);
        s.control_mode = mode;
    }
    // Distance mode is set before the motion below, so a G91 on the same line as a move already
    // applies to that move.
    if (g[3] != -1)
        s.distance_mode = g[3] == G_91 ? MODE_INCREMENTAL : MODE_ABSOLUTE;
    if (g[10] != -1)
        s.retract_mode = g[10] == G_98 ? OLD_Z : R_PLANE;
    // Of group 0, only G4 and G53 get through. G53 makes no call of its own; it only changes how
    // find_ends reads the axis words.
    if (g[0] != -1 && g[0] != G_4 && g[0] != G_53)
        return notAvailable(s, name);
    if (b.motion_to_be != -1)
        if (CHP(s, convert_motion(b.motion_to_be, b, s, canon), res, name))
            return res;
    return RS274NGC_OK;
}

// Converts the M codes. Each group slot of m holds a code number or -1; canonical calls follow the
// group order below.
int32_t convert_m(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_m";
    const auto& m = b.m_modes;
    if (m[6] != -1)
        return notAvailable(s, name);
    if (m[7] == 3) {
        canon.START_SPINDLE_CLOCKWISE();
        s.spindle_turning = CANON_CLOCKWISE;
    } else if (m[7] == 4) {
        canon.START_SPINDLE_COUNTERCLOCKWISE();
        s.spindle_turning = CANON_COUNTERCLOCKWISE;
    } else if (m[7] == 5) {
        canon.STOP_SPINDLE_TURNING();
        s.spindle_turning = CANON_STOPPED;
    }
    // M9 calls both MIST_OFF and FLOOD_OFF, whatever their present state.
    if (m[8] == 7) {
        canon.MIST_ON();
        s.mist = ONN;
    } else if (m[8] == 8) {
        canon.FLOOD_ON();
        s.flood = ONN;
    } else if (m[8] == 9) {
        canon.MIST_OFF();
        s.mist = OFF;
        canon.FLOOD_OFF();
        s.flood = OFF;
    }
    if (m[18] == 17)
        canon.ENABLE_THC();
    else if (m[18] == 18)
        canon.DISABLE_THC();
    // M48 and M49 switch feed and speed override together.
    if (m[9] == 48) {
        canon.ENABLE_FEED_OVERRIDE();
        canon.ENABLE_SPEED_OVERRIDE();
        s.FEED_OVERRIDE = ONN;
        s.speed_override = ONN;
    } else if (m[9] == 49) {
        canon.DISABLE_FEED_OVERRIDE();
        canon.DISABLE_SPEED_OVERRIDE();
        s.FEED_OVERRIDE = OFF;
        s.speed_override = OFF;
    }
    // Groups 10 to 13 carry outputs 0 to 3 (M90 .. M97), groups 19 to 22 outputs
    // 4 to 7 (M200 .. M207); the even code of each pair switches on.
    for (int32_t group : {10, 11, 12, 13, 19, 20, 21, 22}) {
        const int32_t code = m[static_cast<size_t>(group)];
        if (code == -1)
            continue;
        // Example: group 11 with M92 switches output 1 on and M93 switches it off; group 21 drives
        // output 6.
        const int32_t output = group <= 13 ? group - 10 : group - 15;
        if (code % 2 == 0)
            canon.AUX_ON(output);
        else
            canon.AUX_OFF(output);
    }
    // These groups are refused only after spindle, coolant, torch height control, overrides and
    // outputs have already been sent.
    if (m[14] != -1 || m[15] != -1 || m[16] != -1 || m[17] != -1)
        return notAvailable(s, name);
    return RS274NGC_OK;
}

// M0, M1 and M60 only pause and return OK. M2 and M30 reset the modal state, end the program and
// return RS274NGC_EXIT.
int32_t convert_stop(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_stop";
    const int32_t code = b.m_modes[4];
    if (code == 0) {
        canon.PROGRAM_STOP();
        return RS274NGC_OK;
    }
    if (code == 60) {
        canon.PALLET_SHUTTLE();
        canon.PROGRAM_STOP();
        return RS274NGC_OK;
    }
    if (code == 1) {
        canon.OPTIONAL_PROGRAM_STOP();
        return RS274NGC_OK;
    }
    if (code != 2 && code != 30)
        return ERM(s, NCE_BUG_CODE_NOT_M0_M1_M2_M30_M60, name);

    auto& p = s.parameters;
    // Works like a coordinate system change. Both offsets are added to put the position in machine
    // terms; system 1 is then loaded from 5221 to 5226, the axis offsets are cleared, and the new
    // origin offset is subtracted.
    s.current_x += s.origin_offset_x + s.axis_offset_x;
    s.current_y += s.origin_offset_y + s.axis_offset_y;
    s.current_z += s.origin_offset_z + s.axis_offset_z;
    s.AA_current += s.AA_origin_offset + s.AA_axis_offset;
    s.BB_current += s.BB_origin_offset + s.BB_axis_offset;
    s.CC_current += s.CC_origin_offset + s.CC_axis_offset;
    s.origin_index = 1;
    p[5220] = 1.0;
    s.origin_offset_x = p[5221];
    s.origin_offset_y = p[5222];
    s.origin_offset_z = p[5223];
    s.AA_origin_offset = p[5224];
    s.BB_origin_offset = p[5225];
    s.CC_origin_offset = p[5226];
    s.axis_offset_x = s.axis_offset_y = s.axis_offset_z = 0;
    s.AA_axis_offset = s.BB_axis_offset = s.CC_axis_offset = 0;
    s.current_x -= s.origin_offset_x;
    s.current_y -= s.origin_offset_y;
    s.current_z -= s.origin_offset_z;
    s.AA_current -= s.AA_origin_offset;
    s.BB_current -= s.BB_origin_offset;
    s.CC_current -= s.CC_origin_offset;
    canon.SET_ORIGIN_OFFSETS(s.origin_offset_x, s.origin_offset_y, s.origin_offset_z,
                             s.AA_origin_offset, s.BB_origin_offset, s.CC_origin_offset, 1, true);
    // Plane, overrides and coolant are signalled only when their state differs, while the spindle
    // stop is always sent.
    if (s.plane != CANON_PLANE_XY) {
        canon.SELECT_PLANE(CANON_PLANE_XY);
        s.plane = CANON_PLANE_XY;
    }
    s.distance_mode = MODE_ABSOLUTE;
    s.feed_mode = UNITS_PER_MINUTE;
    if (s.FEED_OVERRIDE != ONN) {
        canon.ENABLE_FEED_OVERRIDE();
        s.FEED_OVERRIDE = ONN;
    }
    if (s.speed_override != ONN) {
        canon.ENABLE_SPEED_OVERRIDE();
        s.speed_override = ONN;
    }
    // Cutter compensation is cleared in the state only, with no canonical call, and the programmed
    // point is forgotten.
    s.cutter_comp_side = 0;
    s.program_x = UNKNOWN;
    s.program_y = UNKNOWN;
    canon.STOP_SPINDLE_TURNING();
    s.spindle_turning = CANON_STOPPED;
    // The modal motion returns to G1 without any move being made.
    s.motion_mode = G_1;
    if (s.mist == ONN) {
        canon.MIST_OFF();
        s.mist = OFF;
    }
    if (s.flood == ONN) {
        canon.FLOOD_OFF();
        s.flood = OFF;
    }
    if (code == 30)
        canon.PALLET_SHUTTLE();
    canon.PROGRAM_END();
    return RS274NGC_EXIT;
}

} // namespace

// Runs one block: comment, feed mode, feed rate, spindle speed and tool selection, then M codes,
// then G codes with the motion, and the stop last. A move on an M2 line is therefore made before
// the program ends.
int32_t execute_block(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "execute_block";
    int32_t res = 0;
    // The result is not checked; convert_comment only ever returns OK.
    if (b.comment.length > 0)
        convert_comment(b.comment, canon);
    // Feed mode is set before F. In inverse-time mode, F is then neither sent nor stored as the
    // feed rate.
    if (b.g_modes[5] != -1)
        s.feed_mode = b.g_modes[5] == G_93 ? INVERSE_TIME : UNITS_PER_MINUTE;
    if (b.f_number > -1.0 && s.feed_mode == UNITS_PER_MINUTE) {
        canon.SET_FEED_RATE(b.f_number);
        s.feed_rate = b.f_number;
    }
    if (b.s_number > -1.0) {
        canon.SET_SPINDLE_SPEED(b.s_number);
        s.speed = b.s_number;
    }
    if (b.t_number != -1) {
        // A tool number above tool_max stops the block before any M or G code of it is run.
        if (CHK(s, b.t_number > s.tool_max, NCE_SELECTED_TOOL_SLOT_NUMBER_TOO_LARGE, res, name))
            return res;
        canon.SELECT_TOOL(b.t_number);
        s.selected_tool_slot = b.t_number;
    }
    if (CHP(s, convert_m(b, s, canon), res, name))
        return res;
    if (CHP(s, convert_g(b, s, canon), res, name))
        return res;
    if (b.m_modes[4] != -1) {
        const int32_t stop = convert_stop(b, s, canon);
        // EXIT is returned directly, because CHP would treat any non-zero result as an error and
        // add a name.
        if (stop == RS274NGC_EXIT)
            return RS274NGC_EXIT;
        if (CHP(s, stop, res, name))
            return res;
    }
    // With probe_flag on, the caller gets RS274NGC_EXECUTE_FINISH instead of OK.
    return s.probe_flag == ONN ? RS274NGC_EXECUTE_FINISH : RS274NGC_OK;
}

} // namespace sparvel::interp
