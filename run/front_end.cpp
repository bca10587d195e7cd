/*
 * Drives the RS274NGC interpreter core for the program preview, single MDI lines and macro lines,
 * and keeps the tool offset in the shared state in step with the interpreter. Entry points that
 * must leave no trace save the interpreter setup, the canon world model and the tool-change flag
 * with StoreSetup and put them back with RestoreSetup, so each interpretation sits between those
 * two calls. Failures become message text in the chosen language and go to the host and the log.
 */
#include "run/front_end.h"

#include "interpreter/error_messages.h"
#include "toolpath/model/toolpath_pipeline.h"

namespace sparvel {

namespace {

using IMode = interp::TInterpreterMode;

// Preview progress is shown every this many executed lines.
constexpr int32_t kProgressEveryLines = 50;

// Treats every byte up to and including space as whitespace, control characters among them.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// Every status from RS274NGC_OK to RS274NGC_EXECUTE_FINISH inclusive counts as success, which
// relies on the numbering of these codes.
bool succeeded(int32_t status) {
    return status >= interp::RS274NGC_OK && status <= interp::RS274NGC_EXECUTE_FINISH;
}

} // namespace

InterpreterFrontEnd::InterpreterFrontEnd(FrontEndContext context) : ctx_(context) {}

// Both the canon and the shared state hold the mode, and both are set so they agree.
void InterpreterFrontEnd::setMode(interp::TInterpreterMode mode) {
    ctx_.canon.setInterpreterMode(mode);
    ctx_.state._interpreter_mode = mode;
}

// A line is executed only when reading gives RS274NGC_OK; any other read status is returned as it
// is.
bool InterpreterFrontEnd::readAndExecute(std::string_view line, int32_t& status) {
    status = ctx_.core.rs274ngc_read(line);
    if (status == interp::RS274NGC_OK)
        status = ctx_.core.rs274ngc_execute("");
    return succeeded(status);
}

// Saves the setup and initialises the interpreter. When a model is present and the pipeline is
// worthwhile, the program runs through ToolpathPipeline, which may restart it through its second
// callback; otherwise it is interpreted directly. The setup is restored on every path.
int32_t InterpreterFrontEnd::rs274interpretFile(const interp::ProgramText& afile) {
    StoreSetup();
    ctx_.generator.InitNCGen();
    // The restart callback reuses begin, so a rerun starts from the same initialised, graphic-mode
    // interpreter.
    auto begin = [this] {
        const int32_t status = ctx_.core.rs274ngc_init();
        SetToolChangeMode();
        setMode(IMode::imGraphic);
        return status;
    };
    int32_t status = begin();
    if (status != interp::RS274NGC_OK) {
        ReportError(status);
        RestoreSetup();
        return status;
    }
    bool whole = false;
    bool again = false; // the interpreter's run again to where the toolpath stopped
    // whole turns true only when the loop reaches end of file or an exit block; any early return
    // leaves it false.
    auto interpretProgram = [this, &afile, &whole, &again] {
        whole = false;
        int32_t result = ctx_.core.rs274ngc_open_stream(afile);
        if (result != interp::RS274NGC_OK)
            return result;
        int32_t executed = 0;
        for (;;) {
            result = ctx_.core.rs274ngc_read("");
            if (result == interp::RS274NGC_ENDFILE)
                break;
            // EXECUTE_FINISH from a read is let through to execute; any other non-OK read status
            // ends the run.
            if (result != interp::RS274NGC_OK && result != interp::RS274NGC_EXECUTE_FINISH)
                return result;
            result = ctx_.core.rs274ngc_execute("");
            if (!succeeded(result))
                return result;
            if (result == interp::RS274NGC_EXIT)
                break;
            // Progress goes to the host every 50 executed lines, but not during the rerun, whose
            // counts repeat ones already shown.
            if (++executed % kProgressEveryLines == 0 && !again)
                ctx_.host.setProgress(executed);
        }
        whole = true;
        return result;
    };
    if (ctx_.model && ToolpathPipeline::worthwhile()) {
        ToolpathPipeline pipeline(*ctx_.model);
        // Closes the stream, restores and reinitialises the setup, and sets again before
        // interpretProgram opens the program once more from its start.
        status = pipeline.run(ctx_.canon, ctx_.torchHeight, interpretProgram, [&] {
            again = true;
            ctx_.core.rs274ngc_close();
            RestoreSetup();
            begin();
        });
    } else {
        status = interpretProgram();
    }
    // A cancel the toolpath saw first leaves it short of a program the
    // interpreter read to its end.
    if (!whole || status == interp::NCE_COMPILE_CANCELLED) {
        ReportError(status);
        ctx_.core.rs274ngc_close();
        RestoreSetup();
        return status;
    }
    // The tool-change count is taken from the canon before RestoreSetup puts the saved canon model
    // back.
    ctx_.host.setToolChangeCount(ctx_.canon.GET_TOOL_CHANGE_COUNT());
    ctx_.core.rs274ngc_close();
    RestoreSetup();
    // A run that finished whole reports RS274NGC_OK, whatever success code ended it.
    return interp::RS274NGC_OK;
}

// With store false the line runs against a saved setup and is rolled back; with store true its
// effects stay and rs274ngc_exitf is called instead.
bool InterpreterFrontEnd::InterpretLine(std::string_view line, bool store) {
    setMode(IMode::imLine);
    ctx_.generator.InitNCGen();
    if (!store)
        StoreSetup();
    int32_t status = 0;
    const bool ok = readAndExecute(line, status);
    if (!ok)
        ReportMDIError(status);
    if (!store)
        RestoreSetup();
    else
        ctx_.core.rs274ngc_exitf();
    return ok;
}

// Returns an empty string on success; on failure it returns the message and puts the interpreter's
// character counter in xpos. The setup is restored either way, so each line leaves the interpreter
// as it found it.
std::string InterpreterFrontEnd::InterpretMacroLine(std::string_view line, int32_t& xpos) {
    std::string message;
    StoreSetup();
    setMode(IMode::imLine);
    ctx_.generator.InitNCGen();
    int32_t status = 0;
    if (!readAndExecute(line, status)) {
        message = messageText(status);
        xpos = ctx_.core.rs274ngc_c_counter();
    }
    RestoreSetup();
    return message;
}

// Blank lines are skipped. linenum becomes the zero-based index of the first failing line, or
// lines.size() when all succeed; xpos is set only on failure.
std::string InterpreterFrontEnd::InterpretMacroLines(const std::vector<std::string>& lines,
                                                     int32_t& linenum, int32_t& xpos) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trimmed(lines[i]).empty())
            continue;
        std::string message = InterpretMacroLine(lines[i], xpos);
        if (!message.empty()) {
            linenum = static_cast<int32_t>(i);
            return message;
        }
    }
    linenum = static_cast<int32_t>(lines.size());
    return {};
}

