#pragma once
// The main window's own state that the rest of the program reads or writes,
// some of it from worker threads: the run flags, the scan state, the start
// block, the homed axes, the override values and the positions shown. Kept
// here rather than in widgets, so that the enabling rules, the threads and the
// tests read one source.

#include "machine/guarded.h"
#include "toolpath/command_record.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace sparvel {

enum class TScannerStatus : int32_t { scsIdle = 0, scsPreparing = 1, scsScanning = 2 };

// Six flags X, Y, Z, A, B, C: homed since the board was connected.
struct THomeStatus {
    std::array<bool, 6> axes{};
    bool x() const { return axes[0]; }
    bool all(int axisCount) const {
        for (int i = 0; i < axisCount && i < 6; ++i)
            if (!axes[static_cast<size_t>(i)])
                return false;
        return true;
    }
};

struct MainFrmState {
    // Run flags.
    std::atomic<bool> Running{false};
    std::atomic<bool> Homing{false};
    std::atomic<bool> RunningSD{false};
    std::atomic<bool> RunningMDI{false};
    std::atomic<bool> MachineEnabled{false};
    std::atomic<bool> CompiledOK{false};
    std::atomic<bool> IsoEmpty{true};
    std::atomic<bool> SimON{false};
    std::atomic<bool> ProbeError{false};
    std::atomic<bool> ToolChangeErrFlag{false};
    std::atomic<TScannerStatus> ScannerStatus{TScannerStatus::scsIdle};

    // Program and editor.
    std::atomic<int32_t> StartBlockRow{1};
    std::atomic<int32_t> ErrorLine{-1};
    std::atomic<int32_t> ToolChangeCount{0};

    // Overrides in percent, and whether each must still go to the board.
    std::atomic<int32_t> OverrideValue{100};
    std::atomic<int32_t> SoverrideValue{100};
    std::atomic<bool> OverrideChanged{false};
    std::atomic<bool> SOverrideChanged{false};

    // Positions and origin.
    Guarded<TNCPosition> ControllerPosition;
    Guarded<TNCPosition> CurrentOffset;
    std::atomic<int32_t> CurrentCoSys{1};
    Guarded<THomeStatus> HomeStatus;

    // Status lights: the image number each shows (6: no board).
    std::atomic<int32_t> RedLED{6};
    std::atomic<int32_t> OrangeLED{6};
    std::atomic<int32_t> GreenLed{6};
};

} // namespace sparvel
