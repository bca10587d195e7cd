#pragma once
// Cutter radius compensation in the XY plane: switching it on and off, the
// entry move that reaches the offset point, and the following moves offset
// along their length with an arc around each convex corner. The routines that
// the motion conversions call are declared with them in conversions.h.

#include <cstdint>

#include "interpreter/canon.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

int32_t convert_cutter_compensation_on(int32_t side, TBlock_struct& block, TSetup_struct& settings,
                                       Canon& canon);
int32_t convert_cutter_compensation_off(TSetup_struct& settings);

// Straight moves to the programmed end (px, py): the first one after switching
// on (no programmed point known yet), and every later one.
int32_t convert_straight_comp1(int32_t move, TBlock_struct& block, TSetup_struct& settings,
                               Canon& canon, double px, double py, double end_z, double AA_end,
                               double BB_end, double CC_end);
int32_t convert_straight_comp2(int32_t move, TBlock_struct& block, TSetup_struct& settings,
                               Canon& canon, double px, double py, double end_z, double AA_end,
                               double BB_end, double CC_end);

// XY arcs to the programmed end, the first one and every later one.
int32_t convert_arc_comp1(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, double tolerance);
int32_t convert_arc_comp2(int32_t move, TBlock_struct& block, TSetup_struct& settings, Canon& canon,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, double tolerance);

// Centre and turn of an entry arc whose tool path ends offset from the
// programmed end, from centre offsets or from a radius.
int32_t arc_data_comp_ijk(TSetup_struct& settings, int32_t move, int32_t side, double tool_radius,
                          double current_x, double current_y, double end_x, double end_y,
                          double i_number, double j_number, double& center_x, double& center_y,
                          int32_t& turn, double tolerance);
int32_t arc_data_comp_r(TSetup_struct& settings, int32_t move, int32_t side, double tool_radius,
                        double current_x, double current_y, double end_x, double end_y,
                        double big_radius, double& center_x, double& center_y, int32_t& turn);

// Inverse-time feeds that cover a corner arc and the move after it: a line
// (`inverse_time_rate_as`) or an arc (`inverse_time_rate_arc2`).
void inverse_time_rate_as(double start_x, double start_y, int32_t turn, double mid_x, double mid_y,
                          double end_x, double end_y, double end_z, double AA_end, double BB_end,
                          double CC_end, const TBlock_struct& block, TSetup_struct& settings,
                          Canon& canon);
void inverse_time_rate_arc2(double start_x, double start_y, int32_t turn1, double mid_x,
                            double mid_y, double cx, double cy, int32_t turn2, double end_x,
                            double end_y, double end_z, const TBlock_struct& block,
                            TSetup_struct& settings, Canon& canon);

} // namespace sparvel::interp
