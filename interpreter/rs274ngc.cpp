/*
 * The interpreter core: it registers itself with the canon, builds its setup from the parameter
 * file and the canon's external state, attaches a program list, and then reads and executes that
 * program one line at a time. Reading takes a line's prepared words from the read-ahead when they
 * are there, and otherwise reads the text in place; either way the block is then checked against
 * the modes. Executing runs the block, reports the active G and M codes and settings, and stops
 * the read-ahead on an error, a cancel or an exit. blockReady_ links the two: a read that yields a
 * block sets it, and execute clears it, so each execute must follow a successful read.
 */
#include "interpreter/rs274ngc.h"

#include <cmath>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/execute.h"
#include "interpreter/line_reader.h"
#include "interpreter/line_text.h"
#include "interpreter/modal_tables.h"

namespace sparvel::interp {
namespace {

// Every byte at or below a space counts as blank, control characters included, so " %\r" comes
// back as "%" and an all-blank line comes back empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

// The canon holds this core for as long as the object lives, and the destructor clears it again,
// so the canon must outlive the interpreter.
Rs274ngc::Rs274ngc(Canon& canon) : canon_(canon) {
    canon_.setCore(this);
}

Rs274ngc::~Rs274ngc() {
    canon_.setCore(nullptr);
}

double Rs274ngc::rs274ngc_get_user_variable(int32_t index) const {
    // Parameter numbers map onto user-variable slots from USER_PAR_START: USER_PAR_START + 2 reads
    // slot 2. Any number outside the table, or a slot with no name, reads 0.0 rather than failing.
    const int32_t i = index - USER_PAR_START;
    if (i < 0 || i >= USER_VARIABLE_COUNT || userVariables.at(i).name.empty())
        return 0.0;
    return userVariables.at(i).current;
}

int32_t Rs274ngc::rs274ngc_init() {
    static constexpr std::string_view name = "rs274ngc_init";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    rs274ngc_clearsubstack();
    EndProgramRow = -1;
    CurrentSub = -1;
    s.sequence_number = 0;
    canon_.INIT_CANON();
    s.length_units = CANON_UNITS_MM;
    canon_.USE_LENGTH_UNITS(CANON_UNITS_MM);

    if (!factoryParameters_) {
        std::string file;
        // This is set before the file name is looked up, so a failure there still leaves a load
        // result recorded.
        parameterLoad_ = NCE_FILE_NOT_OPEN;
        if (CHP(s, parameterFileName(false, file), res, name))
            return res;
        parameterLoad_ = rs274ngc_restore_parameters(file);
        if (CHP(s, parameterLoad_, res, name))
            return res;
    }

    const auto& p = s.parameters;
    // Rounds to the nearest whole number, with a little slack for stored values just under it:
    // 2.9999 + 0.0001 + 0.5 floors to 3.
    const double index = std::floor(p[5220] + 0.0001 + 0.5);
    if (CHK(s, !(index >= 1 && index <= 9), NCE_COORDINATE_SYSTEM_INDEX_PARAMETER_5220_OUT_OF_RANGE,
            res, name))
        return res;
    s.origin_index = static_cast<int32_t>(index);
    // Each coordinate system owns 20 parameters from 5200 + 20 × index, and its X to C offsets sit
    // at k+1 to k+6: index 1 uses 5221 to 5226. The axis offsets in 5211 to 5216 are added on top
    // of them.
    const size_t k = 5200 + 20 * static_cast<size_t>(s.origin_index);
    canon_.SET_ORIGIN_OFFSETS(p[k + 1] + p[5211], p[k + 2] + p[5212], p[k + 3] + p[5213],
                              p[k + 4] + p[5214], p[k + 5] + p[5215], p[k + 6] + p[5216],
                              s.origin_index, false);
    canon_.SET_FEED_REFERENCE(CANON_XYZ);

    s.axis_offset_x = p[5211];
    s.axis_offset_y = p[5212];
    s.axis_offset_z = p[5213];
    s.AA_axis_offset = p[5214];
    s.BB_axis_offset = p[5215];
    s.CC_axis_offset = p[5216];
    s.origin_offset_x = p[k + 1];
    s.origin_offset_y = p[k + 2];
    s.origin_offset_z = p[k + 3];
    s.AA_origin_offset = p[k + 4];
    s.BB_origin_offset = p[k + 5];
    s.CC_origin_offset = p[k + 6];
    s.blocktext.length = 0;
    s.cutter_comp_side = 0;
    s.distance_mode = MODE_ABSOLUTE;
    s.feed_mode = UNITS_PER_MINUTE;
    s.FEED_OVERRIDE = ONN;
    s.filename.length = 0;
    // The program is forgotten: nothing may read it on.
    stopReadingAhead(RS274NGC_OK);
    s.FILE_POINTER = nullptr;
    s.length_offset_index = 1;
    s.line_length = 0;
    s.motion_mode = G_80;
    s.probe_flag = OFF;
    s.program_x = UNKNOWN;
    s.program_y = UNKNOWN;
    s.speed_feed_mode = CANON_INDEPENDENT;
    s.speed_override = ONN;
    s.tool_table_index = 1;
    s.macro_flag = false;
    blockReady_ = false;

    // Synch runs after the defaults, so the units, plane, feed and tools the canon reports replace
    // them. With no block yet, the codes a line sets are written as -1.
    if (CHP(s, rs274ngc_synch(), res, name))
        return res;
    write_g_codes(nullptr);
    write_m_codes(nullptr);
    write_settings();
    return RS274NGC_OK;
}

int32_t Rs274ngc::rs274ngc_synch() {
    static constexpr std::string_view name = "rs274ngc_synch";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    s.control_mode = canon_.GET_EXTERNAL_MOTION_CONTROL_MODE();
    s.current_x = canon_.GET_EXTERNAL_POSITION_X();
    s.current_y = canon_.GET_EXTERNAL_POSITION_Y();
    s.current_z = canon_.GET_EXTERNAL_POSITION_Z();
    s.AA_current = canon_.GET_EXTERNAL_POSITION_A();
    s.BB_current = canon_.GET_EXTERNAL_POSITION_B();
    s.CC_current = canon_.GET_EXTERNAL_POSITION_C();
    s.current_slot = canon_.GET_EXTERNAL_TOOL_SLOT();
    s.selected_tool_slot = s.current_slot;
    s.feed_rate = canon_.GET_EXTERNAL_FEED_RATE();
    s.flood = canon_.GET_EXTERNAL_FLOOD() > 0 ? ONN : OFF;
    s.mist = canon_.GET_EXTERNAL_MIST() > 0 ? ONN : OFF;
    s.length_units = canon_.GET_EXTERNAL_LENGTH_UNIT_TYPE();
    s.plane = canon_.GET_EXTERNAL_PLANE();
    s.speed = canon_.GET_EXTERNAL_SPEED();
    s.spindle_turning = canon_.GET_EXTERNAL_SPINDLE();
    s.tool_max = canon_.GET_EXTERNAL_TOOL_MAX();
    s.traverse_rate = canon_.GET_EXTERNAL_TRAVERSE_RATE();
    // The offset stays in force from one program or line to the next: a G53 Z
    // placed without it would land the offset away from the machine Z asked for.
    s.tool_length_offset = canon_.GET_EXTERNAL_TOOL_LENGTH_OFFSET();
    // Cleared so that the next execute writes the full G and M codes rather than only a line's
    // own.
    s.active_modes_current = false;
    if (CHP(s, rs274ngc_load_tool_table(), res, name))
        return res;
    return RS274NGC_OK;
}

int32_t Rs274ngc::rs274ngc_load_tool_table() {
    static constexpr std::string_view name = "rs274ngc_load_tool_table";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    // Table rows above tool_max are reset to an empty entry, so a smaller tool set leaves no tools
    // behind from an earlier load.
    if (CHK(s, s.tool_max > CANON_TOOL_MAX, NCE_TOOL_MAX_TOO_LARGE, res, name))
        return res;
    for (int32_t i = 0; i <= CANON_TOOL_MAX; ++i)
        s.tool_table[static_cast<size_t>(i)] =
            i <= s.tool_max ? canon_.GET_EXTERNAL_TOOL_TABLE(i) : CANON_TOOL_TABLE{};
    return RS274NGC_OK;
}

int32_t Rs274ngc::rs274ngc_open_stream(const std::vector<std::string>& afile) {
    // The attached program must not be replaced under a reader.
    if (_setup.FILE_POINTER != nullptr)
        return rs274ngc_open_stream(listCopy_);
    listCopy_ = ProgramText(afile);
    return rs274ngc_open_stream(listCopy_);
}

int32_t Rs274ngc::rs274ngc_open_stream(const ProgramText& afile) {
    static constexpr std::string_view name = "rs274ngc_open_stream";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    // The checks come in this order, and each returns before the program is attached, so a refused
    // list leaves FILE_POINTER null.
    if (CHK(s, s.FILE_POINTER != nullptr, NCE_A_FILE_IS_ALREADY_OPEN, res, name))
        return res;
    if (CHK(s, afile.empty(), NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN, res, name))
        return res;
    if (CHK(s, afile[0].size() >= static_cast<size_t>(RS274NGC_TEXT_SIZE), NCE_COMMAND_TOO_LONG,
            res, name))
        return res;
    s.FILE_POINTER = &afile;
    // A first line that is only "%" (after any byte order mark and blanks) sets the sequence
    // number to 1, so reading starts past it.
    if (trimmed(withoutByteOrderMark(afile[0])) == "%") {
        s.percent_flag = ONN;
        s.sequence_number = 1;
    } else {
        s.percent_flag = OFF;
        s.sequence_number = 0;
    }
    s.filename.length = 0;
    // Rows found in another program list mean nothing in this one.
    EndProgramRow = -1;
    // Stops any workers left from the last program before this one is read.
    rs274ngc_reset();
    return RS274NGC_OK;
}

void Rs274ngc::rs274ngc_close() {
    _setup.FILE_POINTER = nullptr;
    rs274ngc_reset();
}

void Rs274ngc::rs274ngc_reset() {
    if (readAhead_)
        readAhead_->stop();
    _setup.blocktext.length = 0;
    _setup.line_length = 0;
    // After a reset, an execute fails with the bug error rather than running a block that is no
    // longer current.
    blockReady_ = false;
}

void Rs274ngc::rs274ngc_set_probe_data() {
    TSetup_struct& s = _setup;
    s.current_x = canon_.GET_EXTERNAL_POSITION_X();
    s.current_y = canon_.GET_EXTERNAL_POSITION_Y();
    s.current_z = canon_.GET_EXTERNAL_POSITION_Z();
    s.AA_current = canon_.GET_EXTERNAL_POSITION_A();
    s.BB_current = canon_.GET_EXTERNAL_POSITION_B();
    s.CC_current = canon_.GET_EXTERNAL_POSITION_C();
    // The probe's trip point and result go to parameters 5061 to 5067, where the program can read
    // them.
    s.parameters[5061] = canon_.GET_EXTERNAL_PROBE_POSITION_X();
    s.parameters[5062] = canon_.GET_EXTERNAL_PROBE_POSITION_Y();
    s.parameters[5063] = canon_.GET_EXTERNAL_PROBE_POSITION_Z();
    s.parameters[5064] = canon_.GET_EXTERNAL_PROBE_POSITION_A();
    s.parameters[5065] = canon_.GET_EXTERNAL_PROBE_POSITION_B();
    s.parameters[5066] = canon_.GET_EXTERNAL_PROBE_POSITION_C();
    s.parameters[5067] = canon_.GET_EXTERNAL_PROBE_VALUE();
}

int32_t Rs274ngc::rs274ngc_end_probe() {
    canon_.END_PROBE();
    rs274ngc_set_probe_data();
    _setup.probe_flag = OFF;
    return RS274NGC_OK;
}

void Rs274ngc::rs274ngc_drop_probe() {
    _setup.probe_flag = OFF;
}

int32_t Rs274ngc::rs274ngc_read(std::string_view command) {
    static constexpr std::string_view name = "rs274ngc_read";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    IsHomeCMD = false;
    blockReady_ = false;
    // A probe still pending must have finished moving before its results are read, so an
    // unfinished queue fails the read.
    if (s.probe_flag != OFF) {
        if (CHK(s, canon_.GET_EXTERNAL_QUEUE_EMPTY() == 0, NCE_QUEUE_IS_NOT_EMPTY_AFTER_PROBING,
                res, name))
            return res;
        rs274ngc_set_probe_data();
        s.probe_flag = OFF;
    }
    const bool fromProgram = command.empty();
    if (CHK(s, fromProgram && s.FILE_POINTER == nullptr, NCE_FILE_NOT_OPEN, res, name))
        return res;
    ReadContext ctx{s, userVariables};
    // A line read ahead has its words; only the checks that depend on the
    // modes are left.
    int32_t read = fromProgram && readAhead_ && s.sequence_number >= 0
                       ? readAhead_->take(*s.FILE_POINTER, static_cast<size_t>(s.sequence_number), s)
                       : -1;
    if (read >= 0) {
        if (CHP(s, check_read_block(ctx, s.block1), res, name))
            return stopReadingAhead(res);
    } else {
        read = read_text(ctx, command, fromProgram);
        // A blank line reads as OK with a length of 0 and has nothing to parse.
        if ((read == RS274NGC_OK || read == RS274NGC_EXECUTE_FINISH) && s.line_length > 0) {
            if (CHP(s, parse_line(ctx, s.blocktext, s.block1), res, name))
                return stopReadingAhead(res);
        }
    }
    blockReady_ = read == RS274NGC_OK || read == RS274NGC_EXECUTE_FINISH;
    // Any other result, the end of the file included, ends the read-ahead.
    return blockReady_ ? read : stopReadingAhead(read);
}

int32_t Rs274ngc::stopReadingAhead(int32_t result) {
    if (readAhead_)
        readAhead_->stop();
    return result;
}

// Runs until a read or an execute returns something other than OK or EXECUTE_FINISH, such as the
// end of the file or an exit, and returns that code.
int32_t Rs274ngc::interpretToEnd() {
    for (;;) {
        const int32_t read = rs274ngc_read("");
        if (read != RS274NGC_OK && read != RS274NGC_EXECUTE_FINISH)
            return read;
        const int32_t executed = rs274ngc_execute("");
        if (executed != RS274NGC_OK && executed != RS274NGC_EXECUTE_FINISH)
            return executed;
    }
}

int32_t Rs274ngc::rs274ngc_execute(std::string_view command) {
    static constexpr std::string_view name = "rs274ngc_execute";
    TSetup_struct& s = _setup;
    int32_t res = 0;
    if (!command.empty()) {
        const int32_t read = rs274ngc_read(command);
        // A read result above RS274NGC_ENDFILE is returned at once; anything lower goes on to the
        // blockReady_ check.
        if (read > RS274NGC_ENDFILE)
            return read;
    }
    // After a failed or missing read there is no block to run.
    if (CHK(s, !blockReady_, NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED, res, name))
        return res;
    blockReady_ = false;
    // Parameter settings read on the line take effect only now, in the order they were recorded,
    // so a later setting to the same number wins.
    for (int32_t i = 0; i < s.parameter_occurrence; ++i)
        s.parameters[static_cast<size_t>(s.parameter_numbers[static_cast<size_t>(i)])] =
            s.parameter_values[static_cast<size_t>(i)];
    s.parameter_occurrence = 0;
    // An empty line sets nothing further.
    if (s.line_length == 0)
        return RS274NGC_OK;
    canon_.takeMoveRefused(); // a refusal outside any block is not this line's
    const int32_t status = execute_block(s.block1, s, *this);
    // A plain move reports its line, its motion and its settings; the modes
    // it leaves as they were need no new report.
    if (s.active_modes_current && leavesModesAlone(s.block1)) {
        write_line_codes(s.block1);
    } else {
        write_g_codes(&s.block1);
        write_m_codes(&s.block1);
        s.active_modes_current = true;
    }
    write_settings();
    // A move the machine cannot be told about was left out of the path: the
    // line fails, rather than the program passing as if it had moved.
    const bool refused = canon_.takeMoveRefused();
    // An error, a cancel or the program's end stop any reading ahead.
    if (status < RS274NGC_OK || status > RS274NGC_EXECUTE_FINISH)
        return stopReadingAhead(ERP(s, status, name));
    if (refused)
        return stopReadingAhead(ERM(s, NCE_MOVE_BEYOND_STEP_RANGE, name));
    // Checked line by line, so that a repeat inside a subroutine call stops
    // at the line that crossed the budget, not after the whole call.
    if (canon_.pathOverMemoryBudget())
        return stopReadingAhead(ERM(s, NCE_TOOLPATH_TOO_LARGE, name));
    if (canon_.compileCancelled())
        return stopReadingAhead(ERM(s, NCE_COMPILE_CANCELLED, name));
    // An exit ends the reading ahead but returns its own status rather than an error.
    return status == RS274NGC_EXIT ? stopReadingAhead(status) : status;
}

void Rs274ngc::write_g_codes(const TBlock_struct* block) {
    TSetup_struct& s = _setup;
    auto& g = s.active_g_codes;
    // Entry 0 is the line number, entry 2 the block's group 0 code (or -1 with no block), and the
    // rest are derived from the current modes.
    g[0] = s.sequence_number;
    g[1] = s.motion_mode;
    g[2] = block ? block->g_modes[0] : -1;
    g[3] = s.plane == CANON_PLANE_XY ? G_17 : s.plane == CANON_PLANE_XZ ? G_18 : G_19;
    g[4] = s.cutter_comp_side == RIGHT ? G_42 : s.cutter_comp_side == LEFT ? G_41 : G_40;
    g[5] = s.length_units == CANON_UNITS_INCHES ? G_20 : G_21;
    g[6] = s.distance_mode == MODE_INCREMENTAL ? G_91 : G_90;
    g[7] = s.feed_mode == INVERSE_TIME ? G_93 : G_94;
    // Origin indexes 1 to 6 map to 540 to 590 (1 gives 540). Indexes 7 to 9 map to 591 to 593 (7
    // gives 584 + 7 = 591).
    g[8] = s.origin_index < 7 ? 530 + 10 * s.origin_index : 584 + s.origin_index;
    g[9] = s.tool_length_offset != 0.0 ? G_43 : G_49;
    g[10] = s.retract_mode == OLD_Z ? G_98 : G_99;
    g[11] = s.control_mode == CANON_CONTINUOUS   ? G_64
            : s.control_mode == CANON_EXACT_PATH ? G_61
                                                 : G_61_1;
}

void Rs274ngc::write_m_codes(const TBlock_struct* block) {
    TSetup_struct& s = _setup;
    auto& m = s.active_m_codes;
    m[0] = s.sequence_number;
    m[1] = block ? block->m_modes[4] : -1;
    m[2] = s.spindle_turning == CANON_STOPPED ? 5 : s.spindle_turning == CANON_CLOCKWISE ? 3 : 4;
    m[3] = block ? block->m_modes[6] : -1;
    // Mist on reports 7. Flood alone reports -1 here, leaving m[5] to show 8. Neither on reports
    // 9.
    m[4] = s.mist == ONN ? 7 : s.flood == ONN ? -1 : 9;
    m[5] = s.flood == ONN ? 8 : -1;
    m[6] = s.FEED_OVERRIDE == ONN ? 48 : 49;
}

// Updates only the entries a line that leaves the modes alone can change: the line number, the
// motion, and the block's own G and M codes.
void Rs274ngc::write_line_codes(const TBlock_struct& block) {
    TSetup_struct& s = _setup;
    s.active_g_codes[0] = s.sequence_number;
    s.active_g_codes[1] = s.motion_mode;
    s.active_g_codes[2] = block.g_modes[0];
    s.active_m_codes[0] = s.sequence_number;
    s.active_m_codes[1] = block.m_modes[4];
    s.active_m_codes[3] = block.m_modes[6];
}

void Rs274ngc::write_settings() {
    TSetup_struct& s = _setup;
    s.active_settings[0] = s.sequence_number;
    s.active_settings[1] = s.feed_rate;
    s.active_settings[2] = s.speed;
}

} // namespace sparvel::interp
