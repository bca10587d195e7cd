// Bracketed expressions, functions and parameter settings. Two precedence
// levels, left to right within a level; all arithmetic on doubles, angles in
// degrees.

#include <algorithm>
#include <cmath>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/line_reader.h"

namespace sparvel::interp {
namespace {

// Every operation numbered below OPAND2 is treated as the tighter level and goes to
// execute_binary1; that is power, times, divide and modulo. All others are of the looser level.
bool firstLevel(int32_t operation) {
    return operation < OPAND2;
}

// Comparison stops at the first mismatch, so at most word.size() characters are read from counter.
// An empty word always matches.
bool startsWith(const ShortString& line, int32_t counter, std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i)
        if (charAt(line, counter + static_cast<int32_t>(i)) != word[i])
            return false;
    return true;
}

// Nearest integer, halves to the even neighbour, independent of the current
// rounding mode.
double roundHalfEven(double v) {
    const double r = std::round(v); // halves away from zero
    // Only an exact half whose rounded value is odd is stepped back toward zero. For example, 2.5
    // rounds to 3 and becomes 2, and -2.5 rounds to -3 and becomes -2, while 3.5 stays at 4.
    if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0.0)
        return r - std::copysign(1.0, v);
    return r;
}

} // namespace

// Expects counter on '[' and leaves it just past the matching ']'. For example, with [2+3*4] the
// value starts at 2 and '+' sends the rest to read_rest_bop2. There, 3*4 is folded to 12 by
// read_rest_bop1, and 2+12 gives 14.
int32_t read_real_expression(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             double& value) {
    static constexpr std::string_view name = "read_real_expression";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHK(s, charAt(line, counter) != '[', NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    if (CHP(s, read_real_value(ctx, line, counter, value), res, name))
        return res;
    int32_t next_operation = NO_OPERATION;
    if (CHP(s, read_operation(ctx, line, counter, next_operation), res, name))
        return res;
    // A single value such as [5] ends here with no operation applied.
    if (next_operation == OPRIGHT_BRACKET)
        return RS274NGC_OK;
    // A leading run of tight operations is folded first. If the run reaches the bracket, the
    // expression is complete; otherwise next_operation now holds the first loose operation.
    if (firstLevel(next_operation)) {
        if (CHP(s, read_rest_bop1(ctx, line, counter, value, next_operation), res, name))
            return res;
        if (next_operation == OPRIGHT_BRACKET)
            return RS274NGC_OK;
    }
    if (CHP(s, read_rest_bop2(ctx, line, counter, value, next_operation), res, name))
        return res;
    return RS274NGC_OK;
}

// Folds left to right while the operations stay at the tight level, so [8/2*3] gives 12, not 1.33.
// On return, last_operation holds the first loose operation or the bracket, for the caller to
// continue with.
int32_t read_rest_bop1(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value,
                       int32_t& last_operation) {
    static constexpr std::string_view name = "read_rest_bop1";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    for (;;) {
        double next_value = 0;
        if (CHP(s, read_real_value(ctx, line, counter, next_value), res, name))
            return res;
        int32_t next_operation = NO_OPERATION;
        if (CHP(s, read_operation(ctx, line, counter, next_operation), res, name))
            return res;
        // The operation before next_value is applied only after the following operation is read,
        // so the loop knows whether to continue.
        if (CHP(s, execute_binary1(s, value, last_operation, next_value), res, name))
            return res;
        last_operation = next_operation;
        if (!firstLevel(last_operation))
            return RS274NGC_OK;
    }
}

// Each right operand may be a run of tight operations, which read_rest_bop1 folds into next_value
// before the loose operation is applied. That gives multiplication precedence over addition.
int32_t read_rest_bop2(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value,
                       int32_t last_operation) {
    static constexpr std::string_view name = "read_rest_bop2";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    for (;;) {
        double next_value = 0;
        if (CHP(s, read_real_value(ctx, line, counter, next_value), res, name))
            return res;
        int32_t next_operation = NO_OPERATION;
        if (CHP(s, read_operation(ctx, line, counter, next_operation), res, name))
            return res;
        if (firstLevel(next_operation))
            if (CHP(s, read_rest_bop1(ctx, line, counter, next_value, next_operation), res, name))
                return res;
        if (CHP(s, execute_binary2(s, value, last_operation, next_value), res, name))
            return res;
        last_operation = next_operation;
        // The loop ends only at ']'. Any other character after an operand is reported as an error
        // by read_operation.
        if (last_operation == OPRIGHT_BRACKET)
            return RS274NGC_OK;
    }
}

int32_t read_operation(ReadContext& ctx, const ShortString& line, int32_t& counter,
                       int32_t& operation) {
    static constexpr std::string_view name = "read_operation";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    const char c = charAt(line, counter);
    // The counter is advanced before the switch. The error cases step back, so the reported column
    // is the offending character itself.
    ++counter;
    switch (c) {
    case '+':
        operation = OPPLUS;
        return RS274NGC_OK;
    case '-':
        operation = OPMINUS;
        return RS274NGC_OK;
    case '/':
        operation = OPDIVIDED_BY;
        return RS274NGC_OK;
    case ']':
        operation = OPRIGHT_BRACKET;
        return RS274NGC_OK;
    case '*':
        // A second '*' makes the power operator; a single '*' is multiplication.
        if (charAt(line, counter) == '*') {
            ++counter;
            operation = OPPOWER;
        } else {
            operation = OPTIMES;
        }
        return RS274NGC_OK;
    case 'a':
    case 'm':
    case 'o':
    case 'x': {
        // Named operators: the first letter picks the word, the rest must follow.
        struct Named {
            char first;
            std::string_view rest;
            int32_t operation;
            int32_t error;
        };
        static constexpr Named named[] = {
            {'a', "nd", OPAND2, NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_A},
            {'m', "od", OPMODULO, NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_M},
            {'o', "r", OPNON_EXCLUSIVE_OR, NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_O},
            {'x', "or", OPEXCLUSIVE_OR, NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_X},
        };
        // The search always finds an entry, because the case labels are exactly the first letters
        // in the table.
        const Named& op = *std::find_if(std::begin(named), std::end(named),
                                        [c](const Named& n) { return n.first == c; });
        // The rest of the word must follow the first letter directly, with no blanks between.
        if (CHK(s, !startsWith(line, counter, op.rest), op.error, res, name))
            return res;
        counter += static_cast<int32_t>(op.rest.size());
        operation = op.operation;
        return RS274NGC_OK;
    }
    case '\0':
        --counter; // the error column is the end of the line
        return ERM(s, NCE_UNCLOSED_EXPRESSION, name);
    default:
        --counter;
        return ERM(s, NCE_UNKNOWN_OPERATION, name);
    }
}

int32_t read_operation_unary(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             int32_t& operation) {
    static constexpr std::string_view name = "read_operation_unary";
    struct Function {
        std::string_view text;
        int32_t operation;
    };
    static constexpr Function functions[] = {
        {"abs", OPABS}, {"acos", OPACOS}, {"asin", OPASIN}, {"atan", OPATAN}, {"cos", OPCOS},
        {"exp", OPEXP}, {"fix", OPFIX},   {"fup", OPFUP},   {"ln", OPLN},     {"round", OPROUND},
        {"sin", OPSIN}, {"sqrt", OPSQRT}, {"tan", OPTAN},
    };
    const char first = charAt(line, counter);
    // No name in the table is a prefix of another, so at most one entry can match. The counter
    // stays unchanged when none matches.
    for (const Function& f : functions) {
        if (f.text[0] == first && startsWith(line, counter, f.text)) {
            counter += static_cast<int32_t>(f.text.size());
            operation = f.operation;
            return RS274NGC_OK;
        }
    }
    int32_t code;
    // The error code names the first letter when some function starts with it. Any other letter
    // gets the general code.
    switch (first) {
    case 'a':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_A;
        break;
    case 'c':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_C;
        break;
    case 'e':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_E;
        break;
    case 'f':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_F;
        break;
    case 'l':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_L;
        break;
    case 'r':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_R;
        break;
    case 's':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_S;
        break;
    case 't':
        code = NCE_UNKNOWN_WORD_STARTING_WITH_T;
        break;
    default:
        code = NCE_UNKNOWN_WORD_WHERE_UNARY_OPERATION_COULD_BE;
        break;
    }
    return ERM(ctx.settings, code, name);
}

int32_t read_unary(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value) {
    static constexpr std::string_view name = "read_unary";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    int32_t operation = 0;
    if (CHP(s, read_operation_unary(ctx, line, counter, operation), res, name))
        return res;
    if (CHK(s, charAt(line, counter) != '[', NCE_LEFT_BRACKET_MISSING_AFTER_UNARY_OPERATION_NAME,
            res, name))
        return res;
    if (CHP(s, read_real_expression(ctx, line, counter, value), res, name))
        return res;
    // atan is the only function that takes a second bracketed argument, after a slash. For
    // example, atan[1]/[1] gives 45.
    if (operation == OPATAN) {
        if (CHP(s, read_atan(ctx, line, counter, value), res, name))
            return res;
    } else if (CHP(s, execute_unary(s, value, operation), res, name)) {
        return res;
    }
    return RS274NGC_OK;
}

int32_t read_atan(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value) {
    static constexpr std::string_view name = "read_atan";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHK(s, charAt(line, counter) != '/', NCE_SLASH_MISSING_AFTER_FIRST_ATAN_ARGUMENT, res,
            name))
        return res;
    ++counter;
    if (CHK(s, charAt(line, counter) != '[', NCE_LEFT_BRACKET_MISSING_AFTER_SLASH_WITH_ATAN, res,
            name))
        return res;
    double argument2 = 0;
    if (CHP(s, read_real_expression(ctx, line, counter, argument2), res, name))
        return res;
    // atan2 keeps the quadrant of both arguments, so atan[1]/[-1] gives 135 degrees.
    value = std::atan2(value, argument2) * 180.0 / PI;
    return RS274NGC_OK;
}

