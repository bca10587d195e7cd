/*
 * Runs one MDI line on a worker thread. Execute first wires the stop check and line pacing into
 * the shared session, runs the shortened line through the shared run steps, then unwires both and
 * records the failure code before it tells the run thread that the queue has ended.
 */
#include "run/mdi_thread.h"

namespace sparvel {

namespace {

// The longest line the interpreter reads.
constexpr size_t kMaxLineLength = 255;

} // namespace

TLineInterpreterThread::TLineInterpreterThread(InterpreterThreadContext context, std::string MDI)
    : ctx_(context), steps_(context, [this] { return Terminated(); }), MDI_(std::move(MDI)) {}

TLineInterpreterThread::~TLineInterpreterThread() {
    // Terminate and wait, so Execute never outlives the members it uses.
    Terminate();
    WaitFor();
}

void TLineInterpreterThread::Execute() {
    InterpreterSession& s = ctx_.session;
    MachineState& state = s.state();
    s.setStopRequest([this] { return steps_.stopped(); });
    s.core().setNestedLinePace(&steps_);
    state.ToolChangeFlag = false;
    FCurrentTool = state.ActiveTool.load();
    s.frontEnd().setMode(interp::TInterpreterMode::imExecute);
    s.generator().InitNCGen();
    s.frontEnd().SetToolChangeMode();

    // Longer input is cut to the interpreter's 255 characters.
    const std::string line = MDI_.substr(0, kMaxLineLength);
    const int32_t status = steps_.executeLine(line);
    // Codes above ENDFILE are failures, and a failed line skips the tool change.
    if (status > interp::RS274NGC_ENDFILE) {
        steps_.fail(status);
    } else {
        // An automatic change runs only if no probe is pending or the pending probe ended.
        const bool probed = !s.probePending() || steps_.probeEnd();
        if (probed && state.ToolChangeFlag && s.config().snapshot()->toolChangeMode == 2) {
            int32_t tool = FCurrentTool;
            steps_.DoToolChangeAuto(tool, false);
            FCurrentTool = tool;
        }
    }
    s.core().rs274ngc_exitf();
    s.generator().CloseNCGen();
    s.setStopRequest(nullptr);
    s.core().setNestedLinePace(nullptr);
    failedCode_ = steps_.failedCode();
    // Signalled last, after failedCode_ is set, so a reader woken by the end of the queue sees the
    // code.
    ctx_.RunThread.setEndQueue();
}

} // namespace sparvel
