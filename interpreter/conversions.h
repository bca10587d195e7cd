#pragma once
// The conversions of a parsed block into canonical calls, one group of
// routines per file: the order of execution (execute_block.cpp), program stops
// (program_stops.cpp), motion and arcs (motion.cpp), the modal settings and
// coordinate systems (coordinate_systems.cpp), cutter radius compensation
// (cutter_comp.cpp), canned cycles (canned_cycles.cpp), probing and reference
// moves (probe_home.cpp), and tool offsets, tool change and inputs
// (tool_conversions.cpp).
// Every routine returns 0 or an error code unless it says otherwise.

#include <cstdint>
#include <string_view>

#include "interpreter/canon.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

// --- order of execution ------------------------------------------------------
int32_t convert_comment(const ShortString& comment, Canon& canon);
int32_t convert_feed_rate(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_speed(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_tool_select(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_stop(TBlock_struct& block, TSetup_struct& settings, Canon& canon);

// --- motion -----------------------------------------------------------------
void find_ends(const TBlock_struct& block, const TSetup_struct& settings, double& px, double& py,
               double& pz, double& AA_p, double& BB_p, double& CC_p);
int32_t convert_straight(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_arc(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon,
                    double tolerance);
int32_t convert_arc2(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon,
                     double& current1, double& current2, double& current3, double end1, double end2,
                     double end3, double AA_end, double BB_end, double CC_end, double offset1,
                     double offset2, double tolerance);
int32_t arc_data_ijk(TSetup_struct& settings, int32_t move, double current_x, double current_y,
                     double end_x, double end_y, double i_number, double j_number, double& center_x,
                     double& center_y, int32_t& turn, double tolerance);
int32_t arc_data_r(TSetup_struct& settings, int32_t move, double current_x, double current_y,
                   double end_x, double end_y, double radius, double& center_x, double& center_y,
                   int32_t& turn);
void inverse_time_rate_straight(double end_x, double end_y, double end_z, double AA_end,
                                double BB_end, double CC_end, const TBlock_struct& block,
                                TSetup_struct& settings, Canon& canon);
void inverse_time_rate_arc(double x1, double y1, double z1, double cx, double cy, int32_t turn,
                           double x2, double y2, double z2, const TBlock_struct& block,
                           TSetup_struct& settings, Canon& canon);
double find_straight_length(double x2, double y2, double z2, double AA_2, double BB_2, double CC_2,
                            double x1, double y1, double z1, double AA_1, double BB_1, double CC_1);
double find_arc_length(double x1, double y1, double z1, double center_x, double center_y,
                       int32_t turn, double x2, double y2, double z2);
double find_turn(double x1, double y1, double center_x, double center_y, int32_t turn, double x2,
                 double y2);

// --- modal settings and coordinate systems ------------------------------------
int32_t convert_set_plane(int32_t g_code, TSetup_struct& settings, Canon& canon);
int32_t convert_length_units(int32_t g_code, TSetup_struct& settings, Canon& canon);
int32_t convert_distance_mode(int32_t g_code, TSetup_struct& settings);
int32_t convert_feed_mode(int32_t g_code, TSetup_struct& settings);
int32_t convert_control_mode(int32_t g_code, TSetup_struct& settings, Canon& canon);
int32_t convert_coordinate_system(int32_t g_code, TSetup_struct& settings, Canon& canon);
int32_t convert_setup(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_axis_offsets(int32_t g_code, TBlock_struct& block, TSetup_struct& settings,
                             Canon& canon);
// The work offsets of the active system plus the G92 offsets, to the layer.
void issueOriginOffsets(TSetup_struct& settings, Canon& canon);
// Makes the current position absolute with the old work offsets, loads the
// offsets of system `index` from the parameters and makes the position
// relative to them again.
void switchWorkOffsets(TSetup_struct& settings, int32_t index);

// --- tools, compensation, cycles, probing, reference moves, inputs -----------
int32_t convert_cutter_compensation(int32_t g_code, TBlock_struct& block, TSetup_struct& settings,
                                    Canon& canon);
int32_t convert_tool_length_offset(int32_t g_code, TBlock_struct& block, TSetup_struct& settings,
                                   Canon& canon);
int32_t convert_retract_mode(int32_t g_code, TSetup_struct& settings);
int32_t convert_home(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_probe(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_cycle(int32_t motion, TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_straight_comp(int32_t move, TBlock_struct& block, TSetup_struct& settings,
                              Canon& canon, double px, double py, double end_z, double AA_end,
                              double BB_end, double CC_end);
int32_t convert_arc_comp(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon,
                         double end_x, double end_y, double end_z, double AA_end, double BB_end,
                         double CC_end, double tolerance);
int32_t convert_tool_change(TSetup_struct& settings, Canon& canon);
int32_t convert_wait_input(TBlock_struct& block, TSetup_struct& settings, Canon& canon);
int32_t convert_tool_length_from_measure(TBlock_struct& block, TSetup_struct& settings,
                                         Canon& canon);

// Compensation is applied to moves when a side is chosen and the radius is positive.
inline bool cutterCompensationActive(const TSetup_struct& s) {
    return s.cutter_comp_side != 0 && s.cutter_comp_radius > 0;
}

} // namespace sparvel::interp
