// The simple modal settings (plane, units, distance, feed and control mode) and
// the coordinate systems: the nine work offsets kept in the parameters, G10 L2,
// and the G92 offsets.

#include <array>
#include <cmath>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

// Parameter number of axis k (0 X .. 5 C) of coordinate system n (1 .. 9).
size_t workOffsetParameter(int32_t n, int32_t k) {
    // Systems sit 20 parameters apart, and k runs 0 to 5 in X, Y, Z, A, B, C order: system 1 X is
    // 5221 and system 9 C is 5386 (5201 + 180 + 5).
    return static_cast<size_t>(5201 + 20 * n + k);
}

// First of the six parameters 5211 to 5216 that keep the G92 offsets, X to C, so that G92.3 can
// restore them after G92.2.
constexpr size_t G92_PARAMETER = 5211;

// Pointers to the position, the work offset and the G92 offset of each axis in X .. C order, so
// the loops below treat all six axes alike. They point into the settings passed to axisRefs and
// are valid only while those settings live.
struct AxisRefs {
    double* current[6];
    double* origin[6];
    double* axis[6];
};

AxisRefs axisRefs(TSetup_struct& s) {
    return {{&s.current_x, &s.current_y, &s.current_z, &s.AA_current, &s.BB_current, &s.CC_current},
            {&s.origin_offset_x, &s.origin_offset_y, &s.origin_offset_z, &s.AA_origin_offset,
             &s.BB_origin_offset, &s.CC_origin_offset},
            {&s.axis_offset_x, &s.axis_offset_y, &s.axis_offset_z, &s.AA_axis_offset,
             &s.BB_axis_offset, &s.CC_axis_offset}};
}

// The axis words of a block in X .. C order; null for a missing word.
std::array<const double*, 6> axisWords(const TBlock_struct& b) {
    // The pointers point into the block itself, so the array must not outlive b.
    return {b.x_flag == ONN ? &b.x_number : nullptr, b.y_flag == ONN ? &b.y_number : nullptr,
            b.z_flag == ONN ? &b.z_number : nullptr, b.a_flag == ONN ? &b.a_number : nullptr,
            b.b_flag == ONN ? &b.b_number : nullptr, b.c_flag == ONN ? &b.c_number : nullptr};
}

} // namespace

// The layer gets one sum per axis, the work offset plus the G92 offset: origin_offset_x 5 and
// axis_offset_x 2 give 7.
void issueOriginOffsets(TSetup_struct& s, Canon& canon) {
    canon.SET_ORIGIN_OFFSETS(
        s.origin_offset_x + s.axis_offset_x, s.origin_offset_y + s.axis_offset_y,
        s.origin_offset_z + s.axis_offset_z, s.AA_origin_offset + s.AA_axis_offset,
        s.BB_origin_offset + s.BB_axis_offset, s.CC_origin_offset + s.CC_axis_offset,
        s.origin_index, true);
}

// current is kept relative to the work offset, so adding the old offset and subtracting the new
// one keeps the machine position. With current_x 10, an old origin of 5 and a new offset parameter
// of 20: 10 + 5 = 15, then 15 - 20 = -5.
void switchWorkOffsets(TSetup_struct& s, int32_t index) {
    const AxisRefs r = axisRefs(s);
    for (int32_t k = 0; k < 6; ++k) {
        *r.current[k] += *r.origin[k];
        *r.origin[k] = s.parameters[workOffsetParameter(index, k)];
        *r.current[k] -= *r.origin[k];
    }
}

// G17 is always accepted; G18 and G19 are refused while a compensation side is set. The layer is
// told before the settings change, and an error leaves both untouched.
int32_t convert_set_plane(int32_t g_code, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_set_plane";
    int32_t res = 0;
    int32_t plane;
    if (g_code == G_17) {
        plane = CANON_PLANE_XY;
    } else if (g_code == G_18) {
        if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_USE_XZ_PLANE_WITH_CUTTER_RADIUS_COMP, res,
                name))
            return res;
        plane = CANON_PLANE_XZ;
    } else if (g_code == G_19) {
        if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_USE_YZ_PLANE_WITH_CUTTER_RADIUS_COMP, res,
                name))
            return res;
        plane = CANON_PLANE_YZ;
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_G17_G18_OR_G19, name);
    }
    canon.SELECT_PLANE(plane);
    s.plane = plane;
    return RS274NGC_OK;
}

// Only G21 passes: G20 is refused with its own error, and any other code is a bug code. The checks
// run in this order, so an active compensation side is reported before anything about the units.
int32_t convert_length_units(int32_t g_code, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_length_units";
    int32_t res = 0;
    if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_CHANGE_UNITS_WITH_CUTTER_RADIUS_COMP, res, name))
        return res;
    if (CHK(s, g_code == G_20, NCE_UNITS_INCH_UNSUPPORTED, res, name))
        return res;
    if (CHK(s, g_code != G_21, NCE_BUG_CODE_NOT_G20_OR_G21, res, name))
        return res;
    // USE_LENGTH_UNITS is issued on each G21, even when millimetres are already in force.
    canon.USE_LENGTH_UNITS(CANON_UNITS_MM);
    // Coming from other units, the X, Y and Z position, work offsets and G92 offsets are scaled by
    // 25.4, so 1 becomes 25.4. A, B and C are left as they are.
    if (s.length_units != CANON_UNITS_MM) {
        s.length_units = CANON_UNITS_MM;
        for (double* v :
             {&s.current_x, &s.current_y, &s.current_z, &s.axis_offset_x, &s.axis_offset_y,
              &s.axis_offset_z, &s.origin_offset_x, &s.origin_offset_y, &s.origin_offset_z})
            *v *= MM_PER_INCH;
    }
    return RS274NGC_OK;
}

