/*
 * Runs the CommStatus state machine and the main window's USB reactions. USBConnect and
 * USBDropSilentBoard hold the board lock through BoardCall while calling USBHandleConnection. On a
 * new connection, that call either runs the checks or returns a due firmware version.
 * finishConnection handles that version after the lock scope ends, and retakes the lock only to
 * configure the board.
 */
#include "machine/connection_handler.h"

#include "platform/short_string.h"

namespace sparvel {

namespace {

// The firmware version logged and the configuration checked: the last of a
// new connection's checks.
void configureNewBoard(ConnectionContext& ctx) {
    ctx.log.LogFirmwareVersion(ctx.controller.FirmwareVersion());
    ctx.host.CheckConfiguration();
}

FirmwareUpdateDue newConnection(ConnectionContext& ctx) {
    ctx.state.CommStatus = TSparvelComm::ccConnected;
    // BoardConfigured is reset on every new connection, including a reconnection after ccLost.
    ctx.state.BoardConfigured = false;
    ctx.log.LogConnectionEstablished(toStdString(ctx.state.CInfo().SerialNumber));
    // A due update returns here, and configureNewBoard is left to finishConnection once the lock
    // is released.
    if (FirmwareUpdateDue due = ctx.host.otherFirmwareVersion())
        return due;
    configureNewBoard(ctx);
    return std::nullopt;
}

} // namespace

FirmwareUpdateDue USBHandleConnection(ConnectionContext& ctx, bool present) {
    switch (ctx.state.CommStatus.load()) {
    case TSparvelComm::ccNone:
        if (present)
            return newConnection(ctx);
        ctx.log.LogControllerNotFound();
        ctx.state.CommStatus = TSparvelComm::ccNotConnected;
        return std::nullopt;
    case TSparvelComm::ccNotConnected:
    case TSparvelComm::ccLost:
        if (present)
            return newConnection(ctx);
        return std::nullopt;
    case TSparvelComm::ccConnected:
        if (!present) {
            ctx.log.LogConnectionLost();
            ctx.host.clearHomeStatus();
            ctx.state.CommStatus = TSparvelComm::ccLost;
        }
        return std::nullopt;
    }
    // Reached only for a CommStatus value outside the four listed cases.
    return std::nullopt;
}

bool finishConnection(ConnectionContext& ctx, const FirmwareUpdateDue& due) {
    if (!due)
        return true;
    if (!ctx.host.updateFirmware(*due))
        return false;
    // The lock is taken only after the update's window has closed.
    BoardCall call(ctx.state);
    // The board may have gone while the operator was asked.
    if (ctx.state.USBConnected && ctx.state.CommStatus == TSparvelComm::ccConnected)
        configureNewBoard(ctx);
    return true;
}

bool USBConnect(ConnectionContext& ctx) {
    FirmwareUpdateDue due;
    {
        BoardCall call(ctx.state);
        if (!ctx.state.USBConnected) {
            // A board that fails to open leaves the state unchanged and is no reason to close.
            if (!ctx.controller.ConnectBoard())
                return true;
            due = USBHandleConnection(ctx, true);
        } else if (ctx.controller.DropDetachedBoard()) {
            due = USBHandleConnection(ctx, false);
        }
    }
    return finishConnection(ctx, due);
}

bool boardStateMoves(TControllerStatus status) {
    switch (status) {
    case TControllerStatus::csIdle:
    case TControllerStatus::csStop:
    case TControllerStatus::csStopPause:
    case TControllerStatus::csPause:
    case TControllerStatus::csLimit:
        return false;
    default:
        return true;
    }
}

bool USBDropSilentBoard(ConnectionContext& ctx) {
    BoardCall call(ctx.state);
    if (!ctx.state.USBConnected)
        return false;
    // The motion check uses the status read through the held BoardCall, before the link is closed.
    const bool moving = boardStateMoves(call->MStatus);
    // USBConnected is cleared before the handler runs, so the state already shows no board when
    // CommStatus becomes ccLost.
    ctx.state.USBConnected = false;
    ctx.controller.CloseUSB();
    (void)USBHandleConnection(ctx, false); // a board that is gone is due no update
    return moving;
}

} // namespace sparvel
