#include "machine/run_thread.h"

#include "platform/thread_priority.h"

#include <cassert>
#include <thread>

namespace sparvel {

namespace {

using CS = TControllerStatus;

bool isStopped(CS s) {
    return s == CS::csStop || s == CS::csStopPause || s == CS::csLimit;
}

bool isMove(TCCommand cmd) {
    return cmd == TCCommand::cmLinearF || cmd == TCCommand::cmLinearT;
}

// The error of a command that never got the board's own answer: the link
// could not carry it, or nothing came back in time.
bool isLinkFailure(int32_t errNo) {
    switch (errNo) {
    case ER_NONE:
    case ER_USB_OPEN_FAIL:
    case ER_USB_NOT_OPEN:
    case ER_USB_TIMEOUT:
    case ER_USB_CTRL_NOT_PRESENT:
    case TC_TIMEOUT:
    case TC_USB_NOT_OPEN:
    case TC_USB_CONTROLLER_NOT_PRESENT:
        return true;
    default:
        return false;
    }
}

// A command whose answer never came, as against a link that was not open.
bool isUnanswered(int32_t errNo) {
    return errNo == ER_NONE || errNo == ER_USB_TIMEOUT || errNo == TC_TIMEOUT;
}

} // namespace

TExecuteThread::TExecuteThread(RunThreadContext context, MainThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher), ctx_(context) {}

TExecuteThread::~TExecuteThread() {
    WaitFor();
}

bool TExecuteThread::boardStopped() const {
    return isStopped(ctx_.state.CInfo().MStatus);
}

// A board that stopped answering is as gone as an unplugged one, though the
// connection handler has not heard of it yet.
bool TExecuteThread::connected() const {
    return !FBoardSilent && ctx_.state.CommStatus == TSparvelComm::ccConnected;
}

bool TExecuteThread::mayContinue() const {
    return !boardStopped() && !FProbeError && !FCommandFailed && connected();
}

void TExecuteThread::noteStatusRead(bool answered) {
    if (FBoardSilent || !silentWatch_.statusRead(answered, ctx_.clock.tickCountMs()))
        return;
    reportBoardSilent();
}

void TExecuteThread::reportBoardSilent() {
    FBoardSilent = true;
    ctx_.host.boardSilent();
}

void TExecuteThread::readStatus(bool withOverrides) {
    bool answered = false;
    {
        BoardCall call(ctx_.state);
        answered = ctx_.board.MVGetPosition(call.info());
        if (withOverrides)
            ctx_.controller.ProcessOverride();
    }
    noteStatusRead(answered);
}

void TExecuteThread::readStatusAndOverrides() {
    readStatus(true);
}

std::optional<TSparvelCommand> TExecuteThread::GetCommand() {
    for (;;) {
        // Read before looking at the queue, so that a record queued just before
        // the end was marked is still taken on this pass.
        const bool ended = FEndQueue;
        // A lost connection ends the run as a stop does: nothing more could be
        // sent, and the interpreter may be waiting for a probe that never comes.
        if (boardStopped() || !connected())
            return std::nullopt;
        if (auto record = ctx_.queue.pop())
            return record;
        readStatusAndOverrides();
        ctx_.clock.sleepMs(kRunPollMs);
        if (ended)
            return std::nullopt;
    }
}

void TExecuteThread::WaitInPosition() {
    for (;;) {
        readStatusAndOverrides();
        ctx_.clock.sleepMs(kRunPollMs);
        const CS s = ctx_.state.CInfo().MStatus;
        if (s == CS::csIdle || isStopped(s) || !connected())
            return;
    }
}

void TExecuteThread::GetProbePosition() {
    BoardCall call(ctx_.state);
    ctx_.runBoard.MVReadProbe(call.info());
}

std::optional<bool> TExecuteThread::dispatch(const TSparvelCommand& r, MVCInfo* info) {
    switch (r.CMD) {
    case TCCommand::cmLinearF:
        return ctx_.board.MVMoveXYZABC(r.x, r.y, r.z, r.a, r.b, r.c, r.speed, r.stop ? 0 : r.speed,
                                       r.AxisFlags, info);
    case TCCommand::cmLinearT:
        return ctx_.board.MVMoveXYZABC(r.x, r.y, r.z, r.a, r.b, r.c, r.speed, 0, r.AxisFlags, info);
    case TCCommand::cmHome:
        return ctx_.board.MVHomeAxis(r.bits, r.probedir, r.speed, r.maxis,
                                     ctx_.state.HomeDelayValue, info);
    case TCCommand::cmDelay:
        return ctx_.runBoard.MVDelay(r.speed, info);
    case TCCommand::cmToolSel:
        return ctx_.runBoard.MVSelectTool(static_cast<uint16_t>(r.toolID), info);
    case TCCommand::cmSetSpindleCW:
    case TCCommand::cmSetSpindleCCW:
    case TCCommand::cmSetSpindleOff:
    case TCCommand::cmMistOn:
    case TCCommand::cmFloodOn:
    case TCCommand::cmMistOFF:
    case TCCommand::cmFloodOFF:
    case TCCommand::cmAuxON:
    case TCCommand::cmAuxOFF:
        return ctx_.runBoard.MVSetOutputs(r.bits, r.mask, info);
    case TCCommand::cmPauseProg:
        return ctx_.runBoard.MVPrgPause(info);
    case TCCommand::cmSetSpindleSpeed: {
        const uint8_t value = ctx_.controller.CalculateSpindleSpeed(static_cast<float>(r.speed));
        if (ctx_.board.MVSetDAC(value, *info))
            return true;
        // The status goes in by value, so a refusal says neither why nor what
        // state the board is in. A status read tells both: a board that
        // answers it refused for a full buffer (the one refusal a healthy link
        // gives) and shows whether it has stopped meanwhile, so the resend
        // ends at a stop or a limit; a board that does not answer ends the
        // run, as an unanswered move does.
        if (ctx_.board.MVGetPosition(info))
            info->ErrNo = ER_BUFFER_FULL;
        return false;
    }
    case TCCommand::cmProbe:
        return ctx_.runBoard.MVProbe(r.x, r.y, r.z, r.speed, r.probedir, info);
    case TCCommand::cmWaitInput:
        return ctx_.runBoard.MVWaitInput(r.bits, r.mask, info);
    case TCCommand::cmSetOrigin:
        return ctx_.runBoard.MVSetOrigin(
            static_cast<float>(r.Origin.x), static_cast<float>(r.Origin.y),
            static_cast<float>(r.Origin.z), static_cast<float>(r.Origin.a),
            static_cast<float>(r.Origin.b), static_cast<float>(r.Origin.c), info);
    case TCCommand::cmBacklashMove:
        return ctx_.board.MVBacklashMove(r.x, r.y, r.z, r.a, r.b, r.c, r.speed, info);
    case TCCommand::cmEnableTHC:
        return ctx_.runBoard.MVEnableTHC(r.bits, info);
    default:
        return std::nullopt;
    }
}

TExecuteThread::SendResult TExecuteThread::SendCMD(const TSparvelCommand& record) {
    for (;;) {
        std::optional<bool> sent;
        MVCInfo answer;
        {
            BoardCall call(ctx_.state);
            ctx_.controller.ProcessOverride();
            call->ErrNo = ER_NONE; // what is left here is this command's answer
            sent = dispatch(record, call.info());
            answer = *call;
        }
        if (!sent)
            return SendResult::Dropped;
        const bool linked = connected();
        if (*sent) {
            if (answer.MStatus == CS::csStop || answer.MStatus == CS::csStopPause || !linked)
                return SendResult::Halted;
            BoardCall call(ctx_.state);
            ctx_.state.PrgProgress.update([](TProgramProgress& p) { ++p.CMDSent; });
            ctx_.controller.AddCMD(record);
            return SendResult::Sent;
        }
        if (answer.ErrNo == ER_BUFFER_FULL) {
            ctx_.clock.sleepMs(kRunPollMs);
            if (isStopped(answer.MStatus) || !linked)
                return SendResult::Halted;
            continue;
        }
        if (answer.ErrNo == ER_NULL_MOVE && isMove(record.CMD)) {
            // Offering it again would get the same answer forever.
            ++FNullCMD;
            return SendResult::Dropped;
        }
        // A command refused for another reason, or never answered, is not sent
        // again: the run ends. Neither the request nor the answer carries a
        // sequence number, so an answer lost after the board took the command
        // looks the same as a request the board never got, and a status read
        // cannot tell them apart either, since the buffer count moves as the
        // board executes. A second send could run a move, a backlash move, a
        // probe, a homing or a pause twice; even one that does no harm twice
        // (an output, a tool number) would leave a command in the board's
        // buffer that the run does not count, and the records it retires as
        // executed would fall out of step. Nor would it mend anything: USB
        // checks and repeats its own transfers, and the link discards a late
        // answer before the next request, so a missing answer means a board
        // that is hung, busy past the answer time-out or gone.
        FCommandFailed = true;
        FLinkFailed = isLinkFailure(answer.ErrNo);
        FCommandUnanswered = isUnanswered(answer.ErrNo);
        ctx_.log.LogCommandNotSent(commandName(record.CMD), answer.ErrNo, record.lref);
        return SendResult::Failed;
    }
}

void TExecuteThread::finishProbe(bool inToolChange) {
    WaitInPosition();
    GetProbePosition();
    const MVCInfo info = ctx_.state.CInfo();
    // Everything the interpreter reads after the probe is in place before
    // ProbeEnd lets it go on.
    if (inToolChange)
        ctx_.state.CurrToolPosZ = info.ProbePosition.z / zResolution_;
    if (!info.ProbeValid) {
        FProbeError = true;
        ctx_.host.setProbeError();
    }
    ctx_.host.ProbeEnd();
}

bool TExecuteThread::CheckTCProbe(const TSparvelCommand& record, int32_t tool) {
    if (record.CMD != TCCommand::cmInternalCMD || record.ICmd != TInternalCMD::ciWaitTool)
        return false;
    WaitInPosition();
    // A board lost on its way may still be moving: a message that waits for
    // an OK would keep Stop out of reach. The run ends instead.
    if (!boardStopped() && connected()) {
        // The message waits for the operator on the main thread; the board lock
        // must not be held meanwhile, or the main thread could wait for it.
        assert(ctx_.state.coCCom.OwningThread() != std::this_thread::get_id());
        const std::string text = "Inserire l'utensile: T" + std::to_string(tool);
        Synchronize([&] { ctx_.host.showToolMessage(text); });
    }
    return true;
}

void TExecuteThread::takeToolOffset(const TSparvelCommand& record) {
    WaitInPosition();
    // A board that stopped on its way dropped what it still held: the moves
    // before the offset, and with them the offset, never came to be.
    if (!boardStopped() && connected())
        ctx_.state.ToolOffsetValue = record.toolOffset;
}

bool TExecuteThread::sendInToolChange(const TSparvelCommand& record) {
    if (record.CMD == TCCommand::cmUseToolOffset) {
        takeToolOffset(record);
        return false;
    }
    if (SendCMD(record) != SendResult::Sent)
        return false;
    if (record.CMD == TCCommand::cmProbe)
        finishProbe(true);
    return true;
}

void TExecuteThread::endToolChange(int32_t tool, bool reachedEnd, bool begun) {
    if (reachedEnd)
        WaitInPosition();
    // At rest after the sequence's end the board has carried out every
    // record of the change: the new tool is in the spindle.
    if (reachedEnd && ctx_.state.CInfo().MStatus == CS::csIdle && connected() && !FCommandFailed) {
        ctx_.state.ActiveTool = tool;
        ctx_.state.ToolInSpindleUnknown = false;
        return;
    }
    // A stopped board drops what it held: a change cut short before anything
    // of it reached the board leaves the old tool where it was. Once the
    // board has begun it, nobody can tell from here what the spindle holds.
    if (begun)
        ctx_.state.ToolInSpindleUnknown = true;
}

void TExecuteThread::DoToolChange(int32_t tool) {
    bool begun = false;
    bool reachedEnd = false;
    for (auto r = GetCommand(); r; r = GetCommand()) {
        // The end of the sequence ends it wherever it comes, also first.
        if (r->CMD == TCCommand::cmEndToolChange) {
            reachedEnd = true;
            break;
        }
        // The operator may take the old tool out once asked for the new one.
        if (CheckTCProbe(*r, tool))
            begun = true;
        else if (sendInToolChange(*r))
            begun = true;
        if (!mayContinue())
            break;
    }
    endToolChange(tool, reachedEnd, begun);
}

void TExecuteThread::DoToolChangeAuto(int32_t tool) {
    bool begun = false;
    bool reachedEnd = false;
    for (auto r = GetCommand(); r; r = GetCommand()) {
        if (r->CMD == TCCommand::cmEndToolChange) {
            reachedEnd = true;
            break;
        }
        if (sendInToolChange(*r))
            begun = true;
        if (!mayContinue())
            break;
    }
    endToolChange(tool, reachedEnd, begun);
    // An operator stop anywhere in the changer's sequence may leave the tool
    // half loaded, not only one that comes after its last command.
    if (ctx_.state.CInfo().MStatus == CS::csStop)
        ctx_.host.setToolChangeErrFlag();
}

void TExecuteThread::Execute() {
    FNullCMD = 0;
    uint32_t lastStatusMs = ctx_.clock.tickCountMs();
    raiseCurrentThreadPriority();
    const auto config = ctx_.config.snapshot();
    const int toolChangeMode = config->toolChangeMode;
    zResolution_ = config->Axis[2].resolution;
    const bool mdi = ctx_.host.MDIPageShown();
    if (ctx_.maintenance)
        ctx_.maintenance->NewWork(ctx_.host.ControllerPosition());
    {
        BoardCall call(ctx_.state);
        const int32_t total = ctx_.state.TotalCmdCount;
        ctx_.state.PrgProgress.update([total](TProgramProgress& p) {
            p.CMDSent = 0;
            p.Count = total;
        });
    }

    for (auto r = GetCommand(); r; r = GetCommand()) {
        switch (r->CMD) {
        case TCCommand::cmToolChange:
            // Any other mode has no changer sequence: the records that follow
            // are taken one by one and those without a board command skipped.
            if (toolChangeMode == 1)
                DoToolChange(r->toolID);
            else if (toolChangeMode == 2)
                DoToolChangeAuto(r->toolID);
            break;
        case TCCommand::cmUseToolOffset:
            takeToolOffset(*r);
            break;
        default:
            if (SendCMD(*r) == SendResult::Sent) {
                if (r->CMD == TCCommand::cmProbe)
                    finishProbe(false);
                else if (r->CMD == TCCommand::cmEnableTHC)
                    WaitInPosition();
            }
            break;
        }
        while (ctx_.state.CInfo().MStatus == CS::csPause && connected()) {
            readStatusAndOverrides();
            ctx_.clock.sleepMs(kRunPollMs);
        }
        if (elapsedMs(lastStatusMs, ctx_.clock.tickCountMs()) > kRunStatusEveryMs) {
            lastStatusMs = ctx_.clock.tickCountMs();
            readStatus(false);
            ctx_.clock.sleepMs(kRunYieldMs);
        }
        if (!mayContinue())
            break;
    }

    // A command that got no answer leaves a board that is hung or busy past
    // the answer time-out, still holding the moves sent before it. It is
    // dropped as silent now, so that the polling thread watches for its
    // answer and stops it first: left connected, the polling thread would
    // find it silent only seconds later, and a board answering again before
    // that would go on with those moves with nobody stopping it.
    if (FCommandUnanswered && connected())
        reportBoardSilent();
    // A run that failed ends now: the board's answers can no longer be trusted
    // to bring it to rest.
    if (!boardStopped() && connected() && !FCommandFailed)
        WaitInPosition();
    // At rest with nothing left, the board has carried out everything sent:
    // the records the window's last poll did not reach retire now, so the run
    // ends on its last line, tool and origin.
    if (ctx_.state.CInfo().MStatus == CS::csIdle && connected() && !FCommandFailed)
        ctx_.controller.RetireAllSent();
    // A stopped board dropped what it held: nothing more is carried out to retire.
    for (int i = 0;
         i < kRunRetireWaits && !boardStopped() && ctx_.controller.CommandsInBuffer() > 0; ++i)
        ctx_.clock.sleepMs(kRunPollMs);
    if (const int32_t left = ctx_.controller.CommandsInBuffer(); left > 0)
        ctx_.log.LogQueueNotEmptyExit(left, ctx_.controller.CurrentRow());
    if (ctx_.maintenance)
        ctx_.maintenance->Endwork(mdi);
    {
        BoardCall call(ctx_.state);
        ctx_.state.PrgProgress.update([](TProgramProgress& p) { p.Count = 0; });
        ctx_.controller.ClearCMDQueue();
        ctx_.host.ProbeEnd();
    }
    ctx_.host.runEnded();
}

} // namespace sparvel
