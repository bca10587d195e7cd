#pragma once
// Constants and small records shared by the interpreter core and the canonical
// call layer.

#include "interpreter/interpreter_mode.h"

#include <cstdint>

namespace sparvel::interp {

inline constexpr int32_t CANON_TOOL_MAX = 256;
inline constexpr int32_t CANON_TOOL_ENTRY_LEN = 256;
inline constexpr int32_t CANON_PLANE_XY = 1, CANON_PLANE_YZ = 2, CANON_PLANE_XZ = 3;
inline constexpr int32_t CANON_UNITS_INCHES = 1, CANON_UNITS_MM = 2, CANON_UNITS_CM = 3;
inline constexpr int32_t CANON_EXACT_STOP = 1, CANON_EXACT_PATH = 2, CANON_CONTINUOUS = 3;
inline constexpr int32_t CANON_SYNCHED = 1, CANON_INDEPENDENT = 2;
inline constexpr int32_t CANON_STOPPED = 1, CANON_CLOCKWISE = 2, CANON_COUNTERCLOCKWISE = 3;
inline constexpr int32_t CANON_WORKPIECE = 1, CANON_XYZ = 2;
inline constexpr int32_t CANON_SIDE_RIGHT = 1, CANON_SIDE_LEFT = 2, CANON_SIDE_OFF = 3;
inline constexpr int32_t CANON_AXIS_X = 1, CANON_AXIS_Y = 2, CANON_AXIS_Z = 3, CANON_AXIS_A = 4,
                         CANON_AXIS_B = 5, CANON_AXIS_C = 6;
inline constexpr int32_t CANON_TOOLCHANGE_AUTO = 0, CANON_TOOLCHANGE_MANUAL = 1,
                         CANON_TOOLCHANGE_NONE = 2;

inline constexpr double MM_PER_INCH = 25.4;

using CANON_PLANE = int32_t;
using CANON_UNITS = int32_t;
using CANON_MOTION_MODE = int32_t;
using CANON_SPEED_FEED_MODE = int32_t;
using CANON_DIRECTION = int32_t;
using CANON_FEED_REFERENCE = int32_t;
using CANON_SIDE = int32_t;
using CANON_AXIS = int32_t;

struct CANON_TOOL_TABLE {
    int32_t id = 0;
    double length = 0;   // mm
    double diameter = 0; // mm
};

// The one interpreter mode of the program, which the toolpath model, the
// generator and the machine state read as well.
using sparvel::TInterpreterMode;

} // namespace sparvel::interp
