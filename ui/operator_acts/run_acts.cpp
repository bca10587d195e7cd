#include "ui/operator_acts/run_acts.h"

#include "machine/connection_handler.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "run/interpreter_session.h"
#include "run/mdi_thread.h"
#include "run/program_thread.h"
#include "run/run_steps.h"
#include "ui/operator_acts/interpreter_sync.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/origin_acts.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/session/run_checks.h"

#include <QString>

#include <algorithm>

namespace sparvel {

namespace {

// How the operator takes the machine out of a limit: a jog away from the
// switch releases it, and so does Stop pressed twice (the first stop turns
// the limit into a stop, the second resets the board).
constexpr std::string_view kLeaveLimitText =
    N_("To go on, jog the axis away from the limit switch on the JOG page, or press Stop "
       "twice to reset the board.");

// An interpreter thread that tells the window when it has ended.
template <class Thread> class NotifyingThread final : public Thread {
public:
    template <class... Args>
    NotifyingThread(std::function<void()> ended, Args&&... args)
        : Thread(std::forward<Args>(args)...), ended_(std::move(ended)) {}
    // The thread ends before `ended_` goes.
    ~NotifyingThread() override {
        this->Terminate();
        this->WaitFor();
    }
    void Execute() override {
        Thread::Execute();
        ended_();
    }

private:
    std::function<void()> ended_;
};

} // namespace

RunActs::RunActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
                 RunWindow& window, OriginActs& origin, ConnectionActs& connection)
    : runtime_(runtime), session_(session), dialogs_(dialogs), window_(window), origin_(origin),
      connection_(connection) {}

RunActs::~RunActs() {
    endThreads();
}

void RunActs::endThreads() {
    // The interpreter thread first, then the run thread it feeds.
    if (interpreterThread_)
        interpreterThread_->Terminate();
    if (runThread_)
        runThread_->Terminate();
    interpreterThread_.reset();
    runSide_.reset();
    runThread_.reset();
}

void RunActs::post(std::function<void()> call) {
    window_.post([alive = std::weak_ptr<const bool>(alive_), call = std::move(call)] {
        if (alive.lock())
            call();
    });
}

// --- run ------------------------------------------------------------------------------

bool RunActs::run(const RunRequest& request) {
    OperatorSession& st = session_;
    // A run (or a board start event) while one is under way starts nothing.
    if (st.Running || st.Homing)
        return false;
    const auto config = runtime_.config().snapshot();
    bool outOfLimits = request.fileOutOfLimits;
    // A run since the compile may have left the machine another offset, and
    // with it the moves before the program's own somewhere the check never
    // saw: the program is checked again under the one held now.
    if (config->WarnOffLimits &&
        request.checkedToolOffsetMm != runtime_.state().ToolOffsetValue.load()) {
        const std::optional<bool> again = window_.compileAgain();
        if (!again) {
            st.CompiledOK = false;
            window_.updateActions();
            return false;
        }
        outOfLimits = *again;
    }
    const MVCInfo info = runtime_.state().CInfo();
    RunCheckInputs in;
    in.connected = runtime_.state().CommStatus == TSparvelComm::ccConnected;
    in.configured = runtime_.state().BoardConfigured;
    in.board = info.MStatus;
    in.homed = st.HomeStatus.get().axes;
    in.HasSub = runtime_.session().frontEnd().HasSub();
    in.StartBlockRow = st.StartBlockRow;
    in.startLine = window_.startLine();
    const double rx = config->Axis[0].resolution;
    const double ry = config->Axis[1].resolution;
    in.machineXMm = rx != 0 ? info.Position.x / rx : 0;
    in.machineYMm = ry != 0 ? info.Position.y / ry : 0;
    in.inbits = info.inbits;
    in.FileOutOfLimits = outOfLimits;
    const RunCheckResult check = runPreChecks(in, *config);
    if (check.outcome == RunCheck::Silent)
        return false;
    if (check.outcome == RunCheck::Refused) {
        dialogs_.warning(qtr(check.refusal->caption), qtr(check.refusal->text));
        return false;
    }
    if (!confirmToolInSpindle())
        return false;
    if (config->HomeBeforeWork) {
        const HomingEnd homing = home(-1);
        const auto after = runtime_.state().CInfo().MStatus;
        if (homing == HomingEnd::NoAnswer || homing == HomingEnd::Refused ||
            after == TControllerStatus::csStop ||
            after == TControllerStatus::csLimit)
            return false;
    }
    // The run reads the program's text as compiled, kept unchangeable until
    // it ends. Text changed since (no new compile) is not what was checked.
    program_ = window_.holdCompiledProgram();
    if (!program_) {
        st.CompiledOK = false;
        window_.updateActions();
        return false;
    }
    runtime_.session().model().InitMDI();
    runtime_.log().LogFileStart(st.StartBlockRow);
    window_.fileRunStarting();
    st.ProbeError = false;
    runtime_.controller().ResetCurrentRow();
    st.OverrideChanged = true;
    st.SOverrideChanged = true;
    synchronizeInterpreter(runtime_, session_);
    // In a working cycle the tool measured in the first run serves the others.
    if (!request.cycleStarted)
        runtime_.state().FirstToolMeasured = false;
    st.Running = true;
    window_.updateActions();
    startThreads(false);
    return true;
}

