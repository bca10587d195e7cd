#include "ui/operator_acts/connection_acts.h"

#include "machine/machine_types.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/short_string.h"
#include "platform/usb/board_folder.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/session/operator_session.h"
#include "ui_base/session/run_checks.h"

#include <exception>
#include <filesystem>
#include <utility>

namespace sparvel {

ConnectionActs::ConnectionActs(OperatorRuntime& runtime, OperatorSession& session,
                               DialogService& dialogs, ConnectionWindow& window)
    : rt_(runtime), st_(session), dialogs_(dialogs), window_(window) {}

ConnectionActs::~ConnectionActs() = default;

ConnectionContext ConnectionActs::context() {
    return ConnectionContext{rt_.state(), rt_.controller(), *this, rt_.log()};
}

bool ConnectionActs::machineInUse() const {
    return st_.Running || st_.Homing || st_.Jogging;
}

// --- connecting ---------------------------------------------------------------------

bool ConnectionActs::connectAtStart() {
    ConnectionContext ctx = context();
    // No other thread talks to the board yet: no lock is taken.
    const bool present = rt_.controller().ConnectBoard();
    const bool ok = finishConnection(ctx, USBHandleConnection(ctx, present));
    if (!ok)
        tellUpdateFailed();
    window_.showBoard();
    tellRefusedBoardFolder();
    return ok;
}

void ConnectionActs::tellRefusedBoardFolder() {
    if (rt_.state().CommStatus == TSparvelComm::ccConnected)
        return;
    const std::filesystem::path folder = usb::defaultBoardFolder();
    const std::optional<std::string> refusal = usb::boardFolderRefusal(folder);
    if (!refusal)
        return;
    const QString text = [&] {
        if (const auto owner = usb::boardFolderOtherOwner(folder))
            return qtr("The board folder %1 was made by another user, %2: no board is looked for there.")
                .arg(QString::fromStdString(folder.string()), QString::fromStdString(*owner));
        return qtr("No board is looked for in the board folder: %1")
            .arg(QString::fromStdString(*refusal));
    }();
    // Kept until a board is found again: "no controller" alone would send the
    // operator to the cable.
    window_.showBoardError(text);
}

void ConnectionActs::plugNotice() {
    if (window_.closing() || updateFailed_)
        return;
    if (updating_) {
        plugNoticeWaiting_ = true;
        return;
    }
    ConnectionContext ctx = context();
    const bool wasConnected = rt_.state().CommStatus == TSparvelComm::ccConnected;
    const bool movedBefore = boardStateMoves(rt_.state().CInfo().MStatus);
    // The board lock is held inside; the message waits until it is released.
    const bool ok = USBConnect(ctx);
    // A board whose processor hangs can miss a plug check while it stays
    // plugged in: no arrival will ever announce it again, so it is watched
    // for like a silent one (a board really unplugged is simply not found
    // until it comes back).
    if (wasConnected)
        watchIfLost(movedBefore || machineInUse());
    window_.showBoard();
    tellRefusedBoardFolder();
    if (!ok)
        closeForFailedUpdate();
}

void ConnectionActs::watchIfLost(bool moving) {
    if (polling_ && rt_.state().CommStatus == TSparvelComm::ccLost)
        polling_->watchForReturn(moving);
}

// --- a board that falls silent and answers again ----------------------------------------

void ConnectionActs::dropSilentBoard() {
    ConnectionContext ctx = context();
    const bool moving = USBDropSilentBoard(ctx) || machineInUse();
    watchIfLost(moving);
    window_.showBoard();
    window_.updateActions();
}

void ConnectionActs::takeReturnedBoard(BoardReturn how) {
    if (window_.closing() || updateFailed_)
        return;
    ConnectionContext ctx = context();
    FirmwareUpdateDue due;
    {
        BoardCall call(rt_.state());
        // A drop that was on its way when the board answered has closed the
        // link again: the polling thread opens it and hands it over anew.
        if (!rt_.state().USBConnected)
            return;
        due = USBHandleConnection(ctx, true);
    }
    // The update's window waits for the operator with the board lock free.
    const bool ok = finishConnection(ctx, due);
    window_.showBoard();
    window_.updateActions();
    if (!ok) {
        closeForFailedUpdate();
        return;
    }
    if (how == BoardReturn::AtRest)
        return;
    const QString text =
        how == BoardReturn::Stopped
            ? qtr("The board stopped answering while the machine was moving; when it answered again it was stopped.")
        : how == BoardReturn::StoppedByStop
            ? qtr("The board stopped answering while the machine was moving; when it answered again Stop had stopped it.")
            : qtr("The board stopped answering while the machine was moving; when it answered again it had already come to rest.");
    window_.showBoardError(text);
    // Never waits for an OK: Stop and the watch stay within reach.
    dialogs_.notice(DialogService::Icon::Warning, QString(), text);
}

// --- the checks of a new connection --------------------------------------------------

std::optional<std::string> ConnectionActs::otherFirmwareVersion() {
    int32_t status = 0;
    std::string found;
    if (!rt_.controller().CheckVersion(status, found) || status == 0)
        return std::nullopt;
    return found;
}

bool ConnectionActs::updateFirmware(const std::string& found) {
    rt_.log().LogNewVersionFound(found);
    // The update logs its own outcome.
    const bool ok =
        runUpdate([&] { return window_.updateFirmware(found, requiredFirmwareDisplay()); });
    // Nothing more reaches the failed board before the program has closed.
    if (!ok)
        releaseFailedBoard();
    return ok;
}

void ConnectionActs::CheckConfiguration() {
    QString why;
    try {
        if (!rt_.controller().CheckConfig())
            rt_.controller().StoreConfig(false);
    } catch (const std::exception& e) {
        why = QStringLiteral(" (") + QString::fromStdString(e.what()) + QStringLiteral(")");
    }
    if (rt_.state().BoardConfigured)
        return;
    // A board without its configuration (a block that could not be built, or
    // that it did not take) is never enabled: the machine goes to safe mode,
    // whatever it was in before the board came.
    window_.showError(qtr(kNotConfiguredText) + why);
    st_.MachineEnabled = false;
}

void ConnectionActs::clearHomeStatus() {
    st_.HomeStatus.set({});
}

// --- firmware updates ------------------------------------------------------------------

bool ConnectionActs::runUpdate(const std::function<bool()>& update) {
    // The update lets the window's events through while the board restarts,
    // and the restart brings plug notices: handled at once, they would check
    // the board again and start a second update inside this one.
    updating_ = true;
    const bool ok = update();
    updating_ = false;
    if (std::exchange(plugNoticeWaiting_, false) && ok)
        window_.post([this] { plugNotice(); });
    return ok;
}

bool ConnectionActs::updateByHand(const FirmwareUpdate& update) {
    return runUpdate(
        [&] { return update(rt_.controller().FirmwareVersion(), requiredFirmwareDisplay()); });
}

void ConnectionActs::releaseFailedBoard() {
    BoardCall call(rt_.state());
    if (!rt_.state().USBConnected)
        return;
    rt_.state().USBConnected = false;
    rt_.controller().CloseUSB();
}

void ConnectionActs::tellUpdateFailed() {
    if (std::exchange(updateFailed_, true))
        return;
    releaseFailedBoard();
    dialogs_.message(DialogService::Icon::Critical, qtr("Firmware update"),
                     qtr("Firmware update failed. The application must be closed."));
}

void ConnectionActs::closeForFailedUpdate() {
    tellUpdateFailed();
    window_.close();
}

// --- what the window shows of the board --------------------------------------------------

std::optional<BoardIdentity> ConnectionActs::connectedBoard() const {
    if (rt_.state().CommStatus != TSparvelComm::ccConnected)
        return std::nullopt;
    return BoardIdentity{rt_.controller().FirmwareVersion(),
                         toStdString(rt_.state().CInfo().SerialNumber)};
}

std::array<char, 4> ConnectionActs::firmwareCharacters() const {
    const TControllerCom& com = rt_.controller();
    return {com.cv1, com.cv2, com.cv3, com.cv4};
}

// --- the polling thread ------------------------------------------------------------------

void ConnectionActs::startPolling(PollingHost& host, MainThreadDispatcher& dispatcher) {
    polling_ = std::make_unique<PollingThread>(
        PollingContext{rt_.state(), rt_.controller(), rt_.config(), host, rt_.clock()}, dispatcher);
    polling_->Start();
}

bool ConnectionActs::endPolling(const std::function<void()>& pump) {
    if (!polling_)
        return true;
    if (!polling_->WaitEndUpdater(rt_.clock(), kPollStopWaitMs, pump)) {
        rt_.log().LogBadExit(rt_.state().UpdateStatus, rt_.state().coCCom);
        // A thread that did not end must not be joined: it is left to the end
        // of the process rather than hang the exit.
        (void)polling_.release();
        return false;
    }
    polling_.reset();
    return true;
}

} // namespace sparvel
