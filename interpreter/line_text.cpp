#include "interpreter/line_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// What a character outside comments becomes: itself in lower case with the
// mark kKept, nothing (a blank, dropped), or kStarts for the two that start
// something ("(" a comment, "#" perhaps a variable name). One look-up per
// character of every program line.
constexpr uint16_t kKept = 0x100, kStarts = 0x200;
constexpr std::array<uint16_t, 256> kOutsideComment = [] {
    std::array<uint16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = static_cast<uint16_t>(
            kKept | static_cast<uint8_t>(lower(static_cast<char>(static_cast<unsigned char>(c)))));
    for (const char c : {' ', '\t', '\r', '\n'})
        table[static_cast<unsigned char>(c)] = 0;
    table['('] = table['#'] = kStarts;
    return table;
}();

// Copies the characters of `raw` from `in` to `text` at `out` as the table
// above does, sixteen at a time while a whole sixteen holds nothing that
// starts something and `text` (of `room` bytes) has room for two more
// sixteens; returns where it stopped in `raw`, with `out` moved on. (A last
// part shorter than sixteen is left to the table: read as a sixteen it costs
// more than it spares.)
size_t copySixteens(std::string_view raw, size_t in, char* text, size_t& out, size_t room) {
#if defined(__SSE2__)
    const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    for (; in + 16 <= raw.size() && out + 32 <= room; in += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + in));
        if (_mm_movemask_epi8(_mm_or_si128(same(v, '('), same(v, '#'))) != 0)
            break;
        // Bytes from 0x80 compare as negative, below 'A': only A to Z change.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
        alignas(16) char lowered[32];
        _mm_store_si128(reinterpret_cast<__m128i*>(lowered),
                        _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A'))));
        auto dropped = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(same(v, ' '), same(v, '\t')),
                         _mm_or_si128(same(v, '\r'), same(v, '\n')))));
        // Each run between blanks is stored as a whole sixteen, of which only
        // the run's length counts; the next run writes over the rest.
        size_t from = 0;
        for (; dropped != 0; dropped &= dropped - 1) {
            const auto blank = static_cast<size_t>(__builtin_ctz(dropped));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowered + from)));
            out += blank - from;
            from = blank + 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowered + from)));
        out += 16 - from;
    }
#else
    (void)raw, (void)text, (void)out, (void)room;
#endif
    return in;
}

bool isDelimiter(char c) {
    switch (c) {
    case '-':
    case '+':
    case '*':
    case '/':
    case ']':
    case '[':
    case '=':
    case '(':
    case ' ':
    case '\t':
        return true;
    default:
        return false;
    }
}

} // namespace

bool match_var_name(std::string_view rest, std::string_view varname) {
    if (varname.empty() || rest.size() < varname.size())
        return false;
    for (size_t i = 0; i < varname.size(); ++i)
        if (lower(rest[i]) != varname[i])
            return false;
    return rest.size() == varname.size() || isDelimiter(rest[varname.size()]);
}

int read_parameter_name(const UserVariableTable& vars, std::string_view rest) {
    for (int i = 0; i < USER_VARIABLE_COUNT; ++i)
        if (match_var_name(rest, vars.lowerName(i)))
            return i;
    return -1;
}

