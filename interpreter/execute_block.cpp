// The order in which the parts of a block are converted, which is the order of
// their canonical calls: comment, feed mode, F, S, T, the M codes, the G codes,
// the program stop.

#include "interpreter/execute.h"

#include <string_view>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/rs274ngc.h"

namespace sparvel::interp {
namespace {

// Groups 10 to 13 carry outputs 0 to 3 (M90 .. M97), groups 19 to 22 outputs
// 4 to 7 (M200 .. M207); the even code of each pair switches on.
void convert_aux_outputs(const TBlock_struct& b, Canon& canon) {
    // Each of the eight groups is tested on its own, so one block can switch several outputs at
    // once; an unset group (-1) is skipped without a call.
    for (int32_t group : {10, 11, 12, 13, 19, 20, 21, 22}) {
        const int32_t code = b.m_modes[static_cast<size_t>(group)];
        if (code == -1)
            continue;
        // Groups 10 to 13 become outputs 0 to 3, and groups 19 to 22 become outputs 4 to 7. For
        // example, group 12 gives output 2 and group 20 gives output 5.
        const int32_t output = group <= 13 ? group - 10 : group - 15;
        if (code % 2 == 0)
            canon.AUX_ON(output);
        else
            canon.AUX_OFF(output);
    }
}

// Called only for a block with M codes: on most lines every group is unset.
int32_t convert_m(TBlock_struct& b, TSetup_struct& s, Rs274ngc& core) {
    static constexpr std::string_view name = "convert_m";
    int32_t res = 0;
    Canon& canon = core.canon();
    const auto& m = b.m_modes;
    // The tool change (group 6) is converted first, so a spindle or coolant code on the same line
    // acts only after the change is recorded.
    if (m[6] != -1) {
        // The slot is captured before convert_tool_change runs. The change macro then receives the
        // slot held before the change and s.current_slot as it stands afterwards.
        const int32_t unloaded = s.current_slot;
        if (CHP(s, convert_tool_change(s, canon), res, name))
            return res;
        // An SD program runs without the program: the change macros go into
        // it. They run after the change is recorded, so that a spindle start
        // or a tool code of the load macro is what remains in force.
        if (core.savingToSDFile()) {
            // The macro lines are read into this same block record.
            const TBlock_struct kept = b;
            // The macro result is held in a variable and checked only after the block is restored,
            // so an error still leaves the block as it was parsed.
            const int32_t expanded = core.rs274ngc_do_toolchange(unloaded, s.current_slot);
            b = kept;
            if (CHP(s, expanded, res, name))
                return res;
        }
    }
    // Group 7 holds the spindle code. Any value other than 3, 4 or 5 leaves both the canonical
    // spindle state and s.spindle_turning untouched, and each branch writes the two together.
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
    // The plasma height control is only signalled to the canonical layer; no settings field
    // records it.
    if (m[18] == 17)
        canon.ENABLE_THC();
    else if (m[18] == 18)
        canon.DISABLE_THC();
    // M48 and M49 switch feed and speed override together, both in the canonical layer and in the
    // settings.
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
    // No group test is needed here, because convert_aux_outputs skips each unset group itself.
    convert_aux_outputs(b, canon);
    // An error while waiting for an input returns at once, before length measuring, macros and
    // subroutines are converted.
    if (m[14] != -1 && CHP(s, convert_wait_input(b, s, canon), res, name))
        return res;
    if (m[15] != -1 && CHP(s, convert_tool_length_from_measure(b, s, canon), res, name))
        return res;
    if (m[16] != -1) {
        // The macro's lines are read into this same block record; each call
        // keeps its own copy, so nested calls cannot overwrite it.
        const TBlock_struct kept = b;
        // The group 16 value is passed to the macro call as it stands.
        const int32_t macro = core.rs274ngc_execute_macro(m[16]);
        b = kept;
        if (CHP(s, macro, res, name))
            return res;
    }
    // M98 enters a subroutine and saves the block the same way the macro call does. M99 only
    // returns, with no copy.
    if (m[17] == 98) {
        const TBlock_struct kept = b;
        const int32_t sub = core.convert_execute_sub();
        b = kept;
        if (CHP(s, sub, res, name))
            return res;
    } else if (m[17] == 99) {
        if (CHP(s, core.convert_sub_return(), res, name))
            return res;
    }
    return RS274NGC_OK;
}

// G4 and G53 return at once: the dwell is issued by convert_g before this is called, and G53 has
// no conversion of its own here.
int32_t convert_modal_0(int32_t code, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_modal_0";
    int32_t res = 0;
    if (code == G_4 || code == G_53)
        return RS274NGC_OK;
    if (code == G_10)
        res = convert_setup(b, s, canon);
    else if (code == G_28 || code == G_30 || (code >= G_30_1 && code <= G_30_5))
        res = convert_home(code, b, s, canon);
    else if (code >= G_92 && code <= G_92_3)
        res = convert_axis_offsets(code, b, s, canon);
    else
        return ERM(s, NCE_BUG_CODE_NOT_G4_G10_G28_G30_G53_OR_G92_SERIES, name);
    if (CHP(s, res, res, name))
        return res;
    return RS274NGC_OK;
}

// Only arcs receive the radius tolerance.
int32_t convert_motion(int32_t motion, TBlock_struct& b, TSetup_struct& s, Canon& canon,
                       double tolerance) {
    static constexpr std::string_view name = "convert_motion";
    int32_t res = 0;
    if (motion == G_0 || motion == G_1)
        res = convert_straight(motion, b, s, canon);
    else if (motion == G_2 || motion == G_3)
        res = convert_arc(motion, b, s, canon, tolerance);
    else if (motion == G_38_2)
        res = convert_probe(b, s, canon);
    else if (motion == G_80)
        s.motion_mode = G_80;
    else if (motion >= G_81 && motion <= G_89)
        res = convert_cycle(motion, b, s, canon);
    else
        return ERM(s, NCE_BUG_UNKNOWN_MOTION_CODE, name);
    if (CHP(s, res, res, name))
        return res;
    return RS274NGC_OK;
}

// The groups run in a fixed order: plane, units, cutter compensation, tool length, coordinate
// system, control mode, distance, retract, then group 0. Motion comes last, so group 0 and the
// move see the modes this same line has just set.
int32_t convert_g(TBlock_struct& b, TSetup_struct& s, Rs274ngc& core) {
    static constexpr std::string_view name = "convert_g";
    int32_t res = 0;
    Canon& canon = core.canon();
    const auto& g = b.g_modes;
    if (hasNonMotionGCode(b)) {
        // The dwell is issued directly from the P number, ahead of the modal changes of the line.
        // convert_modal_0 later returns without action for G4.
        if (g[0] == G_4)
            canon.DWELL(b.p_number);
        if (g[2] != -1 && CHP(s, convert_set_plane(g[2], s, canon), res, name))
            return res;
        if (g[6] != -1 && CHP(s, convert_length_units(g[6], s, canon), res, name))
            return res;
        if (g[7] != -1 && CHP(s, convert_cutter_compensation(g[7], b, s, canon), res, name))
            return res;
        if (g[8] != -1 && CHP(s, convert_tool_length_offset(g[8], b, s, canon), res, name))
            return res;
        if (g[12] != -1 && CHP(s, convert_coordinate_system(g[12], s, canon), res, name))
            return res;
        if (g[13] != -1 && CHP(s, convert_control_mode(g[13], s, canon), res, name))
            return res;
        if (g[3] != -1 && CHP(s, convert_distance_mode(g[3], s), res, name))
            return res;
        if (g[10] != -1 && CHP(s, convert_retract_mode(g[10], s), res, name))
            return res;
        // The main window treats a line with a reference search as a homing command.
        if (g[0] == G_30 || (g[0] >= G_30_1 && g[0] <= G_30_5))
            core.IsHomeCMD = true;
        if (g[0] != -1 && CHP(s, convert_modal_0(g[0], b, s, canon), res, name))
            return res;
    }
    // Motion is converted whether or not the line has other G codes; motion_to_be is -1 when the
    // block has no move.
    if (b.motion_to_be != -1 &&
        CHP(s, convert_motion(b.motion_to_be, b, s, canon, core.RadiusTolerance_MM), res, name))
        return res;
    return RS274NGC_OK;
}

} // namespace

// Text is a message when, ignoring blanks anywhere between them and ignoring case, its first
// letters are m, s, g followed by a comma. For example, " M s g ,drill" sends "drill" to MESSAGEO,
// while "msg drill" is sent whole to COMMENTO.
int32_t convert_comment(const ShortString& comment, Canon& canon) {
    std::string_view text(comment.text, comment.length);
    std::string_view rest = text;
    auto skipBlanks = [&] {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    };
    auto letter = [&](char lower) {
        skipBlanks();
        // lower - 'a' + 'A' gives the upper-case form of the same letter, so both cases match.
        if (rest.empty() || (rest.front() != lower && rest.front() != lower - 'a' + 'A'))
            return false;
        rest.remove_prefix(1);
        return true;
    };
    if (letter('m') && letter('s') && letter('g')) {
        skipBlanks();
        if (!rest.empty() && rest.front() == ',') {
            // Blanks after the comma are kept in the message text.
            canon.MESSAGEO(rest.substr(1));
            return RS274NGC_OK;
        }
    }
    // Text that is not a message goes to COMMENTO whole, including any partly matched letters.
    canon.COMMENTO(text);
    return RS274NGC_OK;
}

int32_t convert_feed_rate(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    canon.SET_FEED_RATE(b.f_number);
    s.feed_rate = b.f_number;
    return RS274NGC_OK;
}

int32_t convert_speed(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    canon.SET_SPINDLE_SPEED(b.s_number);
    s.speed = b.s_number;
    return RS274NGC_OK;
}

int32_t convert_tool_select(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_tool_select";
    int32_t res = 0;
    // Only a number above tool_max is refused; tool_max itself is accepted.
    if (CHK(s, b.t_number > s.tool_max, NCE_SELECTED_TOOL_SLOT_NUMBER_TOO_LARGE, res, name))
        return res;
    canon.SELECT_TOOL(b.t_number);
    s.selected_tool_slot = b.t_number;
    return RS274NGC_OK;
}

int32_t execute_block(TBlock_struct& b, TSetup_struct& s, Rs274ngc& core) {
    static constexpr std::string_view name = "execute_block";
    int32_t res = 0;
    Canon& canon = core.canon();
    // The comment conversion always returns OK, so its result is not checked.
    if (b.comment.length > 0)
        convert_comment(b.comment, canon);
    // The feed mode is set before F is tested, so the test below sees this line's mode. For
    // example, with G93 F2 the mode becomes inverse time and no feed rate is set.
    if (b.g_modes[5] != -1 && CHP(s, convert_feed_mode(b.g_modes[5], s), res, name))
        return res;
    // In inverse time the F word belongs to the move itself.
    if (b.f_number > -1.0 && s.feed_mode == UNITS_PER_MINUTE)
        convert_feed_rate(b, s, canon);
    // The test is against -1, so S0 is applied and stops nothing by itself.
    if (b.s_number > -1.0)
        convert_speed(b, s, canon);
    if (b.t_number != -1 && CHP(s, convert_tool_select(b, s, canon), res, name))
        return res;
    if (b.m_count != 0 && CHP(s, convert_m(b, s, core), res, name))
        return res;
    // G codes follow the M codes, so spindle, coolant and tool state are in force before this
    // line's move is issued.
    if (CHP(s, convert_g(b, s, core), res, name))
        return res;
    // The program stop (group 4) is converted last, after any move on the same line.
    if (b.m_modes[4] != -1) {
        const int32_t stop = convert_stop(b, s, canon);
        // RS274NGC_EXIT is returned before CHP sees it, so it is passed on as a result rather than
        // recorded as an error.
        if (stop == RS274NGC_EXIT)
            return RS274NGC_EXIT;
        if (CHP(s, stop, res, name))
            return res;
    }
    // When probe_flag is not OFF, a clean block reports RS274NGC_EXECUTE_FINISH instead of 0.
    return s.probe_flag != OFF ? RS274NGC_EXECUTE_FINISH : RS274NGC_OK;
}

} // namespace sparvel::interp
