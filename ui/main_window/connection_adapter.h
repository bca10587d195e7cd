#pragma once
// The connection handler's view of the window: the firmware version check
// with its update, the configuration block compared with the board's, and
// the homed flags a new connection clears.

#include "machine/connection_handler.h"
#include "ui_base/session/operator_session.h"

#include <functional>
#include <string>

namespace sparvel {

class EventLog;
class MessageBar;
class TControllerCom;
class FirmwareUpdateDialog;

// The update that brings a board of another firmware version to this one:
// true when the board was updated.
using FirmwareUpdate = std::function<bool(const std::string& found, const std::string& required)>;

class ConnectionAdapter final : public ConnectionHost {
public:
    // `update` replaces the update window when set (tests of the window).
    ConnectionAdapter(OperatorSession& session, TControllerCom& com, EventLog& log,
                      FirmwareUpdateDialog& updateWindow, MessageBar& messages, FirmwareUpdate update)
        : session_(session), com_(com), log_(log), updateWindow_(updateWindow),
          messages_(messages), update_(std::move(update)) {}

    bool CheckVersion() override;
    void CheckConfiguration() override;
    void clearHomeStatus() override;

private:
    OperatorSession& session_;
    TControllerCom& com_;
    EventLog& log_;
    FirmwareUpdateDialog& updateWindow_;
    MessageBar& messages_;
    FirmwareUpdate update_;
};

} // namespace sparvel
