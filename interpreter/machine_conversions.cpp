// Conversions that belong to the tools, compensation, canned cycles, probing,
// reference moves and inputs. Until their own code is in place each refuses
// its block, naming itself on the error stack, so that a program using them
// stops at that line instead of running on without the motion it asked for.

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

int32_t refuse(TSetup_struct& s, std::string_view name) {
    return ERM(s, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, name);
}

} // namespace

int32_t convert_cutter_compensation(int32_t, TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_cutter_compensation");
}

int32_t convert_tool_length_offset(int32_t, TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_tool_length_offset");
}

int32_t convert_retract_mode(int32_t g_code, TSetup_struct& s) {
    static constexpr std::string_view name = "convert_retract_mode";
    if (g_code == G_98)
        s.retract_mode = OLD_Z;
    else if (g_code == G_99)
        s.retract_mode = R_PLANE;
    else
        return ERM(s, NCE_BUG_CODE_NOT_G98_OR_G99, name);
    return RS274NGC_OK;
}

int32_t convert_home(int32_t, TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_home");
}

int32_t convert_probe(TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_probe");
}

int32_t convert_cycle(int32_t, TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_cycle");
}

int32_t convert_straight_comp(int32_t, TBlock_struct&, TSetup_struct& s, Canon&, double, double,
                              double, double, double, double) {
    return refuse(s, "convert_straight_comp1");
}

int32_t convert_arc_comp(int32_t, TBlock_struct&, TSetup_struct& s, Canon&, double, double, double,
                         double, double, double, double) {
    return refuse(s, "convert_arc_comp1");
}

int32_t convert_tool_change(TSetup_struct& s, Canon&) {
    return refuse(s, "convert_tool_change");
}

int32_t convert_wait_input(TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_wait_input");
}

int32_t convert_tool_length_from_measure(TBlock_struct&, TSetup_struct& s, Canon&) {
    return refuse(s, "convert_tool_length_from_measure");
}

} // namespace sparvel::interp
