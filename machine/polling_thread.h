#pragma once
// PollingThread: the polling thread. Between runs it reads the board's
// status, refreshes the indicators, position displays and override sliders,
// forwards the board's events to the main window and watches the open program
// file for changes made by other programs. During a run, a homing, a scan, a
// simulation or another exclusive use of the board it reads nothing itself and
// only shows the status the other threads read.
//
// A pass is followed by a pause of 70 ms when position, machine state or
// outputs changed since the previous pass, else 150 ms; a pause ends early
// when the thread is told to end, so closing the program never waits it out.
//
// Everything that touches windows runs on the main thread, posted through the
// dispatcher in the order of the pass, and the thread never waits for it: a
// window busy drawing, reading a file or asking the operator holds up neither
// the next poll nor the silent-board watch, and Stop finds the board lock
// free. What each pass shows (the lights and override sliders, the position)
// is posted once and taken by the window when it comes to it, the latest of
// each at that time; a board event, a silent or returning board and a changed
// program file are posted each as it comes, by value.

#include "config/configuration_store.h"
#include "machine/controller_com.h"
#include "machine/machine_state.h"
#include "machine/silent_board_watch.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sparvel {

// How a board dropped as silent was found when it answered again.
enum class BoardReturn {
    AtRest,     // it was not moving when it fell silent, nor is it now
    Stopped,    // it was moving (or held moves, paused) and was stopped first
    CameToRest, // it was moving when it fell silent and had ended by itself
    // It was moving when it fell silent and a stop sent to it meanwhile (the
    // operator's Stop, heard before it was dropped) had stopped it.
    StoppedByStop,
};

// What a board that answers again in state `now` is found to be; Stopped is
// the one that gets a stop.
BoardReturn boardReturnFor(bool movingAtDrop, TControllerStatus now);

// What the polling thread needs of the main window, the scanner window and
// the simulation. The queries marked "any thread" are asked from the polling
// thread itself; the rest are called on the main thread.
class PollingHost {
public:
    virtual ~PollingHost() = default;

    // Any thread.
    virtual bool Running() = 0;
    virtual bool Homing() = 0;
    // A scan is being prepared or runs (ScannerStatus other than scsIdle).
    virtual bool Scanning() = 0;
    // The toolpath simulation runs.
    virtual bool SimON() = 0;
    // The open program file, empty when none.
    virtual std::string programFileName() = 0;

    // Main thread: indicators and sliders.
    virtual void showLightsAndButtons() = 0;
    virtual int32_t OverrideValue() = 0;
    virtual bool OverrideChanged() = 0;
    // OverrideValue := value; the feed override slider follows when `moveSlider`.
    virtual void setOverrideValue(int32_t value, bool moveSlider) = 0;
    virtual int32_t SoverrideValue() = 0;
    virtual bool SOverrideChanged() = 0;
    // SoverrideValue := value and the spindle override slider follows.
    virtual void setSoverrideValue(int32_t value) = 0;

    // Main thread: position display and program file.
    virtual void showPosition() = 0;
    // The program file changed outside; the window offers to reload it and
    // calls InitFilename again.
    virtual void programFileChanged() = 0;

    // Main thread: board events.
    virtual void HomeExternal(int axis) = 0;
    virtual bool RunActionEnabled() = 0;
    virtual void RunPExecute() = 0;
    virtual void ExternalZero(int axis) = 0;
    // Adds the scan points just read to the scan; returns how many were added.
    virtual int32_t AddPointsToScan() = 0;
    // The scanner window counts the points added.
    virtual void NewAcquiredSample(int32_t added) = 0;
    virtual void SaveScan() = 0;

    // Main thread: the board has failed every status read for longer than a
    // board can be busy (kSilentBoardMs) though nothing was unplugged; the
    // main window drops it as unplugged (USBDropSilentBoard).
    virtual void boardSilent() = 0;
    // Main thread: a board dropped as silent answers again; the link is open
    // and the connection handler must take it up. `how` says what was found
    // (and done) when it answered, for the operator to be told. A link closed
    // again meanwhile is not taken up: the thread opens it and calls again.
    virtual void boardReturned(BoardReturn how) = 0;
};

struct PollingContext {
    MachineState& state;
    TControllerCom& controller;
    const ConfigurationStore& config;
    PollingHost& host;
    Clock& clock;
};

inline constexpr uint32_t kPollMovingMs = 70;
inline constexpr uint32_t kPollRestingMs = 150;
inline constexpr uint32_t kPollLedEveryMs = 500;
inline constexpr uint32_t kPollFileEveryMs = 1000;
inline constexpr uint32_t kPollStopWaitMs = 10000;
// How often a board dropped as silent is tried again; each try may wait the
// answer time-out.
inline constexpr uint32_t kPollReturnTryMs = 1000;

