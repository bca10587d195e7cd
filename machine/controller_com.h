#pragma once
// TControllerCom: the program's one object for talking to the board outside a
// streamed program run: connection, firmware version, configuration block,
// homing, jog, pause and stop, overrides, outputs, input and spindle reads, the
// records the run thread has sent (progress and current line) and scan start.
//
// It takes no lock of its own around the board: its callers hold coCCom around
// each operation that reaches the library (each library call also goes through
// a BoardCall, which takes coCCom again and publishes the status record). Every
// operation that needs the board does nothing, or returns false, while
// USBConnected is clear.

#include "config/configuration_store.h"
#include "config/settings/maintenance_counters.h"
#include "machine/board_port.h"
#include "machine/controller_host.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "platform/clock.h"
#include "toolpath/command_record.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sparvel {

// How a homing ended.
enum class HomingEnd {
    NotConnected, // no board: nothing was sent
    Homed,        // the axes asked for count as homed
    Ended,        // a stop or a limit ended it, or the board did not end idle
    NoAnswer,     // the board did not take a command or answer a status read:
                  // it was sent a stop and nothing more
    Refused,      // the board answered the homing command with a refusal (a
                  // stopped board takes nothing until it is released): nothing
                  // moved and nothing more was sent
};

// Everything the controller object talks to.
struct ControllerComContext {
    MachineState& state;
    const ConfigurationStore& config;
    BoardPort& board;
    ControllerHost& host;
    EventLog& log;
    Clock& clock;
    // Fed with the targets of the moves the board has executed; may be null.
    TMaintenanceCounters* maintenance = nullptr;
};

// The firmware version the program carries, as a number: "0049".
inline constexpr int32_t kRequiredFirmwareVersion = 49;

class TControllerCom {
public:
    explicit TControllerCom(ControllerComContext context);
    TControllerCom(const TControllerCom&) = delete;
    TControllerCom& operator=(const TControllerCom&) = delete;

    // --- connection ----------------------------------------------------------------
    // A board is present (or connected); its serial number is then in
    // CInfo.SerialNumber. Does not look at USBConnected.
    bool CheckUSB();
    // True exactly when the library opened the link (TC_OK).
    bool OpenUSB();
    // The board is still among the USB devices.
    bool IsUSBAttached();
    void CloseUSB();
    // The connection steps of start-up and of a USB arrival: when a board is
    // present, opens it, and sets USBConnected only when the open succeeded.
    // True when the board is now connected; the caller then runs the
    // connection handler for a present board, else for a missing one.
    bool ConnectBoard();
    // The steps of a USB removal: when connected and the board is no longer
    // attached, clears USBConnected and closes the link. True when it did.
    bool DropDetachedBoard();

    // --- firmware version ------------------------------------------------------------
    // Reads the version (two tries, 200 ms apart) and compares it with the
    // required one: VerStatus 0 equal, -1 older (or not a number), 1 newer. False
    // with VerStatus 0 when not connected, -1 when the board did not answer.
    bool CheckVersion(int32_t& VerStatus, std::string& foundver);
    // The version text last read, e.g. "0.049".
    std::string FirmwareVersion() const;
    // The four characters last read (main thread only).
    char cv1 = 0, cv2 = 0, cv3 = 0, cv4 = 0;

    // --- configuration block ---------------------------------------------------------
    // Builds ConfigData and compares it with the board's copy. A board's copy
    // that cannot be read counts as different. Throws ConfigRangeError.
    // Both do nothing and give false while the settings are unconfirmed
    // (MachineState::SettingsUnconfirmed).
    bool CheckConfig();
    // Builds ConfigData and stores it on the board, in flash too when asked.
    // Logs and returns true only when the board took it. Throws ConfigRangeError.
    bool StoreConfig(bool OnFlash);
    // The board's answer whether its flash copy equals the block in use.
    bool ConfigMatch();

