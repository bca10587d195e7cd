#pragma once
// The operator's state, in one place: the run flags, the program's start
// block, the MDI line and its history, the jog mode, speed and distance, the
// overrides and whether they must still go to the board, the positions shown,
// the work origin, the homed axes and the machine enabled. Widgets show it and
// forward the operator's acts here; the enabling rules, the threads and the
// hosts read it here, never from a widget's position or text.
//
// Values that worker threads read or write are atomics or guarded records;
// the rest (the MDI line and history, the jog controls) belong to the
// user-interface thread.

#include "config/config_snapshot.h"
#include "machine/guarded.h"
#include "toolpath/command_record.h"
#include "ui_base/session/program_file_text.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The page of the operator panel in front: Work, JOG or MDI.
enum class ControlPage : int32_t { Work = 0, Jog = 1, Mdi = 2 };

// How a jog key moves the axis: while it is held, or by the distance chosen.
enum class JogMode { Velocity, Distance };

// The jog speed steps of the speed slider.
inline constexpr int kJogSpeedSteps = 5;

class OperatorSession {
public:
    // --- run flags
    std::atomic<bool> Running{false};
    std::atomic<bool> Homing{false};
    std::atomic<bool> RunningSD{false};
    std::atomic<bool> RunningMDI{false};
    std::atomic<bool> MachineEnabled{false};
    std::atomic<bool> CompiledOK{false};
    std::atomic<bool> programEmpty{true};
    std::atomic<bool> SimON{false};
    std::atomic<bool> ProbeError{false};
    std::atomic<bool> ToolChangeErrFlag{false};
    std::atomic<TScannerStatus> ScannerStatus{TScannerStatus::scsIdle};

    // --- program and editor
    // The program file as the window names it ("Unnamed" in the program
    // folder for a new program; user-interface thread).
    std::string programFileName;
    // The file the program was read from or saved to, for the threads and the
    // card page; empty for a new program.
    Guarded<std::string> OpenProgramFile;
    bool IsNewFile = true;
    // How the program's file had its text; a save writes it back so.
    ProgramEncoding programEncoding = ProgramEncoding::Utf8;
    LineEnds programLineEnds = LineEnds::CrLf;
    std::atomic<int32_t> StartBlockRow{1};
    std::atomic<int32_t> ErrorLine{-1};
    std::atomic<int32_t> ToolChangeCount{0};

    // --- overrides in percent, and whether each must still go to the board
    std::atomic<int32_t> OverrideValue{100};
    std::atomic<int32_t> SoverrideValue{100};
    std::atomic<bool> OverrideChanged{false};
    std::atomic<bool> SOverrideChanged{false};
    // Where the operator set the two override sliders; the feed override
    // follows in ramps (OverrideValue), the spindle override at once.
    std::atomic<int32_t> FeedOverrideSet{100};
    std::atomic<int32_t> SpindleOverrideSet{100};

    // --- positions and origin
    // The machine position, from the board's steps.
    Guarded<TNCPosition> ControllerPosition;
    // The program position as the read-outs show it (three decimals): the
    // machine position less the origin, and Z less the tool length offset.
    Guarded<std::array<double, 6>> ProgramPosition;
    Guarded<TNCPosition> CurrentOffset;
    // The read-outs show machine coordinates (the "Coordinates" switch on
    // "Machine"); program coordinates otherwise. Zeroing needs program ones.
    std::atomic<bool> MachineCoordinates{false};
    std::atomic<int32_t> CurrentCoSys{1};
    Guarded<THomeStatus> HomeStatus;

    // --- status lights: the image number each shows (6: no board)
    std::atomic<int32_t> RedLED{6};
    std::atomic<int32_t> OrangeLED{6};
    std::atomic<int32_t> GreenLed{6};

    // --- the operator panel's page in front (read by the run thread too)
    std::atomic<ControlPage> controlPage{ControlPage::Work};

    // --- MDI (user-interface thread)
    // The line as it stands in the MDI box.
    const std::string& mdiLine() const { return mdiLine_; }
    void setMdiLine(std::string line) { mdiLine_ = std::move(line); }
    // The line without the blanks around it.
    std::string trimmedMdiLine() const;
    // The operator confirmed the line: it joins the history unless it is
    // empty or the history holds it already. Returns the trimmed line.
    std::string confirmMdiLine();
    // The lines confirmed so far, oldest first, each once.
    const std::vector<std::string>& mdiHistory() const { return mdiHistory_; }

    // --- jogging (user-interface thread)
    JogMode jogMode = JogMode::Velocity;
    // The speed slider's step, 1 to 5.
    int jogSpeedStep = 2;
    // The distance box's text, as typed or chosen.
    std::string jogDistanceText;
    // A jog started from a key or the pad runs; which axis and way.
    bool Jogging = false;
    int JogAxis = 0;
    int JogDir = 1;
    // The speed of the current step, mm/min (JS1 .. JS5 of the configuration).
    double jogSpeedMmPerMin(const ConfigSnapshot& config) const;

private:
    std::string mdiLine_;
    std::vector<std::string> mdiHistory_;
};

} // namespace sparvel
