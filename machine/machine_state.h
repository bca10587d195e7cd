#pragma once
// The state that the program's threads and subsystems share: the board's
// status record and configuration block, the connection state, run progress,
// the two locks, tool and torch flags, the SD-compile switch, scan points, user
// variables and a few settings values. One instance serves the whole program
// (machineState()); tests make their own.
//
// Every item is safe to read from any thread:
// - flags, counters and single values are atomics;
// - records (status, configuration block, progress, scan points, homing
//   groups, strings) are read as a copy and written whole, under a mutex of
//   their own;
// - the status record CInfo is filled by the controller library during calls
//   made under coCCom: those calls fill a working record held through a
//   BoardCall, which becomes the record every other thread reads when the
//   BoardCall ends.

#include "config/settings/user_variables.h"
#include "controller_library/MorvaneController.h"
#include "machine/guarded.h"
#include "machine/machine_types.h"
#include "platform/critical_section.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace sparvel {

inline constexpr int kScanDataPointCount = 41;
inline constexpr int kHomeSequenceCount = 6;

class MachineState {
public:
    MachineState() = default;
    MachineState(const MachineState&) = delete;
    MachineState& operator=(const MachineState&) = delete;

    // --- locks -----------------------------------------------------------------
    // Serialises all talk with the board: held around every controller-library
    // call that reaches the USB driver, by every thread. Re-entrant. Never held
    // together with coCommandQueue.
    TMyCriticalSection coCCom;
    // Guards the command generator's queue between the interpreter thread that
    // fills it and the run thread that drains it. Re-entrant.
    TCriticalSection coCommandQueue;

    // --- board status and configuration block ------------------------------------
    // The status as of the end of the last BoardCall; to the thread holding
    // coCCom, the record as its library calls have filled it so far.
    MVCInfo CInfo() const;
    // Replaces the status outside a library call (e.g. a status copied from
    // elsewhere); takes coCCom so that it cannot interleave with a call.
    void setCInfo(const MVCInfo& info);

    // Written by the configuration check and store, read by all.
    Guarded<TConfigData> ConfigData;

    // --- connection, modes and progress -------------------------------------------
    // Written only by the connection handler.
    std::atomic<TSparvelComm> CommStatus{TSparvelComm::ccNone};
    // Written by the run thread while it holds coCCom; read by the progress display.
    Guarded<TProgramProgress> PrgProgress;
    // Step of the polling thread, for the log line of a polling thread that hangs.
    std::atomic<TUpdateStatus> UpdateStatus{TUpdateStatus::usIdle};
    // Set at the start of each interpretation, read by the canonical layer, the
    // toolpath model and the command generator.
    std::atomic<TInterpreterMode> _interpreter_mode{TInterpreterMode::imExecute};
    std::atomic<bool> USBConnected{false};
    // The connected board took the configuration block built from the
    // settings (its copy matched, or the block was stored). Cleared on each
    // new connection, set by the controller object's check and store: a board
    // without it is never enabled nor sent a move.
    std::atomic<bool> BoardConfigured{false};
    // A settings file that holds the machine profile or the offsets in force
    // was there at the start and could not be read, and the operator has not
    // yet chosen to go on with the values named in its place: no
    // configuration block is built from values nobody chose, so no board is
    // configured (and none is enabled or moved) meanwhile.
    std::atomic<bool> SettingsUnconfirmed{false};
    // Records counted by the command generator outside a run; reset before a compile.
    std::atomic<int32_t> TotalCmdCount{0};
    // Set while a compile writes an SD program file instead of queueing records.
    std::atomic<bool> SaveToSDFile{false};

    // --- tools and torch ----------------------------------------------------------
    std::atomic<double> ToolOffsetValue{0.0}; // tool length offset in force, mm
    // The tool in the spindle: with a tool changer, the one the board last
    // carried a change through to its end (or the operator named); without
    // one, the last tool the board was told of.
    std::atomic<int32_t> ActiveTool{0};
    // A tool change was cut short after the board began it (a stop, a limit,
    // a lost board): the spindle may hold the old tool, the new one or none.
    // ActiveTool keeps the old one until the operator says which it is.
    std::atomic<bool> ToolInSpindleUnknown{false};
    std::atomic<int32_t> LastActiveTool{0};
    std::atomic<bool> ToolChangeFlag{false}; // a run met a tool change
    std::atomic<bool> FirstToolMeasured{false};
    std::atomic<double> FirstToolPos{0.0}; // reference tool length, mm
    std::atomic<double> CurrToolPosZ{0.0}; // probe Z after a probe within a tool change, mm
    std::atomic<bool> THCTurnOff{false};   // torch height control switched off in a run

    // --- scans, homing, user variables --------------------------------------------
    Guarded<std::array<TScanDataPoint, kScanDataPointCount>> ScanDataPoints;
    // Homing groups by home sequence, filled for a homing of all axes.
    Guarded<std::array<TSearchHomeInfo, kHomeSequenceCount>> SearchHomeInfo;
    TUserVariables UserVariables;
    std::atomic<bool> IsHomeCMD{false}; // the interpreted line homes

    // --- settings values ------------------------------------------------------------
    std::atomic<uint8_t> HomeDelayValue{0};
    std::atomic<int32_t> MacroButA{0}, MacroButB{0}, MacroButC{0}, MacroButD{0};
    std::atomic<int32_t> MacroSel1{0}, MacroSel2{0}, Carriage{0};
    std::atomic<bool> DebugButton{false};
    std::atomic<double> RadiusTolerance_MM{0.0};
    std::atomic<bool> RemoveSparvelWeb{false};
    Guarded<std::string> CustomMenu;
    Guarded<std::string> CustomLink;
    Guarded<std::string> ProgramVersion;
    Guarded<std::string> Vant3DFileFolder;

private:
    friend class BoardCall;

    // The record the library fills; touched only by the holder of coCCom.
    MVCInfo workingInfo_{};
    mutable std::mutex publishedMutex_; // guards publishedInfo_; a leaf lock
    MVCInfo publishedInfo_{};
};

// One stretch of talk with the board: holds coCCom from construction to
// destruction (taking it again when the thread already holds it). Pass info()
// as the status argument of the library's functions and read the answer from
// it; when the BoardCall ends the record becomes what CInfo() returns.
class BoardCall {
public:
    explicit BoardCall(MachineState& state);
    ~BoardCall();
    BoardCall(const BoardCall&) = delete;
    BoardCall& operator=(const BoardCall&) = delete;

    MVCInfo* info() { return &state_.workingInfo_; }
    MVCInfo& operator*() { return state_.workingInfo_; }
    MVCInfo* operator->() { return &state_.workingInfo_; }

private:
    MachineState& state_;
};

// The program's one machine state.
MachineState& machineState();

} // namespace sparvel