    // --- homing and jog -----------------------------------------------------------
    // Clears the six groups of SearchHomeInfo.
    void InitHomeSeq();
    // Homes axis 0..5, or all configured axes in their sequence groups for -1.
    // An axis counts as homed only when its homing command was taken, every
    // status read succeeded, no stop came and the board ended idle and connected.
    // A homing command that got no answer or a status read that failed ends
    // the homing at once with a stop (HomingEnd::NoAnswer): the board may
    // still be on its way to its switches, and the move to the home position
    // must never reach a board that did not report getting there. A homing
    // command the board answered with a refusal ends it with nothing more
    // sent (HomingEnd::Refused).
    // Throws ConfigRangeError for a home sequence outside 0..5 (before anything
    // is sent).
    HomingEnd DoHome(int32_t axis);
    // Homes one group of SearchHomeInfo together; true when it completed.
    bool DoMultipleHome(int32_t seqn);
    // Waits for the board to come to rest (idle, stop, paused stop or limit),
    // sending changed overrides and pumping window messages between 40 ms
    // status reads. False when a status read failed.
    bool WaitinPositionStopLim();
    // Jogs one axis (distance in steps, 0 ends a continuous jog) and takes up
    // the backlash when the motion reverses the axis's last direction, in one
    // stretch of talk with the board (it takes the board lock itself). False
    // when the board did not take the jog or its take-up (no board, no
    // answer, or an answer other than accepted).
    [[nodiscard]] bool JOGAxis(uint8_t axis, int32_t frequency, int32_t distance);

    // --- pause and stop -------------------------------------------------------------
    void DoPause();
    void DoStop();
    bool InStop() const;
    bool StopOrLim() const;

    // --- overrides and spindle --------------------------------------------------------
    void ProcessOverride(bool spindle);
    void ProcessOverride() { ProcessOverride(true); }
    // Counts the feed override's sends, twice each: odd from the taking of
    // the window's value until the board's answer is the status record. A
    // reader that must tell the board's own override (a knob) from one still
    // on its way compares it before and after its reads.
    uint32_t feedOverrideSends() const { return feedOverrideSends_; }
    void ProcSpindleOvr();
    uint8_t CalculateSpindleSpeed(float speed) const;
    void SetSpindle(bool cw, bool ccw);

    // --- outputs ----------------------------------------------------------------------
    void SetMist(bool ison);
    void SetFlood(bool ison);
    // Auxiliary output 1..8.
    void SetAux(int number, bool ison);
    void SetAux1(bool ison) { SetAux(1, ison); }
    void SetAux2(bool ison) { SetAux(2, ison); }
    void SetAux3(bool ison) { SetAux(3, ison); }
    void SetAux4(bool ison) { SetAux(4, ison); }
    void SetAux5(bool ison) { SetAux(5, ison); }
    void SetAux6(bool ison) { SetAux(6, ison); }
    void SetAux7(bool ison) { SetAux(7, ison); }
    void SetAux8(bool ison) { SetAux(8, ison); }
    bool CWON() const;
    bool CCWON() const;
    bool AuxOn(int number) const;
    bool Aux1On() const { return AuxOn(1); }
    bool Aux2On() const { return AuxOn(2); }
    bool Aux3On() const { return AuxOn(3); }
    bool Aux4On() const { return AuxOn(4); }
    bool Aux5On() const { return AuxOn(5); }
    bool Aux6On() const { return AuxOn(6); }
    bool Aux7On() const { return AuxOn(7); }
    bool Aux8On() const { return AuxOn(8); }
    int32_t Flood() const;
    int32_t Mist() const;
    // 2 clockwise, 3 counter-clockwise, 1 stopped.
    int32_t SpindleStatus() const;

    // --- readings and torch height control ------------------------------------------
    void ReadInputs();
    // False, leaving both as they were, when the board did not answer.
    bool ReadSpindleVal(uint8_t& dac, uint8_t& soverride);
    bool THCIsEnabled() const;
    void SetTHC(bool ison);
    // Reads the status when connected and the board is still attached.
    bool GetUpdatePosition();