// --- MDI ------------------------------------------------------------------------------

bool RunActs::checkMdiLine() {
    const std::string text = session_.trimmedMdiLine();
    if (text.empty())
        return false;
    InterpreterSession& session = runtime_.session();
    runtime_.state().TotalCmdCount = 0;
    window_.showMessage(QString(), false);
    synchronizeInterpreter(runtime_, session_);
    session.model().InitMDI();
    const bool accepted = session.frontEnd().InterpretLine(text, false);
    session.model().EndInterpreter();
    if (!accepted)
        return false;
    if (!runtime_.state().IsHomeCMD && session.generator().CheckIposLimits()) {
        dialogs_.warning(qtr(N_("MDI")), qtr(N_("The toolpath is out of limits")));
        return false;
    }
    return true;
}

bool RunActs::runMdiLine() {
    OperatorSession& st = session_;
    if (st.Running || st.trimmedMdiLine().empty())
        return false;
    // As for a run: a line no board can carry out is never taken for done.
    if (runtime_.state().CommStatus != TSparvelComm::ccConnected) {
        dialogs_.warning(QString(), qtr(N_("Controller not detected")));
        return false;
    }
    if (!runtime_.state().BoardConfigured) {
        dialogs_.warning(QString(), qtr(kNotConfiguredText));
        return false;
    }
    if (!confirmToolInSpindle())
        return false;
    if (!checkMdiLine())
        return false;
    const size_t known = st.mdiHistory().size();
    const std::string line = st.confirmMdiLine();
    runtime_.session().model().InitMDI();
    st.ProbeError = false;
    runtime_.controller().ResetCurrentRow();
    st.CompiledOK = false;
    window_.mdiRunStarting(line, st.mdiHistory().size() > known);
    runtime_.log().LogMDICommand(line);
    st.Running = true;
    st.RunningMDI = true;
    st.OverrideChanged = true;
    st.SOverrideChanged = true;
    startThreads(true);
    return true;
}

void RunActs::macro(int32_t number) {
    const auto line = macroButtonLine(number);
    if (!line)
        return;
    if (runtime_.config().snapshot()->customButtons.chAskBeforeMacroButton &&
        !dialogs_.askYesNo(DialogService::Icon::Question, qtr(N_("Macro start")),
                             qtr(N_("Confirm")) + " " + QString::fromStdString(*line) + "?"))
        return;
    session_.setMdiLine(*line);
    window_.setMdiLine(*line);
    runMdiLine();
}