int32_t convert_distance_mode(int32_t g_code, TSetup_struct& s) {
    static constexpr std::string_view name = "convert_distance_mode";
    if (g_code == G_90)
        s.distance_mode = MODE_ABSOLUTE;
    else if (g_code == G_91)
        s.distance_mode = MODE_INCREMENTAL;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G90_OR_G91, name);
    return RS274NGC_OK;
}

int32_t convert_feed_mode(int32_t g_code, TSetup_struct& s) {
    static constexpr std::string_view name = "convert_feed_mode";
    if (g_code == G_93)
        s.feed_mode = INVERSE_TIME;
    else if (g_code == G_94)
        s.feed_mode = UNITS_PER_MINUTE;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G93_OR_G94, name);
    return RS274NGC_OK;
}

// G61 selects CANON_EXACT_PATH and G61.1 selects CANON_EXACT_STOP.
int32_t convert_control_mode(int32_t g_code, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_control_mode";
    int32_t mode;
    if (g_code == G_61)
        mode = CANON_EXACT_PATH;
    else if (g_code == G_61_1)
        mode = CANON_EXACT_STOP;
    else if (g_code == G_64)
        mode = CANON_CONTINUOUS;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G61_G61_1_OR_G64, name);
    canon.SET_MOTION_CONTROL_MODE(mode);
    s.control_mode = mode;
    return RS274NGC_OK;
}

int32_t convert_coordinate_system(int32_t g_code, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_coordinate_system";
    int32_t n;
    // The two formulas map the code to the system number n that workOffsetParameter reads.
    // Parameter 5220 records it as the active system.
    if (g_code >= G_54 && g_code <= G_59 && g_code % 10 == 0)
        n = (g_code - 530) / 10;
    else if (g_code >= G_59_1 && g_code <= G_59_3)
        n = g_code - 584;
    else
        return ERM(s, NCE_BUG_CODE_NOT_IN_RANGE_G54_TO_G593, name);
    s.origin_index = n;
    s.parameters[5220] = n;
    switchWorkOffsets(s, n);
    // Issued also when the system was already active.
    issueOriginOffsets(s, canon);
    return RS274NGC_OK;
}

int32_t convert_setup(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    // P is rounded to the nearest whole number after 0.0001 is added, so P2 and P1.99995 both give
    // 2.
    const auto n = static_cast<int32_t>(std::lround(b.p_number + 0.0001));
    const auto words = axisWords(b);
    // Only axes with a word are written; the others keep their stored offsets.
    for (int32_t k = 0; k < 6; ++k)
        if (words[static_cast<size_t>(k)])
            s.parameters[workOffsetParameter(n, k)] = *words[static_cast<size_t>(k)];
    // When the active system is changed, its new offsets are loaded at once and sent to the layer.
    // Another system's values wait until that system is selected.
    if (n == s.origin_index) {
        switchWorkOffsets(s, n);
        issueOriginOffsets(s, canon);
    }
    return RS274NGC_OK;
}

int32_t convert_axis_offsets(int32_t g_code, TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_axis_offsets";
    int32_t res = 0;
    if (CHK(s, s.cutter_comp_side != 0, NCE_CANNOT_CHANGE_AXIS_OFFSETS_WITH_CUTTER_RADIUS_COMP, res,
            name))
        return res;
    const AxisRefs r = axisRefs(s);
    auto& p = s.parameters;
    // G92 sets the G92 offset so the current point reads the given word while the machine position
    // (current + axis) stays the same. With current_x 10, axis 0 and X0, axis becomes 10 and
    // current becomes 0.
    if (g_code == G_92) {
        const auto words = axisWords(b);
        for (size_t k = 0; k < 6; ++k) {
            if (!words[k])
                continue;
            *r.axis[k] = *r.current[k] + *r.axis[k] - *words[k];
            *r.current[k] = *words[k];
        }
        // The layer is told before parameters 5211 to 5216 store the new offsets.
        issueOriginOffsets(s, canon);
        for (size_t k = 0; k < 6; ++k)
            p[G92_PARAMETER + k] = *r.axis[k];
    } else if (g_code == G_92_1 || g_code == G_92_2) {
        for (size_t k = 0; k < 6; ++k)
            *r.current[k] += *r.axis[k];
        canon.SET_ORIGIN_OFFSETS(s.origin_offset_x, s.origin_offset_y, s.origin_offset_z,
                                 s.AA_origin_offset, s.BB_origin_offset, s.CC_origin_offset,
                                 s.origin_index, true);
        for (size_t k = 0; k < 6; ++k) {
            *r.axis[k] = 0.0;
            if (g_code == G_92_1)
                p[G92_PARAMETER + k] = 0.0;
        }
    } else if (g_code == G_92_3) {
        // G92.3 restores the stored offsets and moves current by the difference, so the machine
        // position is unchanged. Every axis is restored, with or without a word.
        for (size_t k = 0; k < 6; ++k) {
            *r.current[k] = *r.current[k] + *r.axis[k] - p[G92_PARAMETER + k];
            *r.axis[k] = p[G92_PARAMETER + k];
        }
        issueOriginOffsets(s, canon);
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_IN_G92_SERIES, name);
    }
    return RS274NGC_OK;
}

} // namespace sparvel::interp