    // --- records sent during a run ----------------------------------------------------
    void AddCMD(const TSparvelCommand& cmd);
    void ClearCMDQueue();
    int32_t CommandsInBuffer() const;
    // Progress in percent; retires the records the board has executed.
    int32_t GetProgramProgress();
    // Retires every record sent: the run thread's word that the board came to
    // rest with nothing left, having carried out all it was sent.
    void RetireAllSent();
    void ResetCurrentRow() { FCurrentRow = 0; }
    int32_t CurrentRow() const { return FCurrentRow; }

    // --- exclusive use ------------------------------------------------------------------
    bool USBBusy() const { return FUSBBusy; }
    void setUSBBusy(bool busy) { FUSBBusy = busy; }

    // --- scans -----------------------------------------------------------------------
    // Sends the scan set-up and starts the scan. Throws std::range_error when a
    // value does not fit its unsigned field (nothing is sent then).
    void Start3DScan(uint8_t scanaxis, int32_t approachvel, int32_t detachvel, int32_t origx,
                     int32_t origy, int32_t origz, int32_t maxz, int32_t xstep, int32_t ystep,
                     int32_t zstep45, int32_t xcount, int32_t ycount);
    void ScanConfig(const TScanConfig& config);
    // Up to 40 points into the shared scan point table.
    bool ReadScanData();

private:
    class BusyScope;

    bool connected() const { return state_.USBConnected; }
    std::shared_ptr<const ConfigSnapshot> config() const { return config_.snapshot(); }
    // Sends bits and mask to the outputs, when the choice has a selection.
    void setOutput(int comboIndex, bool ison);
    bool outputIsOn(int comboIndex) const;
    HomingEnd homeAll();
    bool endedIdleAndConnected() const;
    // Moves to the six positions of CInfo.Position.
    void sendMove(int32_t speed);
    // Sends the homing command and waits for rest; false when the board
    // refused the command (homingRefused_) or the homing was abandoned: the
    // command got no answer or a status read failed.
    bool homeAndWait(uint8_t axes, uint8_t directions, int32_t speed, uint8_t divider);
    // Moves to the six positions of CInfo.Position and waits for rest; false
    // (the homing abandoned) when a status read failed.
    bool moveAndWait(int32_t speed);
    // Ends a homing that lost sight of the board: a stop, nothing else.
    void abandonHoming();
    // Takes the oldest records, as many as `howMany` says of those held, and
    // applies what each brings: the current line, the tool, the origin.
    void retire(const std::function<int64_t(size_t held)>& howMany);

    MachineState& state_;
    const ConfigurationStore& config_;
    BoardPort& board_;
    ControllerHost& host_;
    EventLog& log_;
    Clock& clock_;
    TMaintenanceCounters* maintenance_;

    // Records sent to the board and not yet retired, oldest first. Appended
    // and cleared by the run thread, retired and counted by the main thread;
    // the run thread retires what is left of a run that ended at rest.
    mutable std::mutex queueMutex_; // guards FCmdQueue
    std::mutex retireMutex_;        // one retirement at a time, effects included
    std::deque<TSparvelCommand> FCmdQueue;
    std::atomic<int32_t> FCurrentRow{0};
    std::atomic<bool> FUSBBusy{false};
    std::atomic<uint32_t> feedOverrideSends_{0};
    // Raised by DoStop, so that a homing under way does not count as complete
    // when the operator stopped (and perhaps reset) the board meanwhile.
    std::atomic<bool> stopRequested_{false};
    // Set when the homing under way was abandoned (abandonHoming).
    bool homingAbandoned_ = false;
    // Set when the board answered the homing command with a refusal.
    bool homingRefused_ = false;
    Guarded<std::string> FirmwareVersion_;
};

} // namespace sparvel