int32_t close_and_downcase(ReadContext& ctx, std::string_view raw, ShortString& line) {
    static constexpr std::string_view name = "close_and_downcase";
    int32_t res = 0;
    bool comment = false;
    size_t out = 0;
    line.length = 0; // a failed line leaves nothing of an earlier one behind
    // A failure here is shown at its column of the raw line; the column is
    // only written then, as the loop runs over every character of a program.
    int32_t& column = ctx.settings.c_counter;
    auto fail = [&](size_t in, int32_t code) {
        column = static_cast<int32_t>(in + 1);
        CHK(ctx.settings, true, code, res, name);
        return res;
    };
    const size_t size = raw.size();
    for (size_t in = 0; in < size; ++in) {
        if (!comment) {
            // Outside comments most characters are copied, in lower case, or
            // dropped as blanks; only two start something else.
            if (out + (size - in) <= sizeof line.text) {
                // The rest fits even with nothing dropped, as it always does
                // unless a variable's number made the line longer than typed:
                // each character is written, and counted only when kept.
                // Sixteen, then four at a time while none of them starts
                // something.
                in = copySixteens(raw, in, line.text, out, sizeof line.text);
                for (; in + 4 <= size; in += 4) {
                    const auto at = [&](size_t k) {
                        return kOutsideComment[static_cast<unsigned char>(raw[in + k])];
                    };
                    const uint16_t c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
                    if (((c0 | c1 | c2 | c3) & kStarts) != 0)
                        break;
                    line.text[out] = static_cast<char>(c0);
                    out += c0 >> 8;
                    line.text[out] = static_cast<char>(c1);
                    out += c1 >> 8;
                    line.text[out] = static_cast<char>(c2);
                    out += c2 >> 8;
                    line.text[out] = static_cast<char>(c3);
                    out += c3 >> 8;
                }
                for (; in < size; ++in) {
                    const uint16_t becomes = kOutsideComment[static_cast<unsigned char>(raw[in])];
                    if (becomes == kStarts)
                        break;
                    line.text[out] = static_cast<char>(becomes);
                    out += becomes >> 8;
                }
            } else {
                for (; in < size; ++in) {
                    const uint16_t becomes = kOutsideComment[static_cast<unsigned char>(raw[in])];
                    if (becomes == kStarts)
                        break;
                    if (becomes != 0) {
                        if (out >= sizeof line.text)
                            return fail(in, NCE_COMMAND_TOO_LONG);
                        line.text[out++] = static_cast<char>(becomes);
                    }
                }
            }
            if (in == size)
                break;
        }
        const char c = raw[in];
        if (comment) {
            if (c == '(')
                return fail(in, NCE_NESTED_COMMENT_FOUND);
            if (c == ')')
                comment = false;
            if (out >= sizeof line.text)
                return fail(in, NCE_COMMAND_TOO_LONG);
            line.text[out++] = c;
            continue;
        }
        if (out >= sizeof line.text)
            return fail(in, NCE_COMMAND_TOO_LONG);
        line.text[out++] = c;
        if (c == '(') {
            comment = true;
            continue;
        }

        // A "#" not followed by a number or another "#" starts a user-variable name.
        std::string_view rest = raw.substr(in + 1);
        if (!rest.empty() && (rest[0] == '#' || (rest[0] >= '0' && rest[0] <= '9')))
            continue;
        size_t blanks = 0;
        while (blanks < rest.size() && static_cast<unsigned char>(rest[blanks]) <= ' ')
            ++blanks;
        const int index = read_parameter_name(ctx.userVariables, rest.substr(blanks));
        if (index < 0)
            return fail(in, NCE_VARIABLE_NOT_DEFINED);
        const int number = USER_PAR_START + index;
        const char digits[4] = {
            static_cast<char>('0' + number / 1000), static_cast<char>('0' + number / 100 % 10),
            static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
        // The number can be longer than the name it replaces: a line that no
        // longer fits is refused rather than cut.
        for (char d : digits) {
            if (out >= sizeof line.text)
                return fail(in, NCE_COMMAND_TOO_LONG);
            line.text[out++] = d;
        }
        in += blanks + ctx.userVariables.lowerName(index).size();
    }
    column = static_cast<int32_t>(raw.size() + 1);
    if (CHK(ctx.settings, comment, NCE_UNCLOSED_COMMENT_FOUND, res, name))
        return res;
    line.length = static_cast<uint8_t>(out);
    return RS274NGC_OK;
}

std::string_view withoutByteOrderMark(std::string_view firstLine) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (firstLine.starts_with(mark))
        firstLine.remove_prefix(mark.size());
    return firstLine;
}

int32_t read_text(ReadContext& ctx, std::string_view command, bool fromProgram) {
    static constexpr std::string_view name = "read_text";
    TSetup_struct& s = ctx.settings;
    int32_t res = 0;
    // Nothing of the previous line may survive a read that fails half-way.
    s.line_length = 0;
    s.parameter_occurrence = 0;
    std::string_view raw = command;
    if (fromProgram) {
        const auto* program = s.FILE_POINTER;
        if (program == nullptr || s.sequence_number < 0 ||
            static_cast<size_t>(s.sequence_number) >= program->size()) {
            return ERM(s,
                       s.percent_flag == ONN ? NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN
                                             : NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN_OR_PROGRAM_END,
                       name);
        }
        // The program's own text is normalised where it lies.
        raw = (*program)[static_cast<size_t>(s.sequence_number)];
        if (s.sequence_number == 0)
            raw = withoutByteOrderMark(raw);
        ++s.sequence_number;
    }
    if (CHK(s, raw.size() >= static_cast<size_t>(RS274NGC_TEXT_SIZE), NCE_COMMAND_TOO_LONG, res,
            name))
        return res;
    if (CHP(s, close_and_downcase(ctx, raw, s.blocktext), res, name))
        return res;

    const std::string_view line(s.blocktext.text, s.blocktext.length);
    if (fromProgram && line == "%" && s.percent_flag == ONN)
        return RS274NGC_ENDFILE;
    s.parameter_occurrence = 0;
    s.line_length = line == "/" ? 0 : static_cast<int32_t>(line.size());
    return (!line.empty() && line[0] == '/') ? RS274NGC_EXECUTE_FINISH : RS274NGC_OK;
}

} // namespace sparvel::interp
