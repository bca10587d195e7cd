#include "interpreter/line_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "interpreter/decimal_number.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/modal_tables.h"

namespace sparvel::interp {
namespace {

using WordReader = int32_t (*)(ReadContext&, const ShortString&, int32_t&, TBlock_struct&);

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsNumber(char c) {
    return c == '+' || c == '-' || c == '.' || isDigit(c);
}

// The number at the position, whose first character is `c`, read in place by
// every value reader: most values of a program are plain numbers.
[[gnu::always_inline]] inline int32_t readNumber(ReadContext& ctx, const ShortString& line,
                                                 int32_t& counter, char c, double& value) {
    static constexpr std::string_view name = "read_real_number";
    int32_t res = 0;
    if (CHK(ctx.settings, !startsNumber(c), NCE_BAD_NUMBER_FORMAT, res, name))
        return res;
    // The first character is on the line (it passed the test above), so the
    // rest is read straight from the text up to the line's end.
    const char* at = line.text + (counter - 1) + (c == '+' || c == '-' ? 1 : 0);
    const DecimalRead read = readDecimal(at, line.text + line.length, c == '-', value);
    counter = static_cast<int32_t>(at - line.text) + 1;
    if (CHK(ctx.settings, read == DecimalRead::noDigits,
            NCE_NO_DIGITS_FOUND_WHERE_REAL_NUMBER_SHOULD_BE, res, name))
        return res;
    if (CHK(ctx.settings, read == DecimalRead::unconvertible, NCE_SSCANF_FAILED, res, name))
        return res;
    return RS274NGC_OK;
}

// Any value: a number, a parameter, an expression or a function; written out
// in each word's reader.
[[gnu::always_inline]] inline int32_t readValue(ReadContext& ctx, const ShortString& line,
                                                int32_t& counter, double& value) {
    static constexpr std::string_view name = "read_real_value";
    int32_t res = 0;
    const char c = charAt(line, counter);
    if (startsNumber(c)) {
        // Digits of one line make a finite number: nothing more to check.
        if (CHP(ctx.settings, readNumber(ctx, line, counter, c, value), res, name))
            return res;
        return RS274NGC_OK;
    }
    if (CHK(ctx.settings, c == '\0', NCE_NO_CHARACTERS_FOUND_IN_READING_REAL_VALUE, res, name))
        return res;
    int32_t result;
    if (c == '#')
        result = read_parameter(ctx, line, counter, value);
    else if (c == '[')
        result = read_real_expression(ctx, line, counter, value);
    else if (c >= 'a' && c <= 'z')
        result = read_unary(ctx, line, counter, value);
    else
        result = readNumber(ctx, line, counter, c, value);
    if (CHP(ctx.settings, result, res, name))
        return res;
    // An overflowing expression (exp[1000], [2**10000]) or a parameter holding
    // such a value has no place on the machine: refused here, it cannot become a
    // move that is dropped downstream while the program reports success.
    if (CHK(ctx.settings, !std::isfinite(value), NCE_BAD_NUMBER_FORMAT, res, name))
        return res;
    return RS274NGC_OK;
}

// Shared by the readers of the words that carry a flag and a real value. The
// three shapes of word are written out in each letter's reader: a call less
// for every word of every line.
[[gnu::always_inline]] inline int32_t readFlaggedReal(ReadContext& ctx, const ShortString& line,
                                                      int32_t& counter, char letter, ON_OFF& flag,
                                                      double& number, int32_t repeated,
                                                      std::string_view name) {
    int32_t res = 0;
    TSetup_struct& s = ctx.settings;
    if (CHK(s, charAt(line, counter) != letter, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    if (CHK(s, flag != OFF, repeated, res, name))
        return res;
    double value = 0;
    if (CHP(s, readValue(ctx, line, counter, value), res, name))
        return res;
    flag = ONN;
    number = value;
    return RS274NGC_OK;
}

// Words F, P, Q, S: present when the value is above -1.0.
[[gnu::always_inline]] inline int32_t readSignedReal(ReadContext& ctx, const ShortString& line,
                                                     int32_t& counter, char letter, double& number,
                                                     int32_t repeated, double lowest,
                                                     bool zeroAllowed, int32_t negative,
                                                     std::string_view name) {
    int32_t res = 0;
    TSetup_struct& s = ctx.settings;
    if (CHK(s, charAt(line, counter) != letter, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    if (CHK(s, number > -1.0, repeated, res, name))
        return res;
    double value = 0;
    if (CHP(s, readValue(ctx, line, counter, value), res, name))
        return res;
    if (CHK(s, value < lowest || (!zeroAllowed && value == 0.0), negative, res, name))
        return res;
    number = value;
    return RS274NGC_OK;
}

// Words D, H, L, T: present when the value is not -1.
[[gnu::always_inline]] inline int32_t readIntegerWord(ReadContext& ctx, const ShortString& line,
                                                      int32_t& counter, char letter,
                                                      int32_t& number, int32_t repeated,
                                                      int32_t negative, int32_t tooBig,
                                                      std::string_view name) {
    int32_t res = 0;
    TSetup_struct& s = ctx.settings;
    if (CHK(s, charAt(line, counter) != letter, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    if (CHK(s, number != -1, repeated, res, name))
        return res;
    int32_t value = 0;
    if (CHP(s, read_integer_value(ctx, line, counter, value), res, name))
        return res;
    if (CHK(s, value < 0, negative, res, name))
        return res;
    if (CHK(s, tooBig != 0 && value > s.tool_max, tooBig, res, name))
        return res;
    number = value;
    return RS274NGC_OK;
}

// The words that carry a flag and a real value, by letter: where the block
// keeps them, the error of a second one on a line, and the reader's name.
struct FlaggedWord {
    ON_OFF TBlock_struct::*flag = nullptr;
    double TBlock_struct::*number = nullptr;
    int32_t repeated = 0;
    std::string_view name;
};

constexpr std::array<FlaggedWord, 123> makeFlaggedWords() {
    std::array<FlaggedWord, 123> w{};
    using B = TBlock_struct;
    w['a'] = {&B::a_flag, &B::a_number, NCE_MULTIPLE_A_WORDS_ON_ONE_LINE, "read_a"};
    w['b'] = {&B::b_flag, &B::b_number, NCE_MULTIPLE_B_WORDS_ON_ONE_LINE, "read_b"};
    w['c'] = {&B::c_flag, &B::c_number, NCE_MULTIPLE_C_WORDS_ON_ONE_LINE, "read_c"};
    w['i'] = {&B::i_flag, &B::i_number, NCE_MULTIPLE_I_WORDS_ON_ONE_LINE, "read_i"};
    w['j'] = {&B::j_flag, &B::j_number, NCE_MULTIPLE_J_WORDS_ON_ONE_LINE, "read_j"};
    w['k'] = {&B::k_flag, &B::k_number, NCE_MULTIPLE_K_WORDS_ON_ONE_LINE, "read_k"};
    w['r'] = {&B::r_flag, &B::r_number, NCE_MULTIPLE_R_WORDS_ON_ONE_LINE, "read_r"};
    w['x'] = {&B::x_flag, &B::x_number, NCE_MULTIPLE_X_WORDS_ON_ONE_LINE, "read_x"};
    w['y'] = {&B::y_flag, &B::y_number, NCE_MULTIPLE_Y_WORDS_ON_ONE_LINE, "read_y"};
    w['z'] = {&B::z_flag, &B::z_number, NCE_MULTIPLE_Z_WORDS_ON_ONE_LINE, "read_z"};
    return w;
}

constexpr std::array<FlaggedWord, 123> kFlaggedWords = makeFlaggedWords();

int32_t read_f(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readSignedReal(c, l, n, 'f', b.f_number, NCE_MULTIPLE_F_WORDS_ON_ONE_LINE, 0.0, true,
                          NCE_NEGATIVE_F_WORD_USED, "read_f");
}
int32_t read_p(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readSignedReal(c, l, n, 'p', b.p_number, NCE_MULTIPLE_P_WORDS_ON_ONE_LINE, 0.0, true,
                          NCE_NEGATIVE_P_WORD_USED, "read_p");
}
int32_t read_q(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readSignedReal(c, l, n, 'q', b.q_number, NCE_MULTIPLE_Q_WORDS_ON_ONE_LINE, 0.0, false,
                          NCE_NEGATIVE_OR_ZERO_Q_VALUE_USED, "read_q");
}
int32_t read_s(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readSignedReal(c, l, n, 's', b.s_number, NCE_MULTIPLE_S_WORDS_ON_ONE_LINE, 0.0, true,
                          NCE_NEGATIVE_SPINDLE_SPEED_USED, "read_s");
}
int32_t read_d(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readIntegerWord(c, l, n, 'd', b.d_number, NCE_MULTIPLE_D_WORDS_ON_ONE_LINE,
                           NCE_NEGATIVE_D_WORD_TOOL_RADIUS_INDEX_USED,
                           NCE_TOOL_RADIUS_INDEX_TOO_BIG, "read_d");
}
int32_t read_h(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readIntegerWord(c, l, n, 'h', b.h_number, NCE_MULTIPLE_H_WORDS_ON_ONE_LINE,
                           NCE_NEGATIVE_H_WORD_TOOL_LENGTH_OFFSET_INDEX_USED,
                           NCE_TOOL_LENGTH_OFFSET_INDEX_TOO_BIG, "read_h");
}
int32_t read_l(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readIntegerWord(c, l, n, 'l', b.l_number, NCE_MULTIPLE_L_WORDS_ON_ONE_LINE,
                           NCE_NEGATIVE_L_WORD_USED, 0, "read_l");
}
int32_t read_t(ReadContext& c, const ShortString& l, int32_t& n, TBlock_struct& b) {
    return readIntegerWord(c, l, n, 't', b.t_number, NCE_MULTIPLE_T_WORDS_ON_ONE_LINE,
                           NCE_NEGATIVE_TOOL_ID_USED, 0, "read_t");
}

[[gnu::always_inline]] inline int32_t read_g(ReadContext& ctx, const ShortString& line,
                                             int32_t& counter, TBlock_struct& block) {
    static constexpr std::string_view name = "read_g";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHK(s, charAt(line, counter) != 'g', NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    double value = 0;
    if (CHP(s, readValue(ctx, line, counter, value), res, name))
        return res;
    value *= 10.0;
    if (CHK(s, !std::isfinite(value), NCE_G_CODE_OUT_OF_RANGE, res, name))
        return res;
    double n = std::floor(value);
    if (value - n > 0.999)
        n = std::ceil(value);
    else if (CHK(s, value - n > 0.001, NCE_G_CODE_OUT_OF_RANGE, res, name))
        return res;
    if (CHK(s, n > 999, NCE_G_CODE_OUT_OF_RANGE, res, name))
        return res;
    if (CHK(s, n < 0, NCE_NEGATIVE_G_CODE_USED, res, name))
        return res;
    const auto code = static_cast<int32_t>(n);
    const int32_t group = _gees[static_cast<size_t>(code)];
    if (CHK(s, group == -1, NCE_UNKNOWN_G_CODE_USED, res, name))
        return res;
    int32_t& slot = block.g_modes[static_cast<size_t>(group)];
    // G80 gives way to any other motion code on the same line, in either order.
    if (code == G_80 && slot != -1)
        return RS274NGC_OK;
    if (slot != G_80 && CHK(s, slot != -1, NCE_TWO_G_CODES_USED_FROM_SAME_MODAL_GROUP, res, name))
        return res;
    slot = code;
    return RS274NGC_OK;
}

int32_t read_m(ReadContext& ctx, const ShortString& line, int32_t& counter, TBlock_struct& block) {
    static constexpr std::string_view name = "read_m";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHK(s, charAt(line, counter) != 'm', NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    int32_t value = 0;
    if (CHP(s, read_integer_value(ctx, line, counter, value), res, name))
        return res;
    if (CHK(s, value < 0, NCE_NEGATIVE_M_CODE_USED, res, name))
        return res;
    if (CHK(s, value >= 208, NCE_M_CODE_GREATER_THAN_99, res, name))
        return res;
    const int32_t group = _ems[static_cast<size_t>(value)];
    if (CHK(s, group == -1, NCE_UNKNOWN_M_CODE_USED, res, name))
        return res;
    int32_t& slot = block.m_modes[static_cast<size_t>(group)];
    if (CHK(s, slot != -1, NCE_TWO_M_CODES_USED_FROM_SAME_MODAL_GROUP, res, name))
        return res;
    slot = value;
    ++block.m_count;
    return RS274NGC_OK;
}

int32_t read_comment(ReadContext& ctx, const ShortString& line, int32_t& counter,
                     TBlock_struct& block) {
    static constexpr std::string_view name = "read_comment";
    int32_t res = 0;
    if (CHK(ctx.settings, charAt(line, counter) != '(',
            NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res, name))
        return res;
    ++counter;
    // Normalisation has closed every comment; the end of the line stops a stray one.
    while (counter <= line.length && charAt(line, counter) != ')') {
        if (block.comment.length < sizeof block.comment.text)
            block.comment.text[block.comment.length++] = charAt(line, counter);
        ++counter;
    }
    ++counter;
    return RS274NGC_OK;
}

// The readers of the other words; G and the axis and arc words are read in
// the loop itself (readOneItem).
constexpr std::array<WordReader, 123> makeReaders() {
    std::array<WordReader, 123> r{};
    r['#'] = read_parameter_setting;
    r['('] = read_comment;
    r['d'] = read_d;
    r['f'] = read_f;
    r['h'] = read_h;
    r['l'] = read_l;
    r['m'] = read_m;
    r['p'] = read_p;
    r['q'] = read_q;
    r['s'] = read_s;
    r['t'] = read_t;
    return r;
}

constexpr std::array<WordReader, 123> _readers = makeReaders();

// One word by its letter's reader; written out in the loop over a line's words.
[[gnu::always_inline]] inline int32_t readOneItem(ReadContext& ctx, const ShortString& line,
                                                  int32_t& counter, TBlock_struct& block) {
    static constexpr std::string_view name = "read_one_item";
    int32_t res = 0;
    const auto letter = static_cast<unsigned char>(charAt(line, counter));
    // The most frequent words, the axes and arc values and G codes, are read
    // here in the loop; the others by their reader.
    if (letter == 'g') {
        if (CHP(ctx.settings, read_g(ctx, line, counter, block), res, name))
            return res;
        return RS274NGC_OK;
    }
    if (letter < kFlaggedWords.size() && kFlaggedWords[letter].flag != nullptr) {
        const FlaggedWord& word = kFlaggedWords[letter];
        if (CHP(ctx.settings,
                readFlaggedReal(ctx, line, counter, static_cast<char>(letter), block.*word.flag,
                                block.*word.number, word.repeated, word.name),
                res, name))
            return res;
        return RS274NGC_OK;
    }
    const WordReader reader = letter < _readers.size() ? _readers[letter] : nullptr;
    if (CHK(ctx.settings, reader == nullptr, NCE_BAD_CHARACTER_USED, res, name))
        return res;
    if (CHP(ctx.settings, reader(ctx, line, counter, block), res, name))
        return res;
    return RS274NGC_OK;
}

// The checks after a line's words are read, reported as parse_line's; written
// out in it, as they were before lines were read elsewhere too.
[[gnu::always_inline]] inline int32_t checkReadBlock(ReadContext& ctx, TBlock_struct& block) {
    static constexpr std::string_view name = "parse_line";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHP(s, enhance_block(block, s), res, name))
        return res;
    if (CHP(s, check_items(block, s), res, name))
        return res;
    return RS274NGC_OK;
}

} // namespace

void init_block(TBlock_struct& block) {
    block.a_flag = OFF;
    block.b_flag = OFF;
    block.c_flag = OFF;
    block.comment.length = 0;
    block.d_number = -1;
    block.f_number = -1.0;
    block.g_modes.fill(-1);
    block.h_number = -1;
    block.i_flag = OFF;
    block.j_flag = OFF;
    block.k_flag = OFF;
    block.l_number = -1;
    block.line_number = -1;
    block.motion_to_be = -1;
    block.m_count = 0;
    block.m_modes.fill(-1);
    block.p_number = -1.0;
    block.q_number = -1.0;
    block.r_flag = OFF;
    block.s_number = -1.0;
    block.t_number = -1;
    block.x_flag = OFF;
    block.y_flag = OFF;
    block.z_flag = OFF;
}

int32_t parse_line(ReadContext& ctx, const ShortString& line, TBlock_struct& block) {
    static constexpr std::string_view name = "parse_line";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    init_block(block);
    if (CHP(s, read_items(ctx, block, line), res, name))
        return res;
    return checkReadBlock(ctx, block);
}

int32_t check_read_block(ReadContext& ctx, TBlock_struct& block) {
    return checkReadBlock(ctx, block);
}

int32_t read_items(ReadContext& ctx, TBlock_struct& block, const ShortString& line) {
    static constexpr std::string_view name = "read_items";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    // The reading position is kept here and given to the setup's counter only
    // at a failure, where it points at the offending column.
    int32_t counter = charAt(line, 1) == '/' ? 2 : 1;
    const char first = charAt(line, counter);
    if (first == 'n' || first == 'o') {
        if (CHP(s, read_line_number(ctx, line, counter, block), res, name)) {
            s.c_counter = counter;
            return res;
        }
    }
    while (counter <= line.length) {
        if (CHP(s, readOneItem(ctx, line, counter, block), res, name)) {
            s.c_counter = counter;
            return res;
        }
    }
    // Read whole: an error found from now on (the block's checks, its
    // execution) is the line's, and is marked at its start rather than past
    // its end.
    s.c_counter = 1;
    return RS274NGC_OK;
}

int32_t read_line_number(ReadContext& ctx, const ShortString& line, int32_t& counter,
                         TBlock_struct& block) {
    static constexpr std::string_view name = "read_line_number";
    int32_t res = 0;
    const char c = charAt(line, counter);
    if (CHK(ctx.settings, c != 'n' && c != 'o', NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    int32_t value = 0;
    if (CHP(ctx.settings, read_integer_unsigned(ctx, line, counter, value), res, name))
        return res;
    block.line_number = value;
    return RS274NGC_OK;
}

int32_t read_integer_unsigned(ReadContext& ctx, const ShortString& line, int32_t& counter,
                              int32_t& value) {
    static constexpr std::string_view name = "read_integer_unsigned";
    int32_t res = 0;
    // The digits read straight from the text, as one whole number that stops
    // growing once it is past what the line number can hold.
    constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
    // A position outside the line reads no digit, as at its end.
    if (CHK(ctx.settings, counter < 1 || counter > line.length, NCE_BAD_FORMAT_UNSIGNED_INTEGER,
            res, name))
        return res;
    const char* const first = line.text + (counter - 1);
    const char* const last = line.text + line.length;
    const char* at = first;
    uint64_t whole = 0;
    unsigned digit;
    while (at < last && (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9) {
        whole = std::min(whole * 10 + digit, kLargest + 1);
        ++at;
    }
    if (CHK(ctx.settings, at == first, NCE_BAD_FORMAT_UNSIGNED_INTEGER, res, name))
        return res;
    // Too many digits for a line number is as bad a format as none.
    if (CHK(ctx.settings, whole > kLargest, NCE_BAD_FORMAT_UNSIGNED_INTEGER, res, name))
        return res;
    value = static_cast<int32_t>(whole);
    counter = static_cast<int32_t>(at - line.text) + 1;
    return RS274NGC_OK;
}

int32_t read_one_item(ReadContext& ctx, const ShortString& line, int32_t& counter,
                      TBlock_struct& block) {
    return readOneItem(ctx, line, counter, block);
}

int32_t read_real_value(ReadContext& ctx, const ShortString& line, int32_t& counter,
                        double& value) {
    return readValue(ctx, line, counter, value);
}

int32_t read_integer_value(ReadContext& ctx, const ShortString& line, int32_t& counter,
                           int32_t& value) {
    static constexpr std::string_view name = "read_integer_value";
    int32_t res = 0;
    double real = 0;
    if (CHP(ctx.settings, readValue(ctx, line, counter, real), res, name))
        return res;
    double n = std::floor(real);
    if (real - n > 0.9999)
        n = std::ceil(real);
    else if (CHK(ctx.settings, !(real - n <= 0.0001), NCE_NON_INTEGER_VALUE_FOR_INTEGER, res, name))
        return res; // NaN and infinities fail here too
    // A whole number beyond 32 bits cannot be held by any integer word.
    if (CHK(ctx.settings,
            n < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
                n > static_cast<double>(std::numeric_limits<int32_t>::max()),
            NCE_NON_INTEGER_VALUE_FOR_INTEGER, res, name))
        return res;
    value = static_cast<int32_t>(n);
    return RS274NGC_OK;
}

int32_t read_real_number(ReadContext& ctx, const ShortString& line, int32_t& counter,
                         double& value) {
    return readNumber(ctx, line, counter, charAt(line, counter), value);
}

int32_t read_parameter_index(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             int32_t& index, std::string_view name) {
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    if (CHK(s, charAt(line, counter) != '#', NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res,
            name))
        return res;
    ++counter;
    if (CHP(s, read_integer_value(ctx, line, counter, index), res, name))
        return res;
    if (CHK(s, index < 1 || index >= RS274NGC_MAX_PARAMETERS, NCE_PARAMETER_NUMBER_OUT_OF_RANGE,
            res, name))
        return res;
    return RS274NGC_OK;
}

int32_t read_parameter(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value) {
    int32_t index = 0;
    if (int32_t res = read_parameter_index(ctx, line, counter, index, "read_parameter");
        res != RS274NGC_OK)
        return res;
    value = ctx.settings.parameters[static_cast<size_t>(index)];
    return RS274NGC_OK;
}

} // namespace sparvel::interp