// A change the board began and did not finish leaves a tool in the spindle
// that nobody knows: the old one, the new one or none. Nothing runs with an
// offset guessed for it; the operator, who can look, says which it is.
bool RunActs::confirmToolInSpindle() {
    while (runtime_.state().ToolInSpindleUnknown) {
        const std::optional<QString> typed = dialogs_.textInput(
            qtr(N_("Tool in the spindle")),
            qtr(N_("A tool change was cut short: the tool in the spindle is not known.\nCheck "
                   "the current inserted Tool and type its number (0 for no tool).")),
            QString());
        if (!typed)
            return false;
        if (const std::optional<int32_t> tool = typedToolNumber(typed->toStdString())) {
            runtime_.session().frontEnd().SetToolInSpindle(*tool);
            window_.updateActions();
            return true;
        }
        dialogs_.warning(qtr(N_("Tool in the spindle")),
                         qtr(N_("Not a tool number:")) + " " + *typed);
    }
    return true;
}

// --- the threads of a run -----------------------------------------------------------------

void RunActs::startThreads(bool mdi) {
    // The threads of the last run have ended by now; their objects go first,
    // the interpreter thread before the run side it talks to.
    interpreterThread_.reset();
    runSide_.reset();
    runThread_.reset();
    mdi_ = mdi;
    InterpreterSession& session = runtime_.session();
    session.queue().create();
    runThread_ = std::make_unique<TExecuteThread>(
        RunThreadContext{runtime_.state(), session.queue(), runtime_.boardPort(),
                         runtime_.runBoardPort(), runtime_.controller(), runtime_.config(), *this,
                         runtime_.log(), runtime_.clock(), &runtime_.maintenance()},
        window_.dispatcher());
    runSide_ = std::make_unique<ExecuteThreadRunSide>(*runThread_, runtime_.controller());
    const int generation = ++generation_;
    auto ended = [this, generation] { post([this, generation] { interpreterEnded(generation); }); };
    const InterpreterThreadContext context{session, *runSide_};
    if (mdi)
        interpreterThread_ = std::make_unique<NotifyingThread<TLineInterpreterThread>>(
            ended, context, session_.trimmedMdiLine());
    else
        interpreterThread_ = std::make_unique<NotifyingThread<TInterpreterThread>>(
            ended, context, program_, session_.StartBlockRow.load());
    threadsRunning_ = 2;
    runThread_->Start();
    interpreterThread_->Start();
}

// The run thread's calls; each says on which thread it comes.

bool RunActs::MDIPageShown() {
    return session_.controlPage == ControlPage::Mdi;
}

AxisValues RunActs::ControllerPosition() {
    const TNCPosition p = session_.ControllerPosition.get();
    return {p.x, p.y, p.z, p.a, p.b, p.c};
}

void RunActs::ProbeEnd() {
    runtime_.session().frontEnd().ProbeEnd();
}

void RunActs::setProbeError() {
    session_.ProbeError = true;
}

void RunActs::setToolChangeErrFlag() {
    session_.ToolChangeErrFlag = true;
}

void RunActs::showToolMessage(const std::string& text) {
    // On the window's thread: the run thread hands it over and waits.
    dialogs_.information(QString(), QString::fromStdString(text));
}

void RunActs::boardSilent() {
    post([this] { connection_.dropSilentBoard(); });
}

void RunActs::runEnded() {
    post([this, generation = generation_] {
        // A notice of an earlier run that arrives late changes nothing.
        if (generation != generation_)
            return;
        mdi_ ? endMdiRun() : endFileRun();
    });
}

// --- end of a run -----------------------------------------------------------------------------

void RunActs::interpreterEnded(int generation) {
    if (generation == generation_)
        threadEnded();
}

void RunActs::waitForInterpreter() {
    if (!interpreterThread_)
        return;
    interpreterThread_->Terminate();
    // The thread notices within a poll; the window keeps painting meanwhile
    // but takes no operator input, so nothing drives the interpreter twice.
    while (!interpreterThread_->Finished())
        window_.waitStep();
}