// Whitespace-only blocks are not executed, and the execute status is discarded.
void InterpreterFrontEnd::ExecuteBlock(std::string_view block) {
    const std::string_view text = trimmed(block);
    if (!text.empty())
        ctx_.core.rs274ngc_execute(text);
}

// Swaps the interpreter's tool length offset for offsetMm and shifts current_z by the difference.
// Example: offset 10, new 4, current_z 50 gives current_z 56.
void InterpreterFrontEnd::takeOffsetInForce(double offsetMm) {
    interp::TSetup_struct& s = ctx_.core._setup;
    s.current_z += s.tool_length_offset - offsetMm;
    s.tool_length_offset = offsetMm;
}

void InterpreterFrontEnd::applyOffsetNow(std::string_view block) {
    // Nothing moves and no run takes a record: the machine holds the offset
    // the block leaves from now on. The block starts from the offset in force,
    // whatever a run cut short left in the interpreter.
    takeOffsetInForce(ctx_.state.ToolOffsetValue);
    ExecuteBlock(block);
    // Copies back whatever offset the block left, so ToolOffsetValue follows the G43 result.
    ctx_.state.ToolOffsetValue = ctx_.core._setup.tool_length_offset;
}

void InterpreterFrontEnd::ApplyToolOffset() {
    // Builds the block from the active tool number: tool 3 gives G43H3.
    applyOffsetNow("G43H" + std::to_string(ctx_.state.ActiveTool.load()));
}

void InterpreterFrontEnd::SetToolInSpindle(int32_t tool) {
    // Updates the canon, the shared state and the offset, and clears the unknown-tool flag.
    ctx_.canon.SET_CURRENT_TOOL(tool);
    ctx_.state.ActiveTool = tool;
    ctx_.state.ToolInSpindleUnknown = false;
    ApplyToolOffset();
}

void InterpreterFrontEnd::SetLastToolUsed() {
    const auto config = ctx_.config.snapshot();
    // Only toolChangeMode 2, which SetToolChangeMode treats as automatic, together with
    // rememberTool restores the last tool.
    if (config->toolChangeMode != 2 || !config->rememberTool)
        return;
    const int32_t tool = ctx_.state.LastActiveTool;
    ctx_.canon.SET_CURRENT_TOOL(tool);
    ctx_.state.ActiveTool = tool;
    // Unlike SetToolInSpindle, this leaves ToolInSpindleUnknown as it was.
    applyOffsetNow("G43H" + std::to_string(tool));
}

void InterpreterFrontEnd::ResetToolOffset() {
    // Zeroes both the shared value and the interpreter's offset; current_z shifts by the
    // interpreter's old offset.
    ctx_.state.ToolOffsetValue = 0;
    takeOffsetInForce(0);
}

int32_t InterpreterFrontEnd::rs274InitInterpreter() {
    const int32_t status = ctx_.core.rs274ngc_init();
    SetToolChangeMode();
    return status;
}

