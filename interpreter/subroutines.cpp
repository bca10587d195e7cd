// Running further lines from inside one block: subroutine calls (M98 with
// labels after the program end, M99 to return), user macros M100 to M199, and
// the tool-change macros expanded into a program compiled for the card.

#include <cmath>
#include <cstdint>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/rs274ngc.h"

namespace sparvel::interp {
namespace {

constexpr uint32_t PROBE_POLL_MS = 50;

std::string_view skipLeadingBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

bool isBlank(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// "<letter>%d" at the start of a line, the letter in either case: blanks may
// follow the letter, then an optional sign and at least one digit; the rest of
// the line does not matter.
bool readLetterNumber(std::string_view line, char letter, int64_t& value) {
    line = skipLeadingBlanks(line);
    if (line.empty() || (line.front() != letter && line.front() != letter - 'A' + 'a'))
        return false;
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\r' ||
                             line.front() == '\n'))
        line.remove_prefix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    if (line.empty() || line.front() < '0' || line.front() > '9')
        return false;
    int64_t v = 0;
    for (; !line.empty() && line.front() >= '0' && line.front() <= '9'; line.remove_prefix(1)) {
        v = v * 10 + (line.front() - '0');
        if (v > INT32_MAX)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

bool Rs274ngc::IsSubLabel(std::string_view line, int32_t& sublabel) {
    int64_t v = 0;
    if (!readLetterNumber(line, 'O', v) || v < 0)
        return false;
    sublabel = static_cast<int32_t>(v);
    return true;
}

bool Rs274ngc::IsProgramEnd(std::string_view line) {
    int64_t v = 0;
    return readLetterNumber(line, 'M', v) && (v == 2 || v == 30);
}

int32_t Rs274ngc::FindEndProgram() const {
    const auto* program = _setup.FILE_POINTER;
    if (!program)
        return -1;
    for (size_t row = 0; row < program->size(); ++row)
        if (IsProgramEnd((*program)[row]))
            return static_cast<int32_t>(row);
    return -1;
}

int32_t Rs274ngc::FindSubLabel(int32_t lab) const {
    const auto* program = _setup.FILE_POINTER;
    if (!program || EndProgramRow < 0)
        return -1;
    int32_t found = -1;
    for (size_t row = static_cast<size_t>(EndProgramRow); row < program->size(); ++row) {
        int32_t label = -1;
        if (IsSubLabel((*program)[row], label) && label == lab)
            found = static_cast<int32_t>(row); // a later duplicate wins
    }
    return found;
}

bool Rs274ngc::callActive(bool macro, int32_t id) const {
    for (const ActiveCall& c : activeCalls_)
        if (c.macro == macro && c.id == id)
            return true;
    return false;
}

int32_t Rs274ngc::afterNestedProbe() {
    TSetup_struct& s = _setup;
    if (s.probe_flag == OFF)
        return RS274NGC_OK;
    if (canon_.interpreterMode() == TInterpreterMode::imExecute) {
        // The run side clears the flag when the board has finished the probing
        // move (and when it stops the run, which then reports no result).
        while (s.probe_flag == ONN)
            clock_->sleepMs(PROBE_POLL_MS);
        const bool ended = canon_.CANON_PROBE_END();
        rs274ngc_drop_probe();
        return ended ? RS274NGC_OK : RS274NGC_EXIT;
    }
    if (savingToSDFile())
        return ERM(s, NCE_NO_G38_2_IN_SD, "afterNestedProbe");
    return RS274NGC_OK;
}

int32_t Rs274ngc::convert_execute_sub() {
    static constexpr std::string_view name = "convert_execute_sub";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    const TBlock_struct& b = s.block1;
    if (CHK(s, b.p_number == -1.0, NCE_MISSING_P_FOR_SUB, res, name))
        return res;
    if (CHK(s, b.l_number == -1, NCE_MISSING_L_FOR_SUB, res, name))
        return res;
    if (CHK(s, b.l_number <= 0, NCE_INVALID_L_VALUE, res, name))
        return res;
    // A single line (MDI) has no program whose labels could be called.
    if (CHK(s, s.FILE_POINTER == nullptr, NCE_FILE_NOT_OPEN, res, name))
        return res;
    if (EndProgramRow == -1)
        EndProgramRow = FindEndProgram();
    if (CHK(s, EndProgramRow == -1, NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN_OR_PROGRAM_END, res, name))
        return res;
    const double rounded = std::round(b.p_number);
    const bool fits = rounded >= INT32_MIN && rounded <= INT32_MAX;
    const int32_t label = fits ? static_cast<int32_t>(rounded) : -1;
    // A call of a label that is already running, however indirectly, would
    // never end; a chain of distinct calls deeper than the limit is refused
    // under its own error, since nothing in it calls itself.
    if (CHK(s, label == CurrentSub || callActive(false, label), NCE_RECURSIVE_SUB_CALL, res, name))
        return res;
    if (CHK(s, activeCalls_.size() >= MAX_CALL_DEPTH, NCE_SUB_NESTING_TOO_DEEP, res, name))
        return res;
    CurrentSub = label;
    const int32_t row = fits ? FindSubLabel(label) : -1;
    if (row == -1) {
        CurrentSub = -1;
        return ERM(s, NCE_SUB_NOT_DEFINED, name);
    }

    const int32_t repeats = b.l_number;
    const size_t stackDepth = subcall_stack.size();
    activeCalls_.push_back({false, label});
    int32_t result = RS274NGC_OK;
    for (int32_t n = 0; n < repeats && result == RS274NGC_OK; ++n) {
        ReturnFromSub = false;
        subcall_stack.push_back(s.sequence_number);
        s.sequence_number = row; // the label line reads as a line number
        while (!ReturnFromSub) {
            if (!pace_->mayRunNestedLine()) {
                result = RS274NGC_EXIT;
                break;
            }
            int32_t r = rs274ngc_read("");
            if (r == RS274NGC_OK || r == RS274NGC_EXECUTE_FINISH)
                r = rs274ngc_execute("");
            if (r != RS274NGC_OK && r != RS274NGC_EXECUTE_FINISH) {
                result = r;
                break;
            }
            if (const int32_t probe = afterNestedProbe(); probe != RS274NGC_OK) {
                result = probe;
                break;
            }
        }
    }
    activeCalls_.pop_back();
    if (result != RS274NGC_OK)
        subcall_stack.resize(stackDepth); // the calls that failed will not return
    ReturnFromSub = false;
    CurrentSub = -1;
    HasSub = true;
    // The program list, or its closing "%", came before the M99.
    if (result == NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN_OR_PROGRAM_END || result == RS274NGC_ENDFILE)
        return ERM(s, NCE_MISSING_SUB_RETURN, name);
    if (result == RS274NGC_OK)
        return RS274NGC_OK;
    if (result == RS274NGC_EXIT)
        return RS274NGC_EXIT;
    return ERP(s, result, name);
}

int32_t Rs274ngc::convert_sub_return() {
    static constexpr std::string_view name = "convert_sub_return";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    if (CHK(s, subcall_stack.empty(), NCE_MISPLACED_SUB_RETURN, res, name))
        return res;
    s.sequence_number = subcall_stack.back();
    subcall_stack.pop_back();
    ReturnFromSub = true;
    return RS274NGC_OK;
}

int32_t Rs274ngc::runMacroLines(const MacroLines& lines, bool toolChange) {
    for (const std::string& line : lines) {
        if (isBlank(line))
            continue;
        if (!pace_->mayRunNestedLine())
            return RS274NGC_EXIT;
        int32_t r = rs274ngc_read(line);
        if (r == RS274NGC_OK || r == RS274NGC_EXECUTE_FINISH)
            r = rs274ngc_execute("");
        // A line that fails stops the macro and, with it, the calling block.
        if (r > RS274NGC_ENDFILE)
            return r;
        if (_setup.probe_flag == OFF)
            continue;
        if (toolChange)
            return ERM(_setup, NCE_NO_G38_2_IN_SD, "rs274ngc_do_toolchange");
        if (const int32_t probe = afterNestedProbe(); probe != RS274NGC_OK)
            return probe;
    }
    return RS274NGC_OK;
}

int32_t Rs274ngc::rs274ngc_execute_macro(int32_t macro) {
    static constexpr std::string_view name = "rs274ngc_execute_macro";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    if (CHK(s, callActive(true, macro), NCE_MACRO_IN_MACRO, res, name))
        return res;
    if (CHK(s, activeCalls_.size() >= MAX_CALL_DEPTH, NCE_SUB_NESTING_TOO_DEEP, res, name))
        return res;
    MacroLines lines;
    macros_->ReadMacroFromFile(lines, macro - 100);
    activeCalls_.push_back({true, macro});
    const int32_t result = runMacroLines(lines, false);
    activeCalls_.pop_back();
    if (result == RS274NGC_OK || result == RS274NGC_EXIT)
        return result;
    return ERP(s, result, name);
}

int32_t Rs274ngc::rs274ngc_do_toolchange(int32_t cur_slot, int32_t slot) {
    static constexpr std::string_view name = "rs274ngc_do_toolchange";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    if (cur_slot == slot || canon_._tool_change_mode != CANON_TOOLCHANGE_AUTO)
        return RS274NGC_OK;
    // A tool-change macro that changes tools again would expand without end.
    constexpr int32_t TOOL_CHANGE = -6;
    if (CHK(s, callActive(true, TOOL_CHANGE) || activeCalls_.size() >= MAX_CALL_DEPTH,
            NCE_MACRO_IN_MACRO, res, name))
        return res;
    MacroLines unload, load;
    macros_->GetToolChangeUnload(unload, cur_slot);
    macros_->GetToolChangeLoad(load, slot);
    activeCalls_.push_back({true, TOOL_CHANGE});
    int32_t result = runMacroLines(unload, true);
    if (result == RS274NGC_OK)
        result = runMacroLines(load, true);
    activeCalls_.pop_back();
    if (result == RS274NGC_OK || result == RS274NGC_EXIT)
        return result;
    return ERP(s, result, name);
}

} // namespace sparvel::interp