class PollingThread : public WorkerThread {
public:
    explicit PollingThread(PollingContext context,
                                MainThreadDispatcher& dispatcher = directDispatcher());
    ~PollingThread() override;

    // Notes the modification time of the open program file (main thread, after
    // it opens, saves or reloads the file).
    void InitFilename();

    // Set when the thread's work has ended.
    bool ThreadDone() const { return ThreadDone_; }
    bool Moving() const { return Moving_; }
    // How many times the window has drawn the lights and set the override
    // sliders: a watcher that must know the window saw a pass counts these,
    // as the passes that draw them are spaced by time.
    uint64_t lightsDrawn() const { return lightsDrawn_; }

    // Tells the thread to end and waits for it up to `timeoutMs`, calling
    // `pump` between checks (so that the main thread can serve the calls the
    // thread waits for). False when it did not end in time: the owner must then
    // keep the object alive rather than destroy it.
    bool WaitEndUpdater(Clock& clock, uint32_t timeoutMs = kPollStopWaitMs,
                        const std::function<void()>& pump = {});

    // One pass without its pause; returns the pause that would follow.
    // Execute runs these in a loop; tests run them one by one.
    uint32_t pass();

    // The board event handler, on the main thread; each event read is
    // handed to it once.
    void HandleEvent(uint8_t event);

    // Main thread, after a silent board was dropped: the thread tries it
    // again until it answers, then stops it first when it moves, or holds
    // moves in a pause and `movingAtDrop` (it may go on with what it held),
    // and hands it to the main window (PollingHost::boardReturned) until the
    // window has taken it up (CommStatus ccConnected). Nothing else the
    // program does (a run ending, a message waiting for its OK) holds this
    // up: the dropped board belongs to no one meanwhile.
    void watchForReturn(bool movingAtDrop);
    bool watchingForReturn() const { return returnWatch_; }

protected:
    void Execute() override;

private:
    // What the window has still to show of the passes since it last took
    // them, the latest of each.
    struct WindowUpdate {
        bool lights = false; // the lights and the feed override slider
        // The spindle override the board reported with the lights, when read.
        std::optional<uint8_t> spindleOverride;
        bool position = false;
    };
    // Shared with the calls queued to the window, which may outlive the
    // thread's object: they do nothing once it has gone.
    struct Outbox {
        std::mutex mutex; // guards update and posted
        WindowUpdate update;
        bool posted = false; // a call to take `update` is queued
        std::atomic<PollingThread*> owner{nullptr};
    };

    bool boardInExclusiveUse();
    void UpdateLedandButtons();
    void CheckUpdatePosition();
    void checkFile();
    void checkBoardReturn();
    void endReturnWatch();
    // Queues `call` to the main thread, with this object; never waits.
    void toWindow(std::function<void(PollingThread&)> call);
    // Adds a pass's showing to what the window will take, queuing the taking
    // unless it is queued already.
    void postWindowUpdate(const WindowUpdate& pass);
    // Main thread: shows what the passes left for the window.
    void takeWindowUpdate();
    void drawLights(std::optional<uint8_t> spindleOverride);
    std::optional<std::filesystem::file_time_type> fileTime() const;

    PollingContext ctx_;
    std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>();
    std::atomic<uint8_t> LastEvent{0};
    mutable std::mutex fileMutex_; // guards FFileDate
    std::optional<std::filesystem::file_time_type> FFileDate;
    uint32_t FLastUpdateLED = 0;
    uint8_t FLastOutBits = 0;
    TPosition FLastPosition{};
    TControllerStatus FLastStatus = TControllerStatus::csIdle;
    std::atomic<bool> ThreadDone_{false};
    std::atomic<bool> Moving_{false};
    SilentBoardWatch silentWatch_;
    std::atomic<bool> returnWatch_{false};
    std::atomic<bool> movingAtDrop_{false};
    std::atomic<bool> tryReturnNow_{false};
    // This watch has sent the returned board a stop (the polling thread's,
    // and the window's while a hand-over is pending).
    std::atomic<bool> stoppedOnReturn_{false};
    // The returned board is handed to the window, which has not taken it up
    // yet: the watch is the window's meanwhile (it ends it under the board
    // lock once it has taken the board up), and the thread does not open the
    // link again.
    std::atomic<bool> handOverPending_{false};
    // The window is asked about the changed program file and has not answered.
    std::atomic<bool> fileOfferPending_{false};
    std::optional<uint32_t> lastReturnTryMs_; // polling thread only
    uint32_t FileChangeTime = 0;
    bool firstLedPass_ = true;
    // A status read was answered since the board was connected: until then the
    // record's override is not the board's.
    std::atomic<bool> statusSeen_{false};
    std::atomic<uint64_t> lightsDrawn_{0};
};

} // namespace sparvel
