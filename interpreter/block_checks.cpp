// Checks that finish the reading of a block: which motion it performs and which
// combinations of words it may not hold.

#include <cmath>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/line_reader.h"

namespace sparvel::interp {
namespace {

// True when the block carries any of X, Y, Z, A, B or C.
bool hasAxisWords(const TBlock_struct& b) {
    return b.x_flag == ONN || b.y_flag == ONN || b.z_flag == ONN || b.a_flag == ONN ||
           b.b_flag == ONN || b.c_flag == ONN;
}

bool usesAxes(int32_t mode0) {
    return mode0 != -1 && (mode0 == G_10 || mode0 == G_28 || mode0 == G_30 ||
                           (mode0 >= G_30_1 && mode0 <= G_30_5) || mode0 == G_92);
}

// Relies on G_81 to G_89 being consecutive values.
bool isCannedCycle(int32_t motion) {
    return motion >= G_81 && motion <= G_89;
}

// Group-0 codes that need no word checks pass at once. G4 needs a P, G10 needs L2 with a whole P
// of 1 to 9, and G53 needs G0, G1 or G38.2 in absolute distance. Any other group-0 value is an
// internal error.
int32_t check_g_codes(TBlock_struct& block, TSetup_struct& s) {
    static constexpr std::string_view name = "check_g_codes";
    int32_t res = 0;
    const int32_t mode0 = block.g_modes[0];
    if (mode0 == -1 || mode0 == G_28 || mode0 == G_30 || (mode0 >= G_30_1 && mode0 <= G_30_5) ||
        (mode0 >= G_92 && mode0 <= G_92_3))
        return RS274NGC_OK;
    if (mode0 == G_4) {
        if (CHK(s, block.p_number == -1.0, NCE_DWELL_TIME_MISSING_WITH_G4, res, name))
            return res;
        return RS274NGC_OK;
    }
    if (mode0 == G_10) {
        if (CHK(s, block.l_number != 2, NCE_LINE_WITH_G10_DOES_NOT_HAVE_L2, res, name))
            return res;
        // P3 gives 3.0001, rounds to 3 and passes; P2.5 gives 2.5001, rounds to 3, differs by
        // 0.4999 and is refused. The test is written negated so that a NaN P also fails.
        const double p = block.p_number + 0.0001;
        const double n = std::round(p);
        // The margin absorbs the rounding of the sum: P2.0001 is still P2.
        if (CHK(s, !(std::fabs(p - n) <= 0.0002 + 1e-9), NCE_P_VALUE_NOT_AN_INTEGER_WITH_G10_L2,
                res, name))
            return res;
        if (CHK(s, n < 1 || n > 9, NCE_P_VALUE_OUT_OF_RANGE_WITH_G10_L2, res, name))
            return res;
        return RS274NGC_OK;
    }
    if (mode0 == G_53) {
        const int32_t m = block.motion_to_be;
        if (CHK(s, m != G_0 && m != G_1 && m != G_38_2, NCE_MUST_USE_G0_OR_G1_WITH_G53, res, name))
            return res;
        // A G91 in the block decides; with neither G90 nor G91 in the block, the setup's distance
        // mode does.
        const bool incremental = block.g_modes[3] == G_91 ||
                                 (block.g_modes[3] != G_90 && s.distance_mode == MODE_INCREMENTAL);
        if (CHK(s, incremental, NCE_CANNOT_USE_G53_INCREMENTAL, res, name))
            return res;
        return RS274NGC_OK;
    }
    return ERM(s, NCE_BUG_BAD_G_CODE_MODAL_GROUP_0, name);
}

// Only the number of M words is checked here.
int32_t check_m_codes(TBlock_struct& block, TSetup_struct& s) {
    static constexpr std::string_view name = "check_m_codes";
    int32_t res = 0;
    if (CHK(s, block.m_count > MAX_EMS, NCE_TOO_MANY_M_CODES_ON_LINE, res, name))
        return res;
    return RS274NGC_OK;
}

// Each word present must have a code in the block that uses it. motion is motion_to_be, so
// enhance_block must have filled it; A, B and C are judged against the block's own group-1 code
// instead.
int32_t check_other_codes(TBlock_struct& block, TSetup_struct& s) {
    static constexpr std::string_view name = "check_other_codes";
    int32_t res = 0;
    const int32_t motion = block.motion_to_be;
    // Worked out only for a block holding the word they judge: most hold none.
    const auto cycleInBlock = [&] { return isCannedCycle(block.g_modes[1]); };
    const auto arcLike = [&] { return motion == G_2 || motion == G_3 || motion == G_87; };
    const auto m66OrM98 = [&] { return block.m_modes[14] == 66 || block.m_modes[17] == 98; };
    if (block.a_flag == ONN &&
        CHK(s, cycleInBlock(), NCE_CANNOT_PUT_AN_A_IN_CANNED_CYCLE, res, name))
        return res;
    if (block.b_flag == ONN &&
        CHK(s, cycleInBlock(), NCE_CANNOT_PUT_A_B_IN_CANNED_CYCLE, res, name))
        return res;
    if (block.c_flag == ONN &&
        CHK(s, cycleInBlock(), NCE_CANNOT_PUT_A_C_IN_CANNED_CYCLE, res, name))
        return res;
    if (block.d_number != -1 && CHK(s, block.g_modes[7] != G_41 && block.g_modes[7] != G_42,
                                    NCE_D_WORD_WITH_NO_G41_OR_G42, res, name))
        return res;
    if (block.h_number != -1 && CHK(s, block.g_modes[8] != G_43, NCE_H_WORD_WITH_NO_G43, res, name))
        return res;
    // K is accepted with G43.1 as well as with G2, G3 or G87.
    if (block.i_flag == ONN &&
        CHK(s, !arcLike(), NCE_I_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT, res, name))
        return res;
    if (block.j_flag == ONN &&
        CHK(s, !arcLike(), NCE_J_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT, res, name))
        return res;
    if (block.k_flag == ONN && CHK(s, !arcLike() && block.g_modes[8] != G_43_1,
                                   NCE_K_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT, res, name))
        return res;
    // M66 and M98 also take L and P.
    if (block.l_number != -1 &&
        CHK(s, !isCannedCycle(motion) && block.g_modes[0] != G_10 && !m66OrM98(),
            NCE_L_WORD_WITH_NO_CANNED_CYCLE_OR_G10, res, name))
        return res;
    if (block.p_number != -1.0 &&
        CHK(s,
            block.g_modes[0] != G_4 && block.g_modes[0] != G_10 && motion != G_82 &&
                motion != G_86 && motion != G_88 && motion != G_89 && !m66OrM98(),
            NCE_P_WORD_WITH_NO_G4_G10_G82_G86_G88_G89, res, name))
        return res;
    if (block.q_number != -1.0 && CHK(s, motion != G_83, NCE_Q_WORD_WITH_NO_G83, res, name))
        return res;
    if (block.r_flag == ONN && CHK(s, motion != G_2 && motion != G_3 && !isCannedCycle(motion),
                                   NCE_R_WORD_WITH_NO_G_CODE_THAT_USES_IT, res, name))
        return res;
    return RS274NGC_OK;
}

} // namespace

// Works out motion_to_be: the block's own group-1 code, or the setup's motion mode when the block
// has only axis words. Example: X10 alone after G1 gives motion G1, while after G80 it is refused.
// With no motion code and no axis words, motion_to_be is left as it is.
int32_t enhance_block(TBlock_struct& block, TSetup_struct& s) {
    static constexpr std::string_view name = "enhance_block";
    int32_t res = 0;
    const auto axes = [&] { return hasAxisWords(block); };
    const int32_t mode0 = block.g_modes[0];
    const int32_t motion = block.g_modes[1];
    if (motion != -1) {
        if (motion == G_80) {
            // With G80, axis words may only belong to a group-0 code that uses them, and G92 needs
            // at least one.
            if (CHK(s, axes() && !usesAxes(mode0), NCE_CANNOT_USE_AXIS_VALUES_WITH_G80, res, name))
                return res;
            if (CHK(s, mode0 == G_92 && !axes(), NCE_ALL_AXES_MISSING_WITH_G92, res, name))
                return res;
        } else {
            // A motion code and G10, G28, G30 or G92 cannot share the axis words. G0 and G1 may
            // stand without axes, but other motions, such as G2 or a cycle, may not.
            if (CHK(s, usesAxes(mode0), NCE_CANNOT_USE_TWO_G_CODES_THAT_BOTH_USE_AXIS_VALUES, res,
                    name))
                return res;
            if (CHK(s, motion != G_0 && motion != G_1 && !axes(),
                    NCE_ALL_AXES_MISSING_WITH_MOTION_CODE, res, name))
                return res;
        }
        block.motion_to_be = motion;
    } else if (usesAxes(mode0)) {
        if (CHK(s, mode0 == G_92 && !axes(), NCE_ALL_AXES_MISSING_WITH_G92, res, name))
            return res;
    } else if (axes()) {
        if (CHK(s, s.motion_mode == -1 || s.motion_mode == G_80,
                NCE_CANNOT_USE_AXIS_VALUES_WITHOUT_A_G_CODE_THAT_USES_THEM, res, name))
            return res;
        block.motion_to_be = s.motion_mode;
    }
    return RS274NGC_OK;
}

// Group-0 checks come first, then the M count, then the other words; the first refusal ends the
// check.
int32_t check_items(TBlock_struct& block, TSetup_struct& s) {
    static constexpr std::string_view name = "check_items";
    int32_t res = 0;
    if (CHP(s, check_g_codes(block, s), res, name))
        return res;
    if (CHP(s, check_m_codes(block, s), res, name))
        return res;
    if (CHP(s, check_other_codes(block, s), res, name))
        return res;
    return RS274NGC_OK;
}

} // namespace sparvel::interp
