#include "machine/polling_thread.h"

#include "machine/connection_handler.h"

#include <cassert>
#include <cstring>
#include <system_error>
#include <thread>

namespace sparvel {

namespace fs = std::filesystem;

PollingThread::PollingThread(PollingContext context, MainThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher), ctx_(context), FileChangeTime(context.clock.tickCountMs()) {
    outbox_->owner = this;
}

PollingThread::~PollingThread() {
    Terminate();
    WaitFor();
    // What is still queued to the window finds nobody to run for.
    outbox_->owner = nullptr;
}

std::optional<fs::file_time_type> PollingThread::fileTime() const {
    const std::string name = ctx_.host.programFileName();
    if (name.empty())
        return std::nullopt;
    std::error_code ec;
    const auto time = fs::last_write_time(fs::path(name), ec);
    if (ec)
        return std::nullopt;
    return time;
}

void PollingThread::InitFilename() {
    auto time = fileTime();
    std::lock_guard lock(fileMutex_);
    FFileDate = time;
}

void PollingThread::toWindow(std::function<void(PollingThread&)> call) {
    // Nothing is ever waited for, but a call queued with the board lock held
    // would still run with the window's thread wanting the lock.
    assert(ctx_.state.coCCom.OwningThread() != std::this_thread::get_id());
    Post([outbox = outbox_, call = std::move(call)] {
        if (PollingThread* owner = outbox->owner.load())
            call(*owner);
    });
}

void PollingThread::postWindowUpdate(const WindowUpdate& pass) {
    {
        std::lock_guard lock(outbox_->mutex);
        WindowUpdate& u = outbox_->update;
        u.lights = u.lights || pass.lights;
        if (pass.spindleOverride)
            u.spindleOverride = pass.spindleOverride;
        u.position = u.position || pass.position;
        if (std::exchange(outbox_->posted, true))
            return;
    }
    toWindow([](PollingThread& self) { self.takeWindowUpdate(); });
}

void PollingThread::takeWindowUpdate() {
    WindowUpdate u;
    {
        std::lock_guard lock(outbox_->mutex);
        u = std::exchange(outbox_->update, {});
        outbox_->posted = false;
    }
    if (u.lights)
        drawLights(u.spindleOverride);
    if (u.position) {
        ctx_.state.UpdateStatus = TUpdateStatus::usDoUpdatePosition;
        ctx_.host.showPosition();
    }
}

bool PollingThread::boardInExclusiveUse() {
    return ctx_.host.Running() || ctx_.host.Homing() || ctx_.controller.USBBusy();
}

void PollingThread::UpdateLedandButtons() {
    ctx_.state.UpdateStatus = TUpdateStatus::usUpdateLed;
    const uint32_t now = ctx_.clock.tickCountMs();
    if (!firstLedPass_ && elapsedMs(FLastUpdateLED, now) <= kPollLedEveryMs)
        return;
    firstLedPass_ = false;
    FLastUpdateLED = now;
    WindowUpdate pass;
    pass.lights = true;
    if (!boardInExclusiveUse() && !ctx_.host.Scanning()) {
        // A board that does not answer has no override to show: the slider
        // keeps what it showed rather than drop to 0 %.
        BoardCall call(ctx_.state);
        uint8_t dac = 0;
        uint8_t soverride = 0;
        if (ctx_.state.USBConnected && ctx_.controller.ReadSpindleVal(dac, soverride))
            pass.spindleOverride = soverride;
    }
    postWindowUpdate(pass);
}

void PollingThread::drawLights(std::optional<uint8_t> spindleOverride) {
    ctx_.state.UpdateStatus = TUpdateStatus::usDoUpdateLed;
    PollingHost& host = ctx_.host;
    host.showLightsAndButtons();
    // Without a board, or before its first status has come, the status
    // record's override is an empty 0, not a knob's setting: the
    // operator's slider keeps its value.
    const bool connected = ctx_.state.CommStatus == TSparvelComm::ccConnected;
    if (!connected)
        statusSeen_ = false;
    const bool fromBoard = connected && statusSeen_;
    // The window's value taken for sending is no longer marked changed,
    // while the record still holds the board's answer from before it: a
    // send under way, or made between these reads, leaves the slider to
    // the next drawing, lest the operator's setting give way to the old one.
    const uint32_t sends = ctx_.controller.feedOverrideSends();
    const bool changed = host.OverrideChanged();
    const int32_t ovr = ctx_.state.CInfo().OvrVal;
    const bool noSendBetween = sends % 2 == 0 && ctx_.controller.feedOverrideSends() == sends;
    if (fromBoard && ovr != host.OverrideValue() && !changed) {
        if (noSendBetween)
            host.setOverrideValue(ovr, true);
    } else if (fromBoard && ctx_.config.snapshot()->UseADFOverride)
        host.setOverrideValue(ovr, false);
    // The spindle's was read with the lights' pass; the operator's own
    // setting on its way to the board keeps the slider.
    if (spindleOverride && *spindleOverride != host.SoverrideValue() && !host.SOverrideChanged())
        host.setSoverrideValue(*spindleOverride);
    ++lightsDrawn_;
}

void PollingThread::CheckUpdatePosition() {
    if (ctx_.host.SimON())
        return;
    ctx_.state.UpdateStatus = TUpdateStatus::usCheckUpdatePosition;
    bool silent = false;
    if (!boardInExclusiveUse()) {
        BoardCall call(ctx_.state);
        const bool linked =
            ctx_.state.USBConnected && ctx_.state.CommStatus == TSparvelComm::ccConnected;
        // Only a fresh answer carries a new event: a read that failed or was
        // not made (board unplugged) leaves the last event in the record, and
        // taking it again would repeat it every pass, marking an axis homed or
        // adding the same scan points once more.
        const bool answered = ctx_.controller.GetUpdatePosition();
        if (answered)
            LastEvent = call->Event;
        if (answered && linked)
            statusSeen_ = true;
        ctx_.controller.ProcSpindleOvr();
        // A board nobody is connected to is not silent, only absent.
        if (linked)
            silent = silentWatch_.statusRead(answered, ctx_.clock.tickCountMs());
    }
    if (silent)
        toWindow([](PollingThread& self) { self.ctx_.host.boardSilent(); });
    const MVCInfo info = ctx_.state.CInfo();
    Moving_ = std::memcmp(&info.Position, &FLastPosition, sizeof(TPosition)) != 0 ||
              info.MStatus != FLastStatus || info.outbits != FLastOutBits;
    FLastPosition = info.Position;
    FLastStatus = info.MStatus;
    FLastOutBits = info.outbits;
    WindowUpdate pass;
    pass.position = true;
    postWindowUpdate(pass);
}

void PollingThread::checkFile() {
    const uint32_t now = ctx_.clock.tickCountMs();
    // While the window has the question open (or has yet to ask it), the
    // file is not looked at again: one offer at a time.
    if (elapsedMs(FileChangeTime, now) <= kPollFileEveryMs ||
        !ctx_.config.snapshot()->cbChangedByOther || fileOfferPending_)
        return;
    FileChangeTime = now;
    if (Terminated())
        return;
    const auto time = fileTime();
    if (!time)
        return;
    bool changed;
    {
        std::lock_guard lock(fileMutex_);
        changed = !FFileDate || *FFileDate != *time;
    }
    if (!changed)
        return;
    fileOfferPending_ = true;
    toWindow([](PollingThread& self) {
        self.ctx_.host.programFileChanged();
        self.fileOfferPending_ = false;
    });
}

uint32_t PollingThread::pass() {
    UpdateLedandButtons();
    CheckUpdatePosition();
    checkBoardReturn();
    checkFile();
    // Taken from the record as it is handed over: a later read's event
    // never overwrites one the window has yet to handle.
    if (const uint8_t event = LastEvent.exchange(0); event != 0)
        toWindow([event](PollingThread& self) { self.HandleEvent(event); });
    return Moving_ ? kPollMovingMs : kPollRestingMs;
}

void PollingThread::watchForReturn(bool movingAtDrop) {
    // Under the board lock, as the thread ends a watch: a drop that comes
    // just as the last one was taken up is never lost.
    BoardCall call(ctx_.state);
    // A board the watch has already stopped stays one that moved, whatever a
    // later drop of it finds.
    if (movingAtDrop)
        movingAtDrop_ = true;
    // The time of the last try is the polling thread's alone; the first try
    // follows at once.
    tryReturnNow_ = true;
    returnWatch_ = true;
}

BoardReturn boardReturnFor(bool movingAtDrop, TControllerStatus now) {
    if (boardStateMoves(now) || (movingAtDrop && now == TControllerStatus::csPause))
        return BoardReturn::Stopped;
    if (!movingAtDrop)
        return BoardReturn::AtRest;
    // A board that ends its moves by itself comes to rest idle; one in a
    // stop state was stopped.
    const bool stopped = now == TControllerStatus::csStop || now == TControllerStatus::csStopPause;
    return stopped ? BoardReturn::StoppedByStop : BoardReturn::CameToRest;
}

// A silent board is not unplugged, so no arrival will ever announce it: it is
// opened again from time to time until a status read is answered. A board
// that was moving when it fell silent goes on with the moves it holds (or the
// jog whose release it never heard) once it answers: it is stopped before
// anyone may use it again. A run, a homing or a card transfer that held the
// board has lost it with the drop, so none of them holds this up.
//
// The watch ends only once the main window has taken the board up; until the
// window has come to the hand-over queued to it, the watch waits (the polls
// go on meanwhile), and the window ends it there. A drop
// that was already on its way to the window when the board answered (the
// run's own notice of the silence, queued behind other work) closes the link
// this thread had just opened: the window then refuses the board, and it is
// opened and handed over again rather than left lost with nobody watching.
void PollingThread::checkBoardReturn() {
    if (!returnWatch_ || ctx_.host.SimON() || handOverPending_)
        return;
    const uint32_t now = ctx_.clock.tickCountMs();
    const bool tryNow = tryReturnNow_.exchange(false);
    if (!tryNow && lastReturnTryMs_ && elapsedMs(*lastReturnTryMs_, now) < kPollReturnTryMs)
        return;
    lastReturnTryMs_ = now;
    BoardReturn how;
    {
        BoardCall call(ctx_.state);
        // Taken up meanwhile, by an arrival or by the window: nothing left to watch.
        if (ctx_.state.CommStatus == TSparvelComm::ccConnected) {
            endReturnWatch();
            return;
        }
        if (!ctx_.controller.ConnectBoard())
            return;
        if (!ctx_.controller.GetUpdatePosition()) {
            ctx_.state.USBConnected = false;
            ctx_.controller.CloseUSB();
            return;
        }
        how = boardReturnFor(movingAtDrop_, call->MStatus);
        if (how == BoardReturn::Stopped) {
            ctx_.controller.DoStop();
            ctx_.controller.GetUpdatePosition();
            stoppedOnReturn_ = true;
        } else if (stoppedOnReturn_) {
            // At rest because an earlier hand-over stopped it.
            how = BoardReturn::Stopped;
        }
    }
    // The watch is the window's until it has taken the board up, or refused it.
    handOverPending_ = true;
    toWindow([how](PollingThread& self) {
        self.ctx_.host.boardReturned(how);
        {
            BoardCall call(self.ctx_.state);
            if (self.ctx_.state.CommStatus == TSparvelComm::ccConnected)
                self.endReturnWatch();
        }
        self.handOverPending_ = false;
    });
}

void PollingThread::endReturnWatch() {
    returnWatch_ = false;
    movingAtDrop_ = false;
    stoppedOnReturn_ = false;
}

void PollingThread::HandleEvent(uint8_t event) {
    PollingHost& host = ctx_.host;
    switch (event) {
    case EV_HOMEX:
    case EV_HOMEY:
    case EV_HOMEZ:
    case EV_HOMEA:
        host.HomeExternal(event - EV_HOMEX);
        break;
    case EV_HOMEB:
        host.HomeExternal(4);
        break;
    case EV_START:
        if (host.RunActionEnabled())
            host.RunPExecute();
        break;
    case EV_ZERO_X:
    case EV_ZERO_Y:
    case EV_ZERO_Z:
    case EV_ZERO_A:
        host.ExternalZero(event - EV_ZERO_X);
        break;
    case EV_ZERO_B:
        host.ExternalZero(4);
        break;
    case EV_ZERO_C:
        host.ExternalZero(5);
        break;
    case EV_SCAN_DATA_AV: {
        {
            BoardCall call(ctx_.state);
            ctx_.controller.ReadScanData();
        }
        const int32_t added = host.AddPointsToScan();
        host.NewAcquiredSample(added);
        break;
    }
    case EV_END_SCAN: {
        {
            BoardCall call(ctx_.state);
            ctx_.controller.ReadScanData();
        }
        host.AddPointsToScan();
        host.SaveScan();
        break;
    }
    default:
        break;
    }
}

void PollingThread::Execute() {
    ctx_.state.UpdateStatus = TUpdateStatus::usIdle;
    Moving_ = false;
    FileChangeTime = ctx_.clock.tickCountMs();
    while (!Terminated())
        pauseMs(ctx_.clock, pass());
    ThreadDone_ = true;
    ctx_.state.UpdateStatus = TUpdateStatus::usIdle;
}

bool PollingThread::WaitEndUpdater(Clock& clock, uint32_t timeoutMs,
                                        const std::function<void()>& pump) {
    Terminate();
    const uint32_t start = clock.tickCountMs();
    while (!ThreadDone_) {
        if (elapsedMs(start, clock.tickCountMs()) >= timeoutMs)
            return false;
        if (pump)
            pump();
        clock.sleepMs(10);
    }
    WaitFor();
    return true;
}

} // namespace sparvel