void InterpreterFrontEnd::SetToolChangeMode() {
    const auto config = ctx_.config.snapshot();
    // Any mode other than 0 and 2 is manual, and only manual mode sets a spindle pause, clamped to
    // zero or more.
    switch (config->toolChangeMode) {
    case 0:
        ctx_.canon.SET_TOOL_CHANGE_MODE(interp::CANON_TOOLCHANGE_NONE);
        break;
    case 2:
        ctx_.canon.SET_TOOL_CHANGE_MODE(interp::CANON_TOOLCHANGE_AUTO);
        break;
    default:
        ctx_.canon.SET_TOOL_CHANGE_MODE(interp::CANON_TOOLCHANGE_MANUAL);
        ctx_.canon.SET_SPINDLE_PAUSE(config->SpindleStartTime > 0 ? config->SpindleStartTime : 0);
        break;
    }
}

void InterpreterFrontEnd::StoreSetup() {
    // The backups live in single members, so StoreSetup calls do not nest: a second call
    // overwrites the first backup.
    Setup_backup = ctx_.core._setup;
    canonBackup_ = CanonWorldModel::of(ctx_.canon);
    toolChangeFlagBackup_ = ctx_.state.ToolChangeFlag;
}

void InterpreterFrontEnd::RestoreSetup() {
    ctx_.core._setup = Setup_backup;
    canonBackup_.restoreInto(ctx_.canon);
    ctx_.state.ToolChangeFlag = toolChangeFlagBackup_;
}

void InterpreterFrontEnd::GetGMS(TActiveGCodes& g_codes, TActiveMCodes& m_codes,
                                 TSettings& settings, int32_t& origin_index) const {
    ctx_.core.rs274ngc_get_active_g_codes(g_codes);
    ctx_.core.rs274ngc_get_active_m_codes(m_codes);
    ctx_.core.rs274ngc_get_active_settings(settings);
    origin_index = ctx_.core.rs274ngc_get_current_cosystem();
}

int32_t InterpreterFrontEnd::GetOriginIndex() const {
    const int32_t index = ctx_.core.rs274ngc_get_current_cosystem();
    // A coordinate system index of zero or below is reported as 1.
    return index <= 0 ? 1 : index;
}

void InterpreterFrontEnd::GetOrigin(TAxisOrigin& axis) const {
    const interp::Canon& c = ctx_.canon;
    axis = {c.GET_EXTERNAL_ORIGIN_X(), c.GET_EXTERNAL_ORIGIN_Y(), c.GET_EXTERNAL_ORIGIN_Z(),
            c.GET_EXTERNAL_ORIGIN_A(), c.GET_EXTERNAL_ORIGIN_B(), c.GET_EXTERNAL_ORIGIN_C()};
}

void InterpreterFrontEnd::SynchPosition(double x, double y, double z, double a, double b,
                                        double c) {
    ctx_.canon.SET_PROGRAM_POSITION(x, y, z, a, b, c);
}

void InterpreterFrontEnd::SynchSettings(double feed, double sspeed, int32_t sp_status, int32_t mist,
                                        int32_t flood, int32_t lut) {
    ctx_.canon.CANON_SYNCH_SETTINGS(feed, sspeed, sp_status, mist, flood, lut);
    // The canon is updated before rs274ngc_synch, so the synch sees the new settings.
    ctx_.core.rs274ngc_synch();
}

void InterpreterFrontEnd::ProbeEnd() {
    // Marks the probe done only if it is still ONN, leaving any other state as it is.
    ctx_.core._setup.probe_flag.exchangeIf(interp::ONN, interp::PROBE_DONE);
}

void InterpreterFrontEnd::SetRS274Parameter(int32_t idx, double value) {
    // Out-of-range indexes are ignored here and read as 0.0 in GetRS274Parameter.
    if (idx >= 0 && idx < interp::RS274NGC_MAX_PARAMETERS)
        ctx_.core._setup.parameters[static_cast<size_t>(idx)] = value;
}

double InterpreterFrontEnd::GetRS274Parameter(int32_t idx) const {
    if (idx >= 0 && idx < interp::RS274NGC_MAX_PARAMETERS)
        return ctx_.core._setup.parameters[static_cast<size_t>(idx)];
    return 0.0;
}

void InterpreterFrontEnd::SetLanguage(int32_t l) {
    // Languages 0 and 2 are kept; any other value becomes 1.
    language_ = (l == 0 || l == 2) ? l : 1;
}

std::string InterpreterFrontEnd::messageText(int32_t code) const {
    // Until SetLanguage has been called, messages use language 1.
    return std::string(interp::errorText(code, language_.value_or(1)));
}

void InterpreterFrontEnd::ReportError(int32_t error) {
    // Until SetLanguage has been called, errors are neither shown nor logged.
    if (!language_)
        return;
    const std::string text = messageText(error);
    // The host is given the sequence number minus one as the failing line, along with the
    // character counter as the caret column.
    ctx_.host.SetErrorLine(ctx_.core.rs274ngc_seq_number() - 1);
    ctx_.host.showErrorMessage(text);
    ctx_.host.setCaretColumn(ctx_.core.rs274ngc_c_counter());
    ctx_.log.LogFileError(text);
}

void InterpreterFrontEnd::ReportMDIError(int32_t error) {
    if (!language_)
        return;
    const std::string text = messageText(error);
    ctx_.host.showErrorMessage(text);
    ctx_.log.LogMDIError(text);
}

} // namespace sparvel
