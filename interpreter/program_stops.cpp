// The program stops of group 4, and the reset of the modal state that ends a
// program with M2 or M30.

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// M2 and M30: coordinate system 1 without G92 offsets, XY plane, absolute
// distances, feed per minute, overrides on, compensation, spindle and coolant off.
void resetForProgramEnd(TSetup_struct& s, Canon& canon) {
    // Each current coordinate takes in its G92 offset before the offsets are zeroed, so it names
    // the same point without them: X 10 with a G92 offset of 5 becomes 15.
    s.current_x += s.axis_offset_x;
    s.current_y += s.axis_offset_y;
    s.current_z += s.axis_offset_z;
    s.AA_current += s.AA_axis_offset;
    s.BB_current += s.BB_axis_offset;
    s.CC_current += s.CC_axis_offset;
    s.axis_offset_x = s.axis_offset_y = s.axis_offset_z = 0;
    s.AA_axis_offset = s.BB_axis_offset = s.CC_axis_offset = 0;
    s.origin_index = 1;
    // Parameter 5220 records coordinate system 1, matching origin_index.
    s.parameters[5220] = 1.0;
    switchWorkOffsets(s, 1);
    // Sent after switchWorkOffsets, so the origin offsets now in the setup are the ones that go
    // out.
    canon.SET_ORIGIN_OFFSETS(s.origin_offset_x, s.origin_offset_y, s.origin_offset_z,
                             s.AA_origin_offset, s.BB_origin_offset, s.CC_origin_offset, 1, true);
    // Plane, overrides, mist and flood are sent only when they change, while the spindle stop
    // always goes out.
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
    s.cutter_comp_side = 0;
    s.program_x = UNKNOWN;
    s.program_y = UNKNOWN;
    canon.STOP_SPINDLE_TURNING();
    s.spindle_turning = CANON_STOPPED;
    s.motion_mode = G_1;
    if (s.mist == ONN) {
        canon.MIST_OFF();
        s.mist = OFF;
    }
    if (s.flood == ONN) {
        canon.FLOOD_OFF();
        s.flood = OFF;
    }
}

} // namespace

int32_t convert_stop(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_stop";
    switch (b.m_modes[4]) {
    case 0:
        canon.PROGRAM_STOP();
        return RS274NGC_OK;
    case 60:
        canon.PALLET_SHUTTLE();
        canon.PROGRAM_STOP();
        return RS274NGC_OK;
    case 1:
        canon.OPTIONAL_PROGRAM_STOP();
        return RS274NGC_OK;
    case 2:
    case 30:
        // M2 and M30 both reset the modal state, and M30 also shuttles the pallet before the end.
        // RS274NGC_EXIT makes the interpreter thread stop reading.
        resetForProgramEnd(s, canon);
        if (b.m_modes[4] == 30)
            canon.PALLET_SHUTTLE();
        canon.PROGRAM_END();
        return RS274NGC_EXIT;
    default:
        return ERM(s, NCE_BUG_CODE_NOT_M0_M1_M2_M30_M60, name);
    }
}

} // namespace sparvel::interp
