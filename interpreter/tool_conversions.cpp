// Tool length offsets (G43, G43.1, G49), the tool change (M6), waiting for an
// input (M66) and the tool length from the last measurement (M89).

#include <cmath>
#include <string_view>

#include "interpreter/conversions.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

void applyLengthOffset(double offset, TSetup_struct& s, Canon& canon) {
    canon.USE_TOOL_LENGTH_OFFSET(offset);
    s.current_z = s.current_z + s.tool_length_offset - offset;
    s.tool_length_offset = offset;
}

} // namespace

int32_t convert_tool_length_offset(int32_t g_code, TBlock_struct& b, TSetup_struct& s,
                                   Canon& canon) {
    static constexpr std::string_view name = "convert_tool_length_offset";
    int32_t res = 0;
    if (g_code == G_49) {
        canon.USE_TOOL_LENGTH_OFFSET(0.0);
        s.current_z += s.tool_length_offset;
        s.tool_length_offset = 0;
        s.length_offset_index = 0;
    } else if (g_code == G_43) {
        // With a manual tool change the change sequence sets the offset itself
        // (with G43.1), so G43 is accepted and changes nothing.
        const int32_t mode = canon._tool_change_mode;
        if (mode != CANON_TOOLCHANGE_AUTO && mode != CANON_TOOLCHANGE_NONE)
            return RS274NGC_OK;
        if (CHK(s, b.h_number == -1, NCE_OFFSET_INDEX_MISSING, res, name))
            return res;
        if (CHK(s, b.h_number < 0 || b.h_number > CANON_TOOL_MAX,
                NCE_TOOL_LENGTH_OFFSET_INDEX_TOO_BIG, res, name))
            return res;
        applyLengthOffset(s.tool_table[static_cast<size_t>(b.h_number)].length, s, canon);
        s.length_offset_index = b.h_number;
    } else if (g_code == G_43_1) {
        if (CHK(s, b.k_flag != ONN, NCE_K_WORD_MISSING_FOR_G43_1, res, name))
            return res;
        applyLengthOffset(b.k_number, s, canon);
    } else {
        return ERM(s, NCE_BUG_CODE_NOT_G43_OR_G49, name);
    }
    return RS274NGC_OK;
}

int32_t convert_tool_change(TSetup_struct& s, Canon& canon) {
    canon.CHANGE_TOOL(s.selected_tool_slot);
    s.current_slot = s.selected_tool_slot;
    s.spindle_turning = CANON_STOPPED;
    return RS274NGC_OK;
}

int32_t convert_wait_input(TBlock_struct& b, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_wait_input";
    int32_t res = 0;
    if (CHK(s, b.p_number == -1.0, NCE_MISSING_P_NUMBER_FOR_M66, res, name) ||
        CHK(s, b.l_number == -1, NCE_MISSING_L_NUMBER_FOR_M66, res, name) ||
        CHK(s, !(b.p_number <= 7), NCE_INVALID_P_NUMBER_FOR_M66, res, name) ||
        CHK(s, b.l_number > 1, NCE_INVALID_L_NUMBER_FOR_M66, res, name))
        return res;
    const auto input = static_cast<uint8_t>(std::lround(b.p_number));
    canon.WAIT_INPUT_COMMAND(input, static_cast<uint8_t>(b.l_number));
    return RS274NGC_OK;
}

int32_t convert_tool_length_from_measure(TBlock_struct&, TSetup_struct& s, Canon& canon) {
    static constexpr std::string_view name = "convert_tool_length_from_measure";
    int32_t res = 0;
    // Without a measurement the tool keeps its length, and the program stops
    // here rather than go on cutting with a length that was never taken.
    if (CHK(s, !canon.SET_TOOL_LENGTH(canon.GET_ACTIVE_TOOL(), s.parameters[5063]),
            NCE_NO_TOOL_MEASUREMENT_FOR_M89, res, name))
        return res;
    return RS274NGC_OK;
}

} // namespace sparvel::interp
