#include "machine/connection_handler.h"

#include "platform/short_string.h"

namespace sparvel {

namespace {

bool newConnection(ConnectionContext& ctx) {
    ctx.state.CommStatus = TSparvelComm::ccConnected;
    ctx.log.LogConnectionEstablished(toStdString(ctx.state.CInfo().SerialNumber));
    if (!ctx.host.CheckVersion())
        return false;
    ctx.log.LogFirmwareVersion(ctx.CCom.FirmwareVersion());
    ctx.host.CheckConfiguration();
    return true;
}

} // namespace

bool USBHandleConnection(ConnectionContext& ctx, bool present) {
    switch (ctx.state.CommStatus.load()) {
    case TSparvelComm::ccNone:
        if (present)
            return newConnection(ctx);
        ctx.log.LogControllerNotFound();
        ctx.state.CommStatus = TSparvelComm::ccNotConnected;
        return true;
    case TSparvelComm::ccNotConnected:
    case TSparvelComm::ccLost:
        if (present)
            return newConnection(ctx);
        return true;
    case TSparvelComm::ccConnected:
        if (!present) {
            ctx.log.LogConnectionLost();
            ctx.host.clearHomeStatus();
            ctx.state.CommStatus = TSparvelComm::ccLost;
        }
        return true;
    }
    return true;
}

bool USBConnect(ConnectionContext& ctx) {
    BoardCall call(ctx.state);
    if (!ctx.state.USBConnected) {
        if (ctx.CCom.ConnectBoard())
            return USBHandleConnection(ctx, true);
        return true;
    }
    if (ctx.CCom.DropDetachedBoard())
        return USBHandleConnection(ctx, false);
    return true;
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
    const bool moving = boardStateMoves(call->MStatus);
    ctx.state.USBConnected = false;
    ctx.CCom.CloseUSB();
    USBHandleConnection(ctx, false);
    return moving;
}

} // namespace sparvel
