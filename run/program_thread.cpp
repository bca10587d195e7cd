#include "run/program_thread.h"

namespace sparvel {

namespace {

using IMode = interp::TInterpreterMode;

bool readSucceeded(int32_t status) {
    return status == interp::RS274NGC_OK || status == interp::RS274NGC_EXECUTE_FINISH;
}

bool executeSucceeded(int32_t status) {
    return status >= interp::RS274NGC_OK && status <= interp::RS274NGC_EXECUTE_FINISH;
}

} // namespace

TInterpreterThread::TInterpreterThread(InterpreterThreadContext context,
                                       interp::ProgramText program, int32_t StartBlockRow)
    : TInterpreterThread(context, std::make_shared<const interp::ProgramText>(std::move(program)),
                         StartBlockRow) {}

TInterpreterThread::TInterpreterThread(InterpreterThreadContext context,
                                       std::shared_ptr<const interp::ProgramText> program,
                                       int32_t StartBlockRow)
    : ctx_(context), steps_(context, [this] { return Terminated(); }), program_(std::move(program)),
      startBlockRow_(StartBlockRow) {}

TInterpreterThread::~TInterpreterThread() {
    Terminate();
    WaitFor();
}

void TInterpreterThread::Execute() {
    ctx_.session.setStopRequest([this] { return steps_.stopped(); });
    ctx_.session.core().setNestedLinePace(&steps_);
    if (start()) {
        size_t waiting = 0;
        uint32_t lastYieldMs = ctx_.session.clock().tickCountMs();
        while (!steps_.stopped() && step(waiting, lastYieldMs)) {
        }
    }
    finish();
    // Nothing reads the program any more: a borrowed text may go.
    program_.reset();
}

bool TInterpreterThread::start() {
    InterpreterSession& s = ctx_.session;
    MachineState& state = s.state();
    FCurrentTool = state.ActiveTool.load();
    state.ToolChangeFlag = false;
    s.frontEnd().setMode(IMode::imExecute);
    s.generator().InitNCGen();
    // With a changer the interpreter starts from the tool in the spindle, not
    // from one an earlier run changed to where the board never finished it.
    if (s.config().snapshot()->changesTools())
        s.canon().SET_CURRENT_TOOL(FCurrentTool);
    int32_t status = s.core().rs274ngc_init();
    s.frontEnd().SetToolChangeMode();
    // Nothing may move on a program the interpreter could not start.
    if (status == interp::RS274NGC_OK)
        status = s.core().rs274ngc_open_stream(*program_);
    if (status != interp::RS274NGC_OK) {
        steps_.fail(status);
        return false;
    }
    if (startBlockRow_ <= 1)
        return true;
    if (s.config().snapshot()->toolChangeMode == 1) {
        const int32_t m6 = s.core().rs274ngc_execute("M6");
        if (!executeSucceeded(m6)) {
            steps_.fail(m6);
            return false;
        }
        if (!DoToolChange())
            return false;
        state.ToolChangeFlag = false;
        if (!steps_.waitQueueEmptyAndIdle())
            return false;
    }
    return !steps_.stopped() && SeekStartBlock();
}

bool TInterpreterThread::SeekStartBlock() {
    InterpreterSession& s = ctx_.session;
    s.frontEnd().setMode(IMode::imskip);
    while (s.core().rs274ngc_seq_number() < startBlockRow_ - 1) {
        if (steps_.stopped())
            return false;
        // A start line past the program's end (or in a subroutine body after
        // it) is never reached: running on would carry out those lines as the
        // main program. Nothing is approached and the run ends.
        if (!runNextLine())
            return false;
    }
    s.generator().InitNCGen();
    return GotoStartBlock();
}

bool TInterpreterThread::GotoStartBlock() {
    InterpreterSession& s = ctx_.session;
    interp::Canon& c = s.canon();
    const std::array<double, 6> origin = c._program_origin;
    const double x = c.GET_EXTERNAL_POSITION_X();
    const double y = c.GET_EXTERNAL_POSITION_Y();
    const double z = c.GET_EXTERNAL_POSITION_Z();
    s.frontEnd().setMode(IMode::imExecute);

    // The skipped lines set origin, tool length offset, spindle and coolant
    // only in the interpreter: the machine gets them before it approaches.
    // Origin and offset come first, so that a tool change on the way places
    // its machine-coordinate moves with the values the interpreter uses.
    c.SET_ORIGIN_OFFSETS(origin[0], origin[1], origin[2], origin[3], origin[4], origin[5],
                         s.core()._setup.origin_index, true);
    c.USE_TOOL_LENGTH_OFFSET(s.core()._setup.tool_length_offset);
    if (!ChangeToSeekTool())
        return false;
    // The board keeps the last speed it was sent: a speed set before the start
    // line goes out even with the spindle stopped, so that a later M3 or M4
    // turns it at the program's speed and not at one from before the run.
    if (c._spindle_speed != 0 || c._spindle_turning != interp::CANON_STOPPED)
        c.SET_SPINDLE_SPEED(c._spindle_speed);
    if (c._spindle_turning != interp::CANON_STOPPED) {
        if (c._spindle_turning == interp::CANON_COUNTERCLOCKWISE)
            c.START_SPINDLE_COUNTERCLOCKWISE();
        else
            c.START_SPINDLE_CLOCKWISE();
    }
    if (c._flood != 0)
        c.FLOOD_ON();
    if (c._mist != 0)
        c.MIST_ON();

    const TNCPosition machine = s.boardPosition();
    const double a = machine.a - origin[3];
    const double b = machine.b - origin[4];
    const double cc = machine.c - origin[5];
    c.STRAIGHT_TRAVERSE(0, x, y, machine.z - origin[2], a, b, cc);
    c.STRAIGHT_FEED(x, y, z, a, b, cc);
    return true;
}

bool TInterpreterThread::ChangeToSeekTool() {
    InterpreterSession& s = ctx_.session;
    interp::TSetup_struct& setup = s.core()._setup;
    // A change in the skipped lines happened only in the interpreter: the
    // spindle still holds FCurrentTool. The tool to load is the one the
    // interpreter holds in the spindle, not a later selection.
    const int32_t tool = setup.current_slot;
    if (s.config().snapshot()->toolChangeMode != 2 || tool == FCurrentTool)
        return true;
    const auto placeCore = [&setup](const std::array<double, 6>& p) {
        setup.current_x = p[0];
        setup.current_y = p[1];
        setup.current_z = p[2];
        setup.AA_current = p[3];
        setup.BB_current = p[4];
        setup.CC_current = p[5];
    };
    // The macros move the interpreter to the changer; the approach and the
    // start line go on from where the skipped lines left it.
    const std::array<double, 6> at{setup.current_x,  setup.current_y,  setup.current_z,
                                   setup.AA_current, setup.BB_current, setup.CC_current};
    const int32_t line = s.core().rs274ngc_seq_number();
    // The run thread takes the macros' records as a changer sequence.
    s.generator().AddToolChange(tool, line);
    if (!steps_.waitQueueEmptyAndIdle())
        return false;
    // The macros start from where the board stands: a move of one axis must
    // not carry the others to the start line's position, at its depth.
    interp::Canon& c = s.canon();
    const auto& origin = c._program_origin;
    const TNCPosition machine = s.boardPosition();
    const std::array<double, 6> board{machine.x - origin[0],
                                      machine.y - origin[1],
                                      machine.z - origin[2] - setup.tool_length_offset,
                                      machine.a - origin[3],
                                      machine.b - origin[4],
                                      machine.c - origin[5]};
    c.SET_PROGRAM_POSITION(board[0], board[1], board[2], board[3], board[4], board[5]);
    placeCore(board);
    int32_t current = FCurrentTool;
    const bool done = steps_.DoToolChangeAuto(current, tool, false);
    FCurrentTool = current;
    if (!done)
        return false;
    // The skipped T word never reached the board: it learns the tool it now
    // holds, and with it the tool the next run or MDI line starts from.
    s.generator().AddToolSelect(tool, line);
    // The approach starts from where the board stands after the change.
    if (!steps_.waitQueueEmptyAndIdle())
        return false;
    placeCore(at);
    return true;
}

bool TInterpreterThread::runNextLine() {
    interp::Rs274ngc& core = ctx_.session.core();
    int32_t status = core.rs274ngc_read("");
    if (status == interp::RS274NGC_ENDFILE)
        return false;
    if (!readSucceeded(status)) {
        steps_.fail(status);
        return false;
    }
    status = core.rs274ngc_execute("");
    if (status == interp::RS274NGC_EXIT)
        return false;
    if (!executeSucceeded(status)) {
        steps_.fail(status);
        return false;
    }
    return true;
}

bool TInterpreterThread::step(size_t& waiting, uint32_t& lastYieldMs) {
    InterpreterSession& s = ctx_.session;
    MachineState& state = s.state();
    Clock& clock = s.clock();
    if (waiting < kInterpQueueHigh) {
        if (!runNextLine())
            return false;
    } else {
        clock.sleepMs(kInterpIdlePollMs);
    }
    if (state.ToolChangeFlag) {
        const int type = s.config().snapshot()->toolChangeMode;
        bool done = true;
        if (type == 1)
            done = DoToolChange();
        else if (type == 2)
            done = DoToolChangeAuto();
        state.ToolChangeFlag = false;
        if (!done)
            return false;
    }
    if (state.THCTurnOff) {
        const bool idle = steps_.waitQueueEmptyAndIdle();
        state.THCTurnOff = false;
        if (!idle)
            return false;
        s.synchNCPosition();
        SynchInterpreterPosition();
        s.core().rs274ngc_set_probe_data();
    }
    if (s.probePending() && !steps_.probeEnd())
        return false;
    waiting = s.queue().count();
    if (elapsedMs(lastYieldMs, clock.tickCountMs()) > kInterpYieldEveryMs) {
        lastYieldMs = clock.tickCountMs();
        clock.sleepMs(kInterpYieldMs);
    }
    return true;
}

void TInterpreterThread::finish() {
    InterpreterSession& s = ctx_.session;
    s.core().rs274ngc_exitf();
    s.core().rs274ngc_close();
    s.generator().CloseNCGen();
    s.setStopRequest(nullptr);
    s.core().setNestedLinePace(nullptr);
    failedCode_ = steps_.failedCode();
    ctx_.RunThread.setEndQueue();
}

} // namespace sparvel
