#pragma once
// TExecuteThread: the run thread of a program run or an MDI line. It takes the
// command records the interpreter thread queues, sends each to the board (again
// every 50 ms while the board's buffer is full), keeps the status record fresh,
// waits out pauses, runs probing and tool changes, counts what it sent for the
// progress display, and ends when the queue is drained and the board is in
// position, or when the board stops, hits a limit, a probe finds nothing, a
// command cannot be sent or the connection goes.
//
// Locks: every library call holds coCCom (through a BoardCall) and the queue
// takes coCommandQueue itself; the thread never holds both, and it never waits
// for the main thread while it holds coCCom.

#include "config/configuration_store.h"
#include "config/settings/maintenance_counters.h"
#include "machine/board_port.h"
#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "machine/run_board_port.h"
#include "machine/silent_board_watch.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"
#include "toolpath/command_queue.h"
#include "toolpath/command_record.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace sparvel {

// What the run thread needs of the main window and the interpreter.
class RunThreadHost {
public:
    virtual ~RunThreadHost() = default;
    // Whether the main window shows its MDI page; asked once, at the start.
    virtual bool MDIPageShown() = 0;
    // The machine position the main window shows, for the maintenance counters.
    virtual AxisValues ControllerPosition() = 0;
    // A probe move has ended: the interpreter stops waiting for it.
    virtual void ProbeEnd() = 0;
    // A probe move found nothing.
    virtual void setProbeError() = 0;
    // An automatic tool change ended with the board stopped.
    virtual void setToolChangeErrFlag() = 0;
    // Shows the tool message and returns when the operator confirmed it. Called
    // on the main thread.
    virtual void showToolMessage(const std::string& text) = 0;
    // The run has ended; the last call of the run thread, made on it. The main
    // window hands this on to its own thread without waiting.
    virtual void runEnded() = 0;
    // The board has failed every status read for longer than a board can be
    // busy (kSilentBoardMs), or left a command unanswered: it counts as lost
    // though nothing was unplugged.
    // Called on the run thread before the run ends; the main window drops the
    // board on its own thread (USBDropSilentBoard) without waiting.
    virtual void boardSilent() = 0;
};

struct RunThreadContext {
    MachineState& state;
    CommandQueue& queue;
    BoardPort& board;
    RunBoardPort& runBoard;
    TControllerCom& controller;
    const ConfigurationStore& config;
    RunThreadHost& host;
    EventLog& log;
    Clock& clock;
    // Counts machine time and travel; may be null.
    TMaintenanceCounters* maintenance = nullptr;
};

// Sleeps of the run thread, in milliseconds.
inline constexpr uint32_t kRunPollMs = 50;         // buffer full, empty queue, pause, waits
inline constexpr uint32_t kRunStatusEveryMs = 100; // status read at least this often
inline constexpr uint32_t kRunYieldMs = 10;        // after that status read
inline constexpr int kRunRetireWaits = 20;         // 50 ms waits for the board to retire records

class TExecuteThread : public WorkerThread {
public:
    explicit TExecuteThread(RunThreadContext context,
                            MainThreadDispatcher& dispatcher = directDispatcher());
    ~TExecuteThread() override;

    // Set by the interpreter thread when no further records will come.
    void setEndQueue() { FEndQueue = true; }
    bool EndQueue() const { return FEndQueue; }

    // Moves the board refused as null moves in this run; each was dropped.
    int32_t NullCMD() const { return FNullCMD; }
    bool ProbeError() const { return FProbeError; }
    // A command the board refused, or that got no answer, ended the run.
    bool CommandFailed() const { return FCommandFailed; }
    // The board stopped answering status reads and the run ended for it.
    bool BoardSilent() const { return FBoardSilent; }
    // The run ended because the link failed: the board fell silent, or a
    // command got no answer at all (a board killed or frozen that nothing
    // unplugged), as against one the board answered with a refusal.
    bool LinkFailed() const { return FBoardSilent || FLinkFailed; }

    // The run itself; Start() runs it on the thread. Public so that a test can
    // run it on its own thread against a prepared queue.
    void Execute() override;

private:
    enum class SendResult {
        Sent,    // the board took it; counted and handed to the controller object
        Dropped, // a null move or a record with no board command: skipped
        Halted,  // the board stopped or the connection went meanwhile
        Failed,  // refused for another reason or unanswered: the run ends
    };

    bool boardStopped() const;
    bool mayContinue() const;
    std::optional<TSparvelCommand> GetCommand();
    void readStatusAndOverrides();
    // Reads the status into CInfo (and sends pending overrides), holding
    // coCCom, and watches for a silent board.
    void readStatus(bool withOverrides);
    void noteStatusRead(bool answered);
    // The board is lost though nothing unplugged it: the main window drops it.
    void reportBoardSilent();
    bool connected() const;
    void WaitInPosition();
    void GetProbePosition();
    SendResult SendCMD(const TSparvelCommand& record);
    // One library call for the record; nothing when its code has no call.
    std::optional<bool> dispatch(const TSparvelCommand& record, MVCInfo* info);
    // The operator's wait for `tool`, the tool the change loads.
    bool CheckTCProbe(const TSparvelCommand& record, int32_t tool);
    // Sends a record of a tool change and handles a probe among them; true
    // when the record reached the board.
    bool sendInToolChange(const TSparvelCommand& record);
    // The offset of a cmUseToolOffset record comes into force once the board
    // has carried out everything sent before it.
    void takeToolOffset(const TSparvelCommand& record);
    // The change sequences to `tool`, the tool their first record names.
    void DoToolChange(int32_t tool);
    void DoToolChangeAuto(int32_t tool);
    // The tool in the spindle after a change sequence: `tool` once the board
    // came to rest after the sequence's end (`reachedEnd`); unknown when the
    // sequence was cut short after the board had `begun` it.
    void endToolChange(int32_t tool, bool reachedEnd, bool begun);
    void finishProbe(bool inToolChange);

    RunThreadContext ctx_;
    std::atomic<bool> FEndQueue{false};
    std::atomic<int32_t> FNullCMD{0};
    std::atomic<bool> FProbeError{false};
    std::atomic<bool> FCommandFailed{false};
    std::atomic<bool> FBoardSilent{false};
    std::atomic<bool> FLinkFailed{false};
    bool FCommandUnanswered = false; // the failed command got no answer at all
    SilentBoardWatch silentWatch_;
    double zResolution_ = 0; // steps per mm of Z, read at the start of the run
};

} // namespace sparvel
