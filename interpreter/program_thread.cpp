/*
 * Runs an NC program on a worker thread. Execute starts the interpreter and opens the program's
 * lines. For a later start row it may carry out a tool change and then skip to that row. It then
 * steps until the end, an error or a stop, and always finishes. Each step reads and executes one
 * block unless the machine queue is full, then serves the tool change, THCTurnOff and pending
 * probe requests raised in the shared machine state. Failures are recorded in steps_, and finish
 * keeps their code.
 */
#include "interpreter/program_thread.h"

namespace sparvel {

namespace {

using IMode = interp::TInterpreterMode;

// A read counts as good when it returns OK or EXECUTE_FINISH; callers test for ENDFILE before
// this.
bool readSucceeded(int32_t status) {
    return status == interp::RS274NGC_OK || status == interp::RS274NGC_EXECUTE_FINISH;
}

bool executeSucceeded(int32_t status) {
    return status >= interp::RS274NGC_OK && status <= interp::RS274NGC_EXECUTE_FINISH;
}

} // namespace

// steps_ is handed Terminated() as a callback, so it can see a request to stop this thread.
TInterpreterThread::TInterpreterThread(InterpreterThreadContext context,
                                       std::vector<std::string> program, int32_t StartBlockRow)
    : ctx_(context), steps_(context, [this] { return Terminated(); }), program_(std::move(program)),
      startBlockRow_(StartBlockRow) {}

TInterpreterThread::~TInterpreterThread() {
    // Terminate followed by WaitFor keeps the members alive until Execute has returned.
    Terminate();
    WaitFor();
}

void TInterpreterThread::Execute() {
    // The session can ask whether this run is stopped while it runs; finish clears the request
    // again, since the callback holds this.
    ctx_.session.setStopRequest([this] { return steps_.stopped(); });
    if (start()) {
        size_t waiting = 0;
        uint32_t lastYieldMs = ctx_.session.clock().tickCountMs();
        while (!steps_.stopped() && step(waiting, lastYieldMs)) {
        }
    }
    finish();
}

bool TInterpreterThread::start() {
    InterpreterSession& s = ctx_.session;
    MachineState& state = s.state();
    FCurrentTool = state.ActiveTool.load();
    state.ToolChangeFlag = false;
    s.frontEnd().setMode(IMode::imExecute);
    s.generator().InitNCGen();
    int32_t status = s.core().rs274ngc_init();
    s.frontEnd().SetToolChangeMode();
    // Nothing may move on a program the interpreter could not start.
    if (status == interp::RS274NGC_OK)
        status = s.core().rs274ngc_open_stream(program_);
    if (status != interp::RS274NGC_OK) {
        steps_.fail(status);
        return false;
    }
    // Rows 0 and 1 start at the top with no seeking.
    if (startBlockRow_ <= 1)
        return true;
    // With CBToolch 1, M6 is executed, the tool change is carried out, and the queue must drain
    // and go idle before skipping starts.
    if (s.config().snapshot()->CBToolch == 1) {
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
    // Blocks are read and executed in skip mode until the sequence number reaches one below the
    // start row, for example 9 for row 10.
    while (s.core().rs274ngc_seq_number() < startBlockRow_ - 1) {
        if (steps_.stopped())
            return false;
        // A start line past the program's end (or in a subroutine body after
        // it) is never reached: running on would carry out those lines as the
        // main program. Nothing is approached and the run ends.
        int32_t status = s.core().rs274ngc_read("");
        if (status == interp::RS274NGC_ENDFILE)
            return false;
        if (!readSucceeded(status)) {
            steps_.fail(status);
            return false;
        }
        // An M2 or M30 while skipping returns RS274NGC_EXIT and ends the run without any approach.
        status = s.core().rs274ngc_execute("");
        if (status == interp::RS274NGC_EXIT)
            return false;
        if (!executeSucceeded(status)) {
            steps_.fail(status);
            return false;
        }
    }
    s.generator().InitNCGen();
    GotoStartBlock();
    return true;
}

void TInterpreterThread::GotoStartBlock() {
    InterpreterSession& s = ctx_.session;
    interp::Canon& c = s.canon();
    const std::array<double, 6> origin = c._program_origin;
    const double x = c.GET_EXTERNAL_POSITION_X();
    const double y = c.GET_EXTERNAL_POSITION_Y();
    const double z = c.GET_EXTERNAL_POSITION_Z();
    const TNCPosition machine = s.boardPosition();
    s.frontEnd().setMode(IMode::imExecute);

    // The skipped lines set origin, tool length offset, spindle and coolant
    // only in the interpreter: the machine gets them before it approaches.
    c.SET_ORIGIN_OFFSETS(origin[0], origin[1], origin[2], origin[3], origin[4], origin[5],
                         s.core()._setup.origin_index, true);
    c.USE_TOOL_LENGTH_OFFSET(s.core()._setup.tool_length_offset);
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

    // The approach first traverses X and Y with Z at the board's height in program terms, then
    // feeds down to the start's Z. In both moves the rotary targets are the board's positions
    // minus the origin.
    const double a = machine.a - origin[3];
    const double b = machine.b - origin[4];
    const double cc = machine.c - origin[5];
    c.STRAIGHT_TRAVERSE(0, x, y, machine.z - origin[2], a, b, cc);
    c.STRAIGHT_FEED(x, y, z, a, b, cc);
}

bool TInterpreterThread::step(size_t& waiting, uint32_t& lastYieldMs) {
    InterpreterSession& s = ctx_.session;
    MachineState& state = s.state();
    Clock& clock = s.clock();
    // waiting holds the queue count left by the previous step; at kInterpQueueHigh or more, this
    // step only sleeps and reads nothing.
    if (waiting < kInterpQueueHigh) {
        int32_t status = s.core().rs274ngc_read("");
        if (status == interp::RS274NGC_ENDFILE)
            return false;
        if (!readSucceeded(status)) {
            steps_.fail(status);
            return false;
        }
        status = s.core().rs274ngc_execute("");
        if (status == interp::RS274NGC_EXIT)
            return false;
        if (!executeSucceeded(status)) {
            steps_.fail(status);
            return false;
        }
    } else {
        clock.sleepMs(kInterpIdlePollMs);
    }
    if (state.ToolChangeFlag) {
        const int type = s.config().snapshot()->CBToolch;
        bool done = true;
        if (type == 1)
            done = DoToolChange();
        else if (type == 2)
            done = DoToolChangeAuto();
        // The flag is cleared even when the change failed, and a failure ends the loop.
        state.ToolChangeFlag = false;
        if (!done)
            return false;
    }
    if (state.THCTurnOff) {
        // The queue must be empty and idle before positions are synced from the board and the
        // probe data set.
        const bool idle = steps_.waitQueueEmptyAndIdle();
        state.THCTurnOff = false;
        if (!idle)
            return false;
        s.synchNCPosition();
        SynchInterpreterPosition();
        s.core().rs274ngc_set_probe_data();
    }
    // With a probe pending, the step waits on probeEnd, and a false result ends the run.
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
    // The interpreter is closed before the generator. The stop request is cleared before the
    // failure code is taken and the end of the run is queued.
    s.core().rs274ngc_exitf();
    s.core().rs274ngc_close();
    s.generator().CloseNCGen();
    s.setStopRequest(nullptr);
    failedCode_ = steps_.failedCode();
    ctx_.RunThread.setEndQueue();
}

} // namespace sparvel
