#pragma once
// Tool-length measuring as a timed sequence of MDI lines, and the wait while a
// tool-change macro runs. Each tick takes at most one step, and only while the
// main window runs nothing, so every line has ended before the next is sent.
// The length itself is taken by the interpreter's M89 from the probe of this
// same sequence; a sequence that ends early never reaches M89, so the tool
// table keeps the old length.
//
// The first line that fails (refused, or ended at a limit, by a stop, without
// a probe touch or without the board) ends the measurement: no later step is
// sent. Where the board still takes commands, the sequence is closed as its
// end does: Z back up when the probe went down, then the carriage macro.

#include "config/config_snapshot.h"
#include "machine/machine_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sparvel {

// What the steps read, taken afresh at each step (the active tool and the
// external origin may change while the sequence runs).
struct ToolMeasureInputs {
    bool EnableCarriage = false;
    int32_t MacroSel1 = 0;   // user macro run before the measurement (100..200)
    int32_t MacroSel2 = 0;   // user macro run after it (100..200)
    double SensorCoordX = 0; // the sensor in machine coordinates
    double SensorCoordY = 0;
    double ToolMeasureSpeed = 100; // probing feed
    double zMinLim = 0;            // the Z axis's lower limit, machine coordinates
    double externalOriginZ = 0;    // GET_EXTERNAL_ORIGIN_Z of the interpreter
    int32_t ActiveTool = 0;
};

// The inputs as the configuration and the program-wide state hold them now;
// `externalOriginZ` is the interpreter's.
ToolMeasureInputs toolMeasureInputs(const ConfigSnapshot& config, const MachineState& state,
                                    double externalOriginZ);

// The main window as the sequence needs it.
class ToolMeasureHost {
public:
    virtual ~ToolMeasureHost() = default;
    // The main window's run flag: a program, MDI line or macro is running.
    virtual bool Running() const = 0;
    // The board's state is csStop (operator stop, limit handling), or the
    // board is not connected (lost, or dropped as silent).
    virtual bool boardStopped() const = 0;
    // The line that ran last ended in a fault: at a limit, stopped, without a
    // probe touch, or with the board gone.
    virtual bool lineFailed() const = 0;
    // The board is connected and neither stopped nor at a limit.
    virtual bool boardTakesCommands() const = 0;
    virtual ToolMeasureInputs measureInputs() const = 0;
    // The line as if typed into the MDI box and confirmed with Enter; false
    // when it was refused and does not run.
    virtual bool sendMDILine(const std::string& line) = 0;
    // The main window's Stop action.
    virtual void stopMachine() = 0;
};

inline constexpr int kLastMeasureToolStep = 7;

// The MDI line of step 0..7, or nothing for a step that sends none.
std::optional<std::string> measureToolLine(int step, const ToolMeasureInputs& in);

class TToolMeasureSequence {
public:
    explicit TToolMeasureSequence(ToolMeasureHost& host) : host_(host) {}

    // The measuring sequence from step 0.
    void startMeasuring();
    // Waiting for a tool macro the starter has already set going.
    void startMacroWait();

    // One timer tick. False once the sequence has ended (the window closes).
    bool timerTick();
    // "STOP": the main window's Stop, and the sequence ends.
    void stopClick();
    // The window closed: no further step is taken.
    void onClose() { active_ = false; }

    bool active() const { return active_; }
    bool MeasuringTool() const { return MeasuringTool_; }
    int32_t MeasureToolStep() const { return MeasureToolStep_; }
    // True when the measurement ran through its last step.
    bool completed() const { return completed_; }

private:
    // The fault of the line of step `step`: the closing steps where the board can take them.
    void lineFaulted(int step);

    ToolMeasureHost& host_;
    bool active_ = false;
    // A line was sent at the last step and has not been looked at since.
    bool lineSent_ = false;
    // After a fault, only the closing steps are taken.
    bool closing_ = false;
    bool MeasuringTool_ = false;
    int32_t MeasureToolStep_ = 0;
    bool completed_ = false;
};

} // namespace sparvel
