#include "ui/dialogs/tool_measure_sequence.h"

#include "platform/numbers.h"

#include <utility>

namespace sparvel {
namespace {

// A user macro number is only called when it names one of the user macros.
std::optional<std::string> userMacroLine(const ToolMeasureInputs& in, int32_t macro) {
    if (!in.EnableCarriage || macro < 100 || macro > 200)
        return std::nullopt;
    return "M" + std::to_string(macro);
}

} // namespace

ToolMeasureInputs toolMeasureInputs(const ConfigSnapshot& config, const MachineState& state,
                                    double externalOriginZ) {
    ToolMeasureInputs in;
    in.EnableCarriage = config.EnableCarriage;
    in.MacroSel1 = state.MacroSel1;
    in.MacroSel2 = state.MacroSel2;
    in.SensorCoordX = config.SensorCoordX;
    in.SensorCoordY = config.SensorCoordY;
    in.ToolMeasureSpeed = config.ToolMeasureSpeed;
    in.zMinLim = config.Axis[2].MinLim;
    in.externalOriginZ = externalOriginZ;
    in.ActiveTool = state.ActiveTool;
    return in;
}

std::optional<std::string> measureToolLine(int step, const ToolMeasureInputs& in) {
    switch (step) {
    case 0:
        return userMacroLine(in, in.MacroSel1);
    case 1:
        return "G53 G0Z0 G49";
    case 2:
        return "G53 G0X" + formatFixed(in.SensorCoordX, 4) + " Y" + formatFixed(in.SensorCoordY, 4);
    case 3:
        // Down at most to the Z axis's lower limit, given in program coordinates.
        return "G38.2 Z" + formatFixed(in.zMinLim - in.externalOriginZ, 6) + "F" +
               formatFixed(in.ToolMeasureSpeed, 5);
    case 4:
        return "G53 G0Z0";
    case 5:
        return "M89";
    case 6:
        return "G43H" + std::to_string(in.ActiveTool);
    case 7:
        return userMacroLine(in, in.MacroSel2);
    default:
        return std::nullopt;
    }
}

constexpr int kProbeStep = 3;
constexpr int kRaiseStep = 4;

void TToolMeasureSequence::startMeasuring() {
    MeasuringTool_ = true;
    MeasureToolStep_ = 0;
    completed_ = false;
    lineSent_ = false;
    closing_ = false;
    active_ = true;
}

void TToolMeasureSequence::startMacroWait() {
    MeasuringTool_ = false;
    completed_ = false;
    lineSent_ = false;
    closing_ = false;
    active_ = true;
}

void TToolMeasureSequence::lineFaulted(int step) {
    // A fault among the closing steps, or in the carriage macro itself, ends
    // everything; so does a board that takes nothing more.
    if (closing_ || step >= kLastMeasureToolStep || !host_.boardTakesCommands()) {
        active_ = false;
        return;
    }
    closing_ = true;
    // Never a length from a probe that failed, nor the carriage moved with
    // the tool still down at the sensor.
    MeasureToolStep_ = step == kProbeStep ? kRaiseStep : kLastMeasureToolStep;
}

bool TToolMeasureSequence::timerTick() {
    if (!active_)
        return false;
    if (!MeasuringTool_) {
        if (!host_.Running())
            active_ = false;
        return active_;
    }
    if (host_.boardStopped()) {
        active_ = false;
        return false;
    }
    if (host_.Running())
        return true;
    if (std::exchange(lineSent_, false) && host_.lineFailed()) {
        lineFaulted(MeasureToolStep_ - 1);
        if (!active_)
            return false;
    }
    const int step = MeasureToolStep_++;
    if (closing_ && step == kRaiseStep)
        MeasureToolStep_ = kLastMeasureToolStep;
    if (const auto line = measureToolLine(step, host_.measureInputs())) {
        if (!host_.sendMDILine(*line)) {
            lineFaulted(step);
            return active_;
        }
        lineSent_ = true;
    }
    if (step >= kLastMeasureToolStep) {
        completed_ = !closing_;
        active_ = false;
    }
    return active_;
}

void TToolMeasureSequence::stopClick() {
    host_.stopMachine();
    active_ = false;
}

} // namespace sparvel