int32_t execute_binary1(TSetup_struct& s, double& left, int32_t operation, double right) {
    static constexpr std::string_view name = "execute_binary1";
    int32_t res = 0;
    switch (operation) {
    case OPDIVIDED_BY:
        // Only an exact zero divisor is refused.
        if (CHK(s, right == 0.0, NCE_ATTEMPT_TO_DIVIDE_BY_ZERO, res, name))
            return res;
        left = left / right;
        return RS274NGC_OK;
    case OPMODULO: {
        // Both operands are rounded half to even first. For example, [7.6 mod 3] becomes 8 mod 3,
        // giving 2.
        const double l = roundHalfEven(left);
        const double r = roundHalfEven(right);
        // A divisor that rounds to 0 leaves nothing to divide by.
        if (CHK(s, r == 0.0, NCE_ATTEMPT_TO_DIVIDE_BY_ZERO, res, name))
            return res;
        // For -7 mod 3, fmod gives -1, and adding 3 makes the result 2.
        double result = std::fmod(l, r); // exact for whole numbers, sign of the dividend
        if (result < 0)
            result += std::fabs(right);
        left = result;
        return RS274NGC_OK;
    }
    case OPPOWER:
        // A negative base is allowed with a whole exponent, so [-2 ** 3] gives -8; [-2 ** 0.5] is
        // refused.
        if (CHK(s, left < 0.0 && std::floor(right) != right,
                NCE_ATTEMPT_TO_RAISE_NEGATIVE_TO_NON_INTEGER_POWER, res, name))
            return res;
        left = std::pow(left, right);
        return RS274NGC_OK;
    case OPTIMES:
        left = left * right;
        return RS274NGC_OK;
    default:
        return ERM(s, NCE_BUG_UNKNOWN_OPERATION, name);
    }
}