void RunActs::threadEnded() {
    if (--threadsRunning_ == 0)
        runtime_.session().queue().ClearCommands();
}

RunEndFacts RunActs::endFacts() const {
    RunEndFacts facts;
    facts.limit = runtime_.state().CInfo().MStatus == TControllerStatus::csLimit;
    facts.probeError = session_.ProbeError;
    facts.toolChangeError = session_.ToolChangeErrFlag;
    // A board killed or frozen ends the run on a command that got no answer,
    // before anything marks the connection lost.
    facts.linkFailed = runtime_.state().CommStatus != TSparvelComm::ccConnected ||
                       (runThread_ && runThread_->LinkFailed());
    return facts;
}

void RunActs::endFileRun() {
    waitForInterpreter();
    const RunEndFacts facts = endFacts();
    // The interpreter thread has finished reading the program.
    program_.reset();
    window_.releaseProgram();
    session_.Running = false;
    // The run thread has retired everything the board carried out.
    const bool completed = runEndReports(facts).empty() &&
                           runtime_.state().CInfo().MStatus == TControllerStatus::csIdle;
    window_.fileRunEnded(completed ? std::optional<int32_t>(runtime_.controller().CurrentRow())
                                   : std::nullopt);
    if (interpreterThread_)
        interpreterThread_->Terminate();
    // Why the run ended goes in the log before its end, which writes the file.
    for (const RunEndReport reason : runEndReports(facts))
        runtime_.log().LogRunEndReason(reason, false);
    runtime_.log().LogEndExec();
    if (runtime_.config().snapshot()->toolChangeMode == 1)
        runtime_.session().frontEnd().ResetToolOffset();
    threadEnded();
    window_.showCodes();
    origin_.update();
    window_.updateActions();
    report(facts);
}

void RunActs::endMdiRun() {
    waitForInterpreter();
    const RunEndFacts facts = endFacts();
    session_.Running = false;
    session_.RunningMDI = false;
    window_.showCodes();
    origin_.update();
    window_.mdiRunEnded();
    for (const RunEndReport reason : runEndReports(facts))
        runtime_.log().LogRunEndReason(reason, true);
    runtime_.log().LogEndExecMDI();
    threadEnded();
    window_.updateActions();
    report(facts);
}

// Told once the window is idle again, and without waiting for an OK: after a
// board fault the board may still be moving, and neither Stop nor the polling
// thread's watch for the board's return may wait behind a message.
void RunActs::report(const RunEndFacts& facts) {
    const auto tell = [this](std::string_view text) {
        dialogs_.notice(DialogService::Icon::Information, QString(), qtr(text));
    };
    for (const RunEndReport report : runEndReports(facts)) {
        switch (report) {
        case RunEndReport::Limit:
            // The message bar keeps the way out in view after the notice is gone.
            window_.showMessage(qtr(kLeaveLimitText), true);
            tell(N_("Limit have been reached. Program terminated"));
            break;
        case RunEndReport::ProbeError:
            tell(N_("Probe command error."));
            break;
        case RunEndReport::ToolChangeError:
            toolChangeError();
            break;
        case RunEndReport::LinkFailed:
            tell(N_("Program ended for USB communication failure"));
            break;
        }
    }
}

void RunActs::toolChangeError() {
    dialogs_.notice(DialogService::Icon::Warning, QString(),
                      qtr(N_("Emergency stop during toolchange.\nIt may be necessary to "
                             "load the tool manually.\nCheck the current inserted Tool")));
    session_.ToolChangeErrFlag = false;
}

// --- homing, pause and stop ---------------------------------------------------------------

