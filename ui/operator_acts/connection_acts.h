#pragma once
// The board's connection, without a widget: the board connected at start-up
// and on each plug notice, with the version check (and its firmware update)
// and the configuration check of a new connection; a board that stopped
// answering dropped as unplugged and watched for; a returning board taken up
// and the operator told what it was found doing; a failed update that leaves
// the board alone and ends the program without its questions. It owns the
// polling thread, which watches the board between runs. The window forwards
// its events here and shows what it is told through its ConnectionWindow.

#include "machine/connection_handler.h"
#include "machine/polling_thread.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QString;

namespace sparvel {

class DialogService;
class MainThreadDispatcher;
class OperatorRuntime;
class OperatorSession;

// The update that brings a board of another firmware version to this one:
// true when the board was updated.
using FirmwareUpdate = std::function<bool(const std::string& found, const std::string& required)>;

// The connected board as the status bar names it.
struct BoardIdentity {
    std::string firmwareVersion; // "0.049"
    std::string serialNumber;
};

// The window's side of the connection; every call on the window's thread.
class ConnectionWindow {
public:
    virtual ~ConnectionWindow() = default;

    // The program is closing: no board is taken up any more.
    virtual bool closing() const = 0;
    // Queues a call to the window's thread.
    virtual void post(std::function<void()> call) = 0;
    // The firmware update of a board found with another version: true when
    // the board was updated.
    virtual bool updateFirmware(const std::string& found, const std::string& required) = 0;
    // The board's version and serial number, or none, in the status bar.
    virtual void showBoard() = 0;
    // Which commands the operator can use now.
    virtual void updateActions() = 0;
    // A board fault on the message bar, kept until a board is found again.
    virtual void showBoardError(const QString& text) = 0;
    // An error on the message bar.
    virtual void showError(const QString& text) = 0;
    // The program ends (its close asks nothing after a failed update).
    virtual void close() = 0;
};

class ConnectionActs final : private ConnectionHost {
public:
    ConnectionActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
                   ConnectionWindow& window);
    ~ConnectionActs() override;
    ConnectionActs(const ConnectionActs&) = delete;
    ConnectionActs& operator=(const ConnectionActs&) = delete;

    // Start-up: a board that is present is connected and checked. False when
    // its firmware update failed: the board is left alone, the operator has
    // been told, and the program must close.
    bool connectAtStart();
    // A USB arrival or removal. While an update runs (the board restarts)
    // the notice waits for its end.
    void plugNotice();
    // A board that stopped answering counts as unplugged; the polling thread
    // then watches for it, to stop it first if it moves when it answers.
    void dropSilentBoard();
    // A board dropped as silent answers again, stopped first when it moved:
    // it is taken up and the operator told what it was found doing.
    void takeReturnedBoard(BoardReturn how);
    // The operator's own firmware update of the connected board (no close
    // when it fails). True when the board was updated.
    bool updateByHand(const FirmwareUpdate& update);
    // A firmware update failed: the program closes without its questions.
    bool updateFailed() const { return updateFailed_; }

    // The connected board, none without one.
    std::optional<BoardIdentity> connectedBoard() const;
    // The four characters of the firmware version last read.
    std::array<char, 4> firmwareCharacters() const;

    // The polling thread, calling `host` through `dispatcher`.
    void startPolling(PollingHost& host, MainThreadDispatcher& dispatcher);
    // Ends the polling thread, calling `pump` while it waits (the thread's
    // calls to the window's thread are served meanwhile). False when it did
    // not end in time: it is logged and left to the end of the process, and
    // so must everything it uses be.
    bool endPolling(const std::function<void()>& pump);
    PollingThread* pollingThread() const { return polling_.get(); }

private:
    // The connection handler's view.
    std::optional<std::string> otherFirmwareVersion() override;
    bool updateFirmware(const std::string& found) override;
    void CheckConfiguration() override;
    void clearHomeStatus() override;

    ConnectionContext context();
    // A run, a homing or a jog under way: the board may be moving.
    bool machineInUse() const;
    // Without a board, a board folder that no board is looked for in (another
    // user made it first, or may write in it) is named on the message bar.
    void tellRefusedBoardFolder();
    // The board is watched for once a plug check or a silence lost it.
    void watchIfLost(bool moving);
    // Runs a firmware update; plug notices that come meanwhile wait for its end.
    bool runUpdate(const std::function<bool()>& update);
    // Nothing more reaches a board whose update failed: its link is closed.
    void releaseFailedBoard();
    // A failed update: the board is left alone and the operator told, once.
    void tellUpdateFailed();
    // The same, then the program goes.
    void closeForFailedUpdate();

    OperatorRuntime& rt_;
    OperatorSession& st_;
    DialogService& dialogs_;
    ConnectionWindow& window_;
    std::unique_ptr<PollingThread> polling_;
    // A firmware update runs; a plug notice came meanwhile.
    bool updating_ = false;
    bool plugNoticeWaiting_ = false;
    bool updateFailed_ = false;
};

} // namespace sparvel