// The logical operations treat any non-zero value as true and yield exactly 1.0 or 0.0. For
// example, [2 and 0.5] gives 1.
int32_t execute_binary2(TSetup_struct& s, double& left, int32_t operation, double right) {
    static constexpr std::string_view name = "execute_binary2";
    switch (operation) {
    case OPAND2:
        left = (left != 0.0 && right != 0.0) ? 1.0 : 0.0;
        return RS274NGC_OK;
    case OPEXCLUSIVE_OR:
        left = ((left != 0.0) != (right != 0.0)) ? 1.0 : 0.0;
        return RS274NGC_OK;
    case OPNON_EXCLUSIVE_OR:
        left = (left != 0.0 || right != 0.0) ? 1.0 : 0.0;
        return RS274NGC_OK;
    case OPMINUS:
        left = left - right;
        return RS274NGC_OK;
    case OPPLUS:
        left = left + right;
        return RS274NGC_OK;
    default:
        return ERM(s, NCE_BUG_UNKNOWN_OPERATION, name);
    }
}

// Trigonometric functions take and return angles in degrees; for example, cos[60] gives 0.5. fix
// rounds toward minus infinity, so fix[-1.5] gives -2, and round[2.5] gives 2.
int32_t execute_unary(TSetup_struct& s, double& value, int32_t operation) {
    static constexpr std::string_view name = "execute_unary";
    int32_t res = 0;
    switch (operation) {
    case OPABS:
        value = std::fabs(value);
        break;
    case OPACOS:
        if (CHK(s, value < -1.0 || value > 1.0, NCE_ARGUMENT_TO_ACOS_OUT_OF_RANGE, res, name))
            return res;
        value = std::acos(value) * 180.0 / PI;
        break;
    case OPASIN:
        if (CHK(s, value < -1.0 || value > 1.0, NCE_ARGUMENT_TO_ASIN_OUT_OF_RANGE, res, name))
            return res;
        value = std::asin(value) * 180.0 / PI;
        break;
    case OPCOS:
        value = std::cos(value * PI / 180.0);
        break;
    case OPEXP:
        value = std::exp(value);
        break;
    case OPFIX:
        value = std::floor(value);
        break;
    case OPFUP:
        value = std::ceil(value);
        break;
    case OPLN:
        if (CHK(s, value <= 0.0, NCE_ZERO_OR_NEGATIVE_ARGUMENT_TO_LN, res, name))
            return res;
        value = std::log(value);
        break;
    case OPROUND:
        value = roundHalfEven(value);
        break;
    case OPSIN:
        value = std::sin(value * PI / 180.0);
        break;
    case OPSQRT:
        if (CHK(s, value < 0.0, NCE_NEGATIVE_ARGUMENT_TO_SQRT, res, name))
            return res;
        value = std::sqrt(value);
        break;
    case OPTAN:
        value = std::tan(value * PI / 180.0);
        break;
    default:
        return ERM(s, NCE_BUG_UNKNOWN_OPERATION, name);
    }
    return RS274NGC_OK;
}

