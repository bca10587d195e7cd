#pragma once
// The interpreter's whole state (the setup) and one parsed line (the block).
// Both are plain values: the front end copies the setup whole around single-line
// interpretations, so nothing here owns memory behind a pointer.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/canon_types.h"
#include "interpreter/program_text.h"
#include "platform/short_string.h"

namespace sparvel::interp {

inline constexpr int32_t RS274NGC_TEXT_SIZE = 255;
inline constexpr int32_t RS274NGC_MAX_PARAMETERS = 5400;
inline constexpr int32_t RS274NGC_ACTIVE_G_CODES = 12;
inline constexpr int32_t RS274NGC_ACTIVE_M_CODES = 7;
inline constexpr int32_t RS274NGC_ACTIVE_SETTINGS = 3;
inline constexpr int32_t MAX_M_MODES = 22;
inline constexpr int32_t MAX_EMS = 4;
inline constexpr int32_t OFF = 0;
inline constexpr int32_t ONN = 1;
// The probe flag once the run side has ended the probe and before the core
// has taken its result.
inline constexpr int32_t PROBE_DONE = 2;
inline constexpr int32_t UNITS_PER_MINUTE = 0;
inline constexpr int32_t INVERSE_TIME = 1;
inline constexpr int32_t RIGHT = 1;
inline constexpr int32_t LEFT = 2;
inline constexpr int32_t USER_PAR_START = 1000;
inline constexpr int32_t USER_PAR_END = 1200;
inline constexpr double G83_RAPID_DELTA = 0.01;

// Room for parameter settings on one line and for names on the error stack.
inline constexpr int32_t MAX_PARAMETER_SETTINGS = 50;
inline constexpr int32_t ERROR_STACK_SIZE = 51;
inline constexpr int32_t ERROR_STACK_NAMES = 49;

enum TDistanceMode : int32_t { MODE_ABSOLUTE = 0, MODE_INCREMENTAL = 1 };
enum TRetractMode : int32_t { R_PLANE = 0, OLD_Z = 1 };
using ON_OFF = int32_t;

// G codes are ten times their number.
inline constexpr int32_t G_0 = 0, G_1 = 10, G_2 = 20, G_3 = 30, G_4 = 40, G_10 = 100;
inline constexpr int32_t G_17 = 170, G_18 = 180, G_19 = 190, G_20 = 200, G_21 = 210;
inline constexpr int32_t G_28 = 280, G_30 = 300, G_30_1 = 301, G_30_2 = 302, G_30_3 = 303,
                         G_30_4 = 304, G_30_5 = 305, G_38_2 = 382;
inline constexpr int32_t G_40 = 400, G_41 = 410, G_42 = 420, G_43 = 430, G_43_1 = 431, G_49 = 490;
inline constexpr int32_t G_53 = 530, G_54 = 540, G_55 = 550, G_56 = 560, G_57 = 570, G_58 = 580,
                         G_59 = 590, G_59_1 = 591, G_59_2 = 592, G_59_3 = 593;
inline constexpr int32_t G_61 = 610, G_61_1 = 611, G_64 = 640;
inline constexpr int32_t G_80 = 800, G_81 = 810, G_82 = 820, G_83 = 830, G_84 = 840, G_85 = 850,
                         G_86 = 860, G_87 = 870, G_88 = 880, G_89 = 890;
inline constexpr int32_t G_90 = 900, G_91 = 910, G_92 = 920, G_92_1 = 921, G_92_2 = 922,
                         G_92_3 = 923, G_93 = 930, G_94 = 940, G_98 = 980, G_99 = 990;

// Operation codes of the expression language.
inline constexpr int32_t OPABS = 1, OPACOS = 2, OPASIN = 3, OPATAN = 4, OPCOS = 5, OPEXP = 6,
                         OPFIX = 7, OPFUP = 8, OPLN = 9, OPROUND = 10, OPSIN = 11, OPSQRT = 12,
                         OPTAN = 13;
inline constexpr int32_t NO_OPERATION = 0, OPDIVIDED_BY = 1, OPMODULO = 2, OPPOWER = 3, OPTIMES = 4,
                         OPAND2 = 5, OPEXCLUSIVE_OR = 6, OPMINUS = 7, OPNON_EXCLUSIVE_OR = 8,
                         OPPLUS = 9, OPRIGHT_BRACKET = 10;

inline constexpr double TOLERANCE_INCH = 0.0005;
inline constexpr double TOLERANCE_CONCAVE_CORNER = 0.05;
inline constexpr double TINY = 1e-12;
inline constexpr double UNKNOWN = 1e-20;
inline constexpr double PI = 3.14159265358979323846;
inline constexpr double PI2 = PI / 2.0;
inline constexpr double TWO_PI = 2.0 * PI;

using TParameterArray = std::array<double, RS274NGC_MAX_PARAMETERS>;

struct TBlock_struct {
    ON_OFF a_flag = OFF;
    double a_number = 0;
    ON_OFF b_flag = OFF;
    double b_number = 0;
    ON_OFF c_flag = OFF;
    double c_number = 0;
    ShortString comment;
    int32_t d_number = -1;
    double f_number = -1.0;
    std::array<int32_t, 14> g_modes{};
    int32_t h_number = -1;
    ON_OFF i_flag = OFF;
    double i_number = 0;
    ON_OFF j_flag = OFF;
    double j_number = 0;
    ON_OFF k_flag = OFF;
    double k_number = 0;
    int32_t l_number = -1;
    int32_t line_number = -1;
    int32_t motion_to_be = -1;
    int32_t m_count = 0;
    std::array<int32_t, MAX_M_MODES + 1> m_modes{};
    double p_number = -1.0;
    double q_number = -1.0;
    ON_OFF r_flag = OFF;
    double r_number = 0;
    double s_number = -1.0;
    int32_t t_number = -1;
    ON_OFF x_flag = OFF;
    double x_number = 0;
    ON_OFF y_flag = OFF;
    double y_number = 0;
    ON_OFF z_flag = OFF;
    double z_number = 0;
};

// A flag of the setup that another thread changes while the interpreter
// thread reads it (the run side ends a probe). Every access is atomic; a copy
// of the setup takes the value the flag holds at that moment.
class SharedFlag {
public:
    constexpr SharedFlag(int32_t value = OFF) noexcept : value_(value) {}
    SharedFlag(const SharedFlag& other) noexcept : value_(other.load()) {}
    SharedFlag& operator=(const SharedFlag& other) noexcept {
        store(other.load());
        return *this;
    }
    SharedFlag& operator=(int32_t value) noexcept {
        store(value);
        return *this;
    }
    operator int32_t() const noexcept { return load(); }
    int32_t load() const noexcept { return value_.load(); }
    void store(int32_t value) noexcept { value_.store(value); }
    // `desired` only where the flag still holds `expected`.
    bool exchangeIf(int32_t expected, int32_t desired) noexcept {
        return value_.compare_exchange_strong(expected, desired);
    }

private:
    std::atomic<int32_t> value_;
};

struct TSetup_struct {
    int32_t c_counter = 0;
    double AA_axis_offset = 0, AA_current = 0, AA_origin_offset = 0;
    double BB_axis_offset = 0, BB_current = 0, BB_origin_offset = 0;
    double CC_axis_offset = 0, CC_current = 0, CC_origin_offset = 0;
    std::array<int32_t, RS274NGC_ACTIVE_G_CODES> active_g_codes{};
    std::array<int32_t, RS274NGC_ACTIVE_M_CODES> active_m_codes{};
    std::array<double, RS274NGC_ACTIVE_SETTINGS> active_settings{};
    // Whether the mode entries of the two arrays above still match the modes:
    // cleared by whatever sets the modes outside a block.
    bool active_modes_current = false;
    double axis_offset_x = 0, axis_offset_y = 0, axis_offset_z = 0;
    TBlock_struct block1;
    ShortString blocktext;
    int32_t control_mode = 0;
    int32_t current_slot = 0;
    double current_x = 0, current_y = 0, current_z = 0;
    double cutter_comp_radius = 0;
    int32_t cutter_comp_side = 0;
    double cycle_cc = 0, cycle_i = 0, cycle_j = 0, cycle_k = 0;
    int32_t cycle_l = 0;
    double cycle_p = 0, cycle_q = 0, cycle_r = 0;
    TDistanceMode distance_mode = MODE_ABSOLUTE;
    int32_t feed_mode = UNITS_PER_MINUTE;
    int32_t FEED_OVERRIDE = OFF;
    double feed_rate = 0;
    ShortString filename;
    // The program being read, one entry per line; owned by the caller.
    const ProgramText* FILE_POINTER = nullptr;
    int32_t flood = 0;
    int32_t length_offset_index = 0;
    int32_t length_units = 0;
    int32_t line_length = 0;
    int32_t mist = 0;
    int32_t motion_mode = 0;
    int32_t origin_index = 0;
    double origin_offset_x = 0, origin_offset_y = 0, origin_offset_z = 0;
    TParameterArray parameters{};
    int32_t parameter_occurrence = 0;
    std::array<int32_t, MAX_PARAMETER_SETTINGS> parameter_numbers{};
    std::array<double, MAX_PARAMETER_SETTINGS> parameter_values{};
    int32_t percent_flag = OFF;
    int32_t plane = 0;
    // ONN from a probing move until the run side ends it, PROBE_DONE from then
    // until the core has taken the result: a probe the run side ends before the
    // core looks is still a probe to finish.
    SharedFlag probe_flag{OFF};
    double program_x = 0, program_y = 0;
    TRetractMode retract_mode = R_PLANE;
    int32_t selected_tool_slot = 0;
    int32_t sequence_number = 0;
    double speed = 0;
    int32_t speed_feed_mode = 0;
    int32_t speed_override = OFF;
    int32_t spindle_turning = 0;
    std::array<ShortString, ERROR_STACK_SIZE> stack{};
    int32_t stack_index = 0;
    double tool_length_offset = 0;
    int32_t tool_max = 0;
    std::array<CANON_TOOL_TABLE, CANON_TOOL_MAX + 1> tool_table{};
    int32_t tool_table_index = 0;
    double traverse_rate = 0;
    bool macro_flag = false;
};

} // namespace sparvel::interp
