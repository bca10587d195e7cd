#pragma once
// Connection supervision: the connection handler that moves CommStatus through
// its four states and runs the checks on a new connection, and the main
// window's reaction to a USB arrival or removal that calls it.
//
//   CommStatus       board present   logged                  then
//   ccNone           yes             controller detected     ccConnected + checks
//   ccNone           no              controller not found    ccNotConnected
//   ccNotConnected   yes             controller detected     ccConnected + checks
//   ccConnected      no              controller disconnected ccLost, homed flags cleared
//   ccLost           yes             controller detected     ccConnected + checks
//   any other pair: nothing.
//
// Both run on the main thread.

#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"

namespace sparvel {

// What the handler needs of the main window.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    // The firmware version check, with the firmware update when the board has
    // another version. False when the update did not succeed: the program
    // must close.
    virtual bool CheckVersion() = 0;
    // Compares the configuration block with the board's and stores it when
    // they differ.
    virtual void CheckConfiguration() = 0;
    // Clears the six homed flags.
    virtual void clearHomeStatus() = 0;
};

struct ConnectionContext {
    MachineState& state;
    TControllerCom& CCom;
    ConnectionHost& host;
    EventLog& log;
};

// Called at start-up and after each USB arrival or removal with whether the
// board is present and open. False only when a new connection's firmware
// check failed (the main window then closes).
bool USBHandleConnection(ConnectionContext& ctx, bool present);

// The main window's handling of an arrival or removal notification, holding
// coCCom throughout: a board that appeared while none was connected is opened,
// a connected board that is no longer attached is closed, and the handler is
// told. Any other case does nothing. False when the program must close.
bool USBConnect(ConnectionContext& ctx);

// The main window's handling of a board that stopped answering while it stays
// attached (a hung processor behind a live USB chip): holding coCCom, the link
// is closed and the handler told the board is gone, as for an unplug. The
// polling thread then watches for it to answer again (a later arrival
// notification connects it too). Nothing when no board is connected. True
// when the board's last known state was one of motion.
bool USBDropSilentBoard(ConnectionContext& ctx);

// A board in this state may be moving or about to: after a silence it must be
// stopped before it is trusted again.
bool boardStateMoves(TControllerStatus status);

} // namespace sparvel