// Returns true when the value is out of range, so the caller refuses it. Numbers outside the user
// range, and entries whose limits are both zero, have no limit. With minv 0 and maxv 10, a value
// of 10 passes and 10.5 is refused.
bool check_parameter_range(const UserVariableTable& vars, int32_t par, double value) {
    if (par < USER_PAR_START || par >= USER_PAR_END)
        return false;
    const InterpreterUserVariable& v = vars.at(par - USER_PAR_START);
    if (v.minv == 0.0 && v.maxv == 0.0)
        return false;
    return value > v.maxv || value < v.minv;
}

// The setting is only queued in parameter_numbers and parameter_values. It is checked against its
// limits first, and the block itself is not touched.
int32_t read_parameter_setting(ReadContext& ctx, const ShortString& line, int32_t& counter,
                               TBlock_struct& /*block*/) {
    static constexpr std::string_view name = "read_parameter_setting";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    int32_t index = 0;
    // The result is tested directly rather than through CHP, so an error from read_parameter_index
    // is passed back unchanged.
    if ((res = read_parameter_index(ctx, line, counter, index, name)) != RS274NGC_OK)
        return res;
    if (CHK(s, charAt(line, counter) != '=', NCE_EQUAL_SIGN_MISSING_IN_PARAMETER_SETTING, res,
            name))
        return res;
    ++counter;
    double value = 0;
    if (CHP(s, read_real_value(ctx, line, counter, value), res, name))
        return res;
    if (CHK(s, check_parameter_range(ctx.userVariables, index, value),
            NCE_PARAMETER_VALUE_OUT_OF_RANGE, res, name))
        return res;
    // The pending list has room for a fixed number of settings; a line with more
    // is refused as too long rather than writing past it.
    if (CHK(s, s.parameter_occurrence >= MAX_PARAMETER_SETTINGS, NCE_COMMAND_TOO_LONG, res, name))
        return res;
    s.parameter_numbers[static_cast<size_t>(s.parameter_occurrence)] = index;
    s.parameter_values[static_cast<size_t>(s.parameter_occurrence)] = value;
    ++s.parameter_occurrence;
    return RS274NGC_OK;
}

} // namespace sparvel::interp
