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
// Both run on the main thread. A firmware update's window never waits for
// the operator under the board lock: the version is read under it, and the
// update comes after it is released.

#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"

#include <optional>
#include <string>

namespace sparvel {

// What the handler needs of the main window.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    // The firmware version read and compared, under the board lock: the
    // version found when it is another than this program's (the board must
    // be updated), none otherwise (also when the board did not answer).
    virtual std::optional<std::string> otherFirmwareVersion() = 0;
    // The update of a board found with another version. Called with no board
    // lock held: its window waits for the operator. False when the update did
    // not succeed: the program must close.
    virtual bool updateFirmware(const std::string& found) = 0;
    // Compares the configuration block with the board's and stores it when
    // they differ.
    virtual void CheckConfiguration() = 0;
    // Clears the six homed flags.
    virtual void clearHomeStatus() = 0;
};

struct ConnectionContext {
    MachineState& state;
    TControllerCom& controller;
    ConnectionHost& host;
    EventLog& log;
};

// A new board found with another firmware version: the version found, whose
// update waits until the board lock is released (finishConnection).
using FirmwareUpdateDue = std::optional<std::string>;

// Called at start-up and after each USB arrival or removal with whether the
// board is present and open, holding the board lock when other threads run.
// A new connection's checks run here (the firmware version, then the
// configuration) unless the board has another firmware version: then that
// version is returned and the caller, once it has released the lock, hands it
// to finishConnection.
[[nodiscard]] FirmwareUpdateDue USBHandleConnection(ConnectionContext& ctx, bool present);

// The rest of a new connection's checks, with no board lock held: the
// update of a board whose firmware is another (its window waits for the
// operator), then, under the lock, the version logged and the configuration
// checked. Nothing when no update is due. False when the update failed (the
// program then closes).
bool finishConnection(ConnectionContext& ctx, const FirmwareUpdateDue& due);

// The main window's handling of an arrival or removal notification, holding
// coCCom while it talks to the board: a board that appeared while none was
// connected is opened, a connected board that is no longer attached is
// closed, and the handler is told; a firmware update comes after the lock is
// released. Any other case does nothing. False when the program must close.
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