HomingEnd RunActs::home(int axis) {
    static constexpr char kAxisNames[] = "XYZABC";
    // A board without its configuration block is never moved.
    if (runtime_.state().CommStatus == TSparvelComm::ccConnected &&
        !runtime_.state().BoardConfigured) {
        dialogs_.warning(qtr(N_("Home")), qtr(kNotConfiguredText));
        return HomingEnd::Refused;
    }
    const std::string axisText = axis < 0 ? qtr(N_("ALL")).toStdString()
                                          : std::string(1, kAxisNames[static_cast<size_t>(axis)]);
    window_.homingShown(true);
    session_.Homing = true;
    window_.updateActions();
    HomingEnd end = HomingEnd::Ended;
    try {
        BoardCall lock(runtime_.state());
        end = runtime_.controller().DoHome(axis);
    } catch (const std::exception& e) {
        // Thrown before anything was sent.
        dialogs_.warning(qtr(N_("Home")), QString::fromStdString(e.what()));
    }
    // The board fell silent on its way to its switches: it is dropped now and
    // watched until it answers, as one moving (the homing still counts), so
    // that it is stopped or found at rest and the operator told which. Left
    // connected, a board that answered again before the status reads missed
    // it would never be dropped and nobody would say what it did.
    if (end == HomingEnd::NoAnswer)
        connection_.dropSilentBoard();
    session_.Homing = false;
    window_.homingShown(false);
    runtime_.log().LogHomeCMD(axisText);
    window_.updateActions();
    if (end == HomingEnd::Refused)
        homingRefused();
    if (end == HomingEnd::Ended && runtime_.state().CInfo().MStatus == TControllerStatus::csLimit) {
        const QString text = qtr(N_("Homing ended at a limit: the axes it was homing do not "
                                    "count as homed.")) +
                             "\n" + qtr(kLeaveLimitText);
        window_.showMessage(text, true);
        dialogs_.notice(DialogService::Icon::Warning, qtr(N_("Home")), text);
    }
    if (end == HomingEnd::NoAnswer) {
        // The board may still move when it answers again: nothing waits for an OK.
        const QString text =
            qtr(N_("Homing stopped: the board did not answer. It was sent a stop and "
                   "no further move; no axis counts as homed."));
        window_.showMessage(text, true);
        dialogs_.notice(DialogService::Icon::Warning, qtr(N_("Home")), text);
    }
    return end;
}

// The board answered and turned the homing down. A board held in its stop
// (after Stop, or a stop that ended a homing) takes nothing until Stop is
// pressed again to release it; that stays the operator's act, as after any stop.
void RunActs::homingRefused() {
    const TControllerStatus status = runtime_.state().CInfo().MStatus;
    const bool stopped = status == TControllerStatus::csStop || status == TControllerStatus::csStopPause;
    const QString text =
        stopped ? qtr(N_("Homing refused: the board is stopped. Press Stop to release it, then "
                         "home again; no axis counts as homed."))
                : qtr(N_("Homing refused: the board did not take the homing command; no axis "
                         "counts as homed."));
    window_.showMessage(text, true);
    dialogs_.notice(DialogService::Icon::Warning, qtr(N_("Home")), text);
}

void RunActs::pause() {
    BoardCall lock(runtime_.state());
    runtime_.controller().DoPause();
}

void RunActs::stop() {
    BoardCall lock(runtime_.state());
    runtime_.controller().DoStop();
}

bool RunActs::boardAtWork() const {
    return session_.Running || session_.RunningSD || session_.Homing || session_.Jogging ||
           boardStateMoves(runtime_.state().CInfo().MStatus);
}

void RunActs::sendOverrides() {
    BoardCall lock(runtime_.state());
    runtime_.controller().ProcessOverride(session_.RunningSD.load());
}

int32_t RunActs::currentRow() const {
    return runtime_.controller().CurrentRow();
}

std::optional<int32_t> RunActs::progress() {
    if (runtime_.controller().InStop() || !session_.Running)
        return std::nullopt;
    BoardCall lock(runtime_.state());
    return std::min(runtime_.controller().GetProgramProgress(), 100);
}

} // namespace sparvel
