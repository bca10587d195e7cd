/*
 * Implements the steps shared by the interpreter threads. Each wait polls the session clock until
 * its condition holds or stopped() reports a stop request or an ended run thread. Lines go through
 * the core as a read followed by an execute, and the first failing status is reported once and
 * kept in failedCode_. Both tool changes wait for an idle machine first (the automatic one only
 * when asked), feed their lines through the same path, and call EndToolChange on the generator
 * only when every line succeeded.
 */
#include "run/run_steps.h"

#include "platform/numbers.h"

namespace sparvel {

namespace {

// Empty text is blank. Any byte at or below the space character (controls, space) counts as blank;
// the unsigned cast makes bytes above 127 count as text.
bool isBlank(std::string_view s) {
    for (const char ch : s)
        if (static_cast<unsigned char>(ch) > ' ')
            return false;
    return true;
}

// Every status from RS274NGC_OK through RS274NGC_ENDFILE inclusive is a success; anything else
// goes to fail as an error code.
bool lineSucceeded(int32_t status) {
    return status >= interp::RS274NGC_OK && status <= interp::RS274NGC_ENDFILE;
}

} // namespace

InterpreterRunSteps::InterpreterRunSteps(InterpreterThreadContext context,
                                         std::function<bool()> terminated)
    : ctx_(context), terminated_(std::move(terminated)) {}

bool InterpreterRunSteps::stopped() const {
    return terminated_() || ctx_.RunThread.runEnded();
}

// Polls every kInterpIdlePollMs while 5000 or more records wait. stopped() is checked again once
// room appears, so a stop during the last sleep still ends the line.
bool InterpreterRunSteps::mayRunNestedLine() {
    while (ctx_.session.queue().count() >= kInterpQueueHigh) {
        if (stopped())
            return false;
        ctx_.session.clock().sleepMs(kInterpIdlePollMs);
    }
    return !stopped();
}

// All three must hold: the controller reports csIdle, the local queue is empty and the board holds
// no unexecuted records.
bool InterpreterRunSteps::IsQueueEmptyAndIdle() const {
    return ctx_.session.state().CInfo().MStatus == TControllerStatus::csIdle &&
           ctx_.session.queue().count() == 0 && ctx_.RunThread.GetCmdInBuff() == 0;
}

bool InterpreterRunSteps::waitQueueEmptyAndIdle() {
    while (!IsQueueEmptyAndIdle()) {
        if (stopped())
            return false;
        ctx_.session.clock().sleepMs(kInterpIdlePollMs);
    }
    return true;
}

// The six machine axes come from the board position as they are; only X, Y and Z get a probe
// position.
void InterpreterRunSteps::SynchInterpreterPosition() {
    const TNCPosition machine = ctx_.session.boardPosition();
    const MVCInfo info = ctx_.session.state().CInfo();
    const auto config = ctx_.session.config().snapshot();
    // The probe position arrives in steps and is divided by that axis's resolution, then narrowed
    // to float, so the probed coordinate carries single precision.
    const auto axis = [&](int32_t steps, size_t i) {
        return static_cast<double>(static_cast<float>(steps / config->Axis[i].resolution));
    };
    ctx_.session.canon().takeUpProbedPositions(
        {machine.x, machine.y, machine.z, machine.a, machine.b, machine.c},
        {axis(info.ProbePosition.x, 0), axis(info.ProbePosition.y, 1),
         axis(info.ProbePosition.z, 2)});
}

bool InterpreterRunSteps::waitProbe() {
    while (ctx_.session.probeMoving()) {
        if (stopped())
            return false;
        ctx_.session.clock().sleepMs(kInterpProbePollMs);
    }
    return !stopped();
}

// Without a valid result the probe is dropped in the core instead of ended, and no position is
// synchronised. On success the generator's position is updated before the interpreter's.
bool InterpreterRunSteps::probeEnd() {
    if (!waitProbe() || !ctx_.session.state().CInfo().ProbeValid) {
        ctx_.session.core().rs274ngc_drop_probe();
        return false;
    }
    ctx_.session.synchNCPosition();
    SynchInterpreterPosition();
    ctx_.session.core().rs274ngc_end_probe();
    return true;
}

// Execute runs only after a read status of OK or EXECUTE_FINISH; any other read status comes back
// unchanged. The empty argument executes the block just read.
int32_t InterpreterRunSteps::executeLine(std::string_view line) {
    interp::Rs274ngc& core = ctx_.session.core();
    int32_t status = core.rs274ngc_read(line);
    if (status == interp::RS274NGC_OK || status == interp::RS274NGC_EXECUTE_FINISH)
        status = core.rs274ngc_execute("");
    return status;
}

// The first code wins: later failures are neither reported nor stored. The reported row is the
// core's sequence number minus one.
void InterpreterRunSteps::fail(int32_t code) {
    if (failedCode_ != 0)
        return;
    failedCode_ = code;
    const std::string text = ctx_.session.frontEnd().messageText(code);
    ctx_.session.host().interpreterFailed(code, ctx_.session.core().rs274ngc_seq_number() - 1,
                                          text);
    ctx_.session.log().LogFileError(text);
}

// Blank lines are skipped without a stop check. After each executed line, a pending probe move is
// finished before the next line runs.
bool InterpreterRunSteps::runMacro(const interp::MacroLines& lines) {
    for (const std::string& line : lines) {
        if (isBlank(line))
            continue;
        if (stopped())
            return false;
        const int32_t status = executeLine(line);
        if (!lineSucceeded(status)) {
            fail(status);
            return false;
        }
        if (ctx_.session.probePending() && !probeEnd())
            return false;
    }
    return true;
}

bool InterpreterRunSteps::DoToolChangeAuto(int32_t& currentTool, bool waitIdle) {
    return DoToolChangeAuto(currentTool, ctx_.session.canon().GET_SELECTED_TOOL(), waitIdle);
}

// Even when the tool is unchanged, no macro runs but EndToolChange is still sent. The load macro
// runs only if unload succeeded, and currentTool changes only after both.
bool InterpreterRunSteps::DoToolChangeAuto(int32_t& currentTool, int32_t newTool, bool waitIdle) {
    if (waitIdle && !waitQueueEmptyAndIdle())
        return false;
    interp::Canon& canon = ctx_.session.canon();
    interp::Rs274ngc& core = ctx_.session.core();
    NCGenerator& generator = ctx_.session.generator();
    if (newTool == currentTool) {
        generator.EndToolChange(newTool, core.rs274ngc_seq_number());
        return true;
    }
    interp::MacroLines unload, load;
    ctx_.session.config().macros().GetToolChangeUnload(unload, currentTool);
    ctx_.session.config().macros().GetToolChangeLoad(load, newTool);
    if (runMacro(unload) && runMacro(load)) {
        generator.EndToolChange(newTool, core.rs274ngc_seq_number());
        currentTool = newTool;
        return true;
    }
    // The change did not happen: the interpreter keeps the tool it had. The
    // sequence gets no end, so that the run thread does not take the change
    // for carried out; the run ends before anything else is queued.
    canon.SET_CURRENT_TOOL(currentTool);
    core._setup.current_slot = currentTool;
    core._setup.selected_tool_slot = currentTool;
    return false;
}

// Position, feed, spindle and coolant are captured before any line runs, so the sequence can
// restore them at the end.
bool InterpreterRunSteps::DoToolChange() {
    if (!waitQueueEmptyAndIdle())
        return false;
    interp::Canon& canon = ctx_.session.canon();
    MachineState& state = ctx_.session.state();
    const auto config = ctx_.session.config().snapshot();
    const auto run = [&](const std::string& line) {
        if (stopped())
            return false;
        const int32_t status = executeLine(line);
        if (!lineSucceeded(status)) {
            fail(status);
            return false;
        }
        return true;
    };
    const auto f5 = [](double v) { return formatFixed(v, 5); };
    const auto f6 = [](double v) { return formatFixed(v, 6); };
    const auto f3 = [](double v) { return formatFixed(v, 3); };

    const double x = canon.GET_EXTERNAL_POSITION_X();
    const double y = canon.GET_EXTERNAL_POSITION_Y();
    const double feed = canon.GET_EXTERNAL_FEED_RATE();
    const int32_t spindle = canon.GET_EXTERNAL_SPINDLE();
    const bool flood = canon.GET_EXTERNAL_FLOOD() != 0;
    const bool mist = canon.GET_EXTERNAL_MIST() != 0;
    const bool turning = spindle > interp::CANON_STOPPED;
    const bool measured = state.FirstToolMeasured;

    if (!run("G49") || !run("G53 G0Z" + f5(config->TCZCoord)))
        return false;
    // Outputs are stopped, and later coolant restored, only when a first tool was measured or the
    // spindle turns.
    const bool stoppedOutputs = measured || turning;
    if (stoppedOutputs && !run("M5 M9"))
        return false;
    if (turning && !run("G04 P" + f3(config->SpindleStartTime)))
        return false;
    // Only after the first measurement does the machine go to the tool-change point and queue
    // ciWaitTool; the first tool is measured without that wait.
    if (measured) {
        if (!run("G53 G0x" + f6(config->TCXCoord) + "y" + f5(config->TCYCoord)))
            return false;
        ctx_.session.core().rs274ngc_internal_cmd(static_cast<int32_t>(TInternalCMD::ciWaitTool));
    }
    // The probe move heads for Z's lower soft limit at the measuring speed.
    if (!run("G53 G0x" + f6(config->SensorCoordX) + "y" + f5(config->SensorCoordY)) ||
        !run("G38.2 Z" + f6(config->Axis[2].MinLim) + "F" + f5(config->ToolMeasureSpeed)))
        return false;
    // A tool that was not measured must not be used with a made-up length: the
    // change, and with it the run, ends here.
    if (!waitProbe() || !state.CInfo().ProbeValid) {
        ctx_.session.core().rs274ngc_drop_probe();
        return false;
    }
    ctx_.session.synchNCPosition();
    SynchInterpreterPosition();
    ctx_.session.core().rs274ngc_set_probe_data();
    ctx_.session.core().rs274ngc_drop_probe();
    if (!run("G53 G0Z" + f5(config->TCZCoord)))
        return false;
    if (turning) {
        // The spindle turns again the way it turned before the change.
        const char* start = spindle == interp::CANON_COUNTERCLOCKWISE ? "M4" : "M3";
        if (!run(start) || !run("G04 P" + f3(config->SpindleStartTime)))
            return false;
    }
    if (stoppedOutputs && ((flood && !run("M8")) || (mist && !run("M7"))))
        return false;
    // The first measured tool becomes the reference, so its offset is 0. A later tool touching 3.5
    // below it gets K-3.50000.
    if (!measured) {
        state.FirstToolPos = state.CurrToolPosZ.load();
        state.FirstToolMeasured = true;
    }
    if (!run("G43.1 K" + f5(state.CurrToolPosZ - state.FirstToolPos)) ||
        !run("G0x" + f6(x) + "y" + f5(y)) || !run("F" + f5(feed)))
        return false;
    // The manual change ends with tool 0 and row 0, unlike the automatic one.
    ctx_.session.generator().EndToolChange(0, 0);
    return true;
}

} // namespace sparvel
