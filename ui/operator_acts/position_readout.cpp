#include "ui/operator_acts/position_readout.h"

#include "platform/numbers.h"

#include <cmath>

namespace sparvel {

namespace {

std::array<int32_t, 6> stepsOf(const MVCInfo& info) {
    return {info.Position.x, info.Position.y, info.Position.z,
            info.Position.a, info.Position.b, info.Position.c};
}

std::array<float, 6> machinePositionOfSteps(const std::array<int32_t, 6>& steps,
                                            const ConfigSnapshot& config) {
    std::array<float, 6> machine{};
    for (size_t i = 0; i < 6; ++i) {
        const float resolution = static_cast<float>(config.Axis[i].resolution);
        machine[i] = resolution != 0 ? static_cast<float>(steps[i]) / resolution : 0.0f;
    }
    return machine;
}

TNCPosition positionOf(const std::array<float, 6>& m) {
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

} // namespace

std::array<float, 6> machinePositionOf(const MVCInfo& info, const ConfigSnapshot& config) {
    return machinePositionOfSteps(stepsOf(info), config);
}

TNCPosition machinePosition(const MVCInfo& info, const ConfigSnapshot& config) {
    return positionOf(machinePositionOf(info, config));
}

PositionFrame PositionReadout::read(const BoardReading& reading, const ConfigSnapshot& config) {
    using CS = TControllerStatus;
    const MVCInfo& info = reading.info;
    const std::array<int32_t, 6> steps = stepsOf(info);
    PositionFrame frame;
    // While the machine moves, the figures go out at the run displays' rate,
    // all in one repaint of the window; a machine at rest shows its last figure.
    frame.runShown = runDisplays_.due(reading.nowMs);
    // A running program counts as moving even between two polls that bring
    // the same position: the board's record does not change with every poll.
    const bool moving =
        reading.paced && info.MStatus != CS::csIdle && (session_.Running || steps != polledSteps_);
    if (reading.paced) {
        polledSteps_ = steps;
        paced_ = moving;
    }
    frame.figuresShown = !moving || frame.runShown;

    frame.machine = machinePositionOfSteps(steps, config);
    session_.ControllerPosition.set(positionOf(frame.machine));
    const TNCPosition offset = session_.CurrentOffset.get();
    const std::array<double, 6> origin = {offset.x, offset.y, offset.z,
                                          offset.a, offset.b, offset.c};
    const THomeStatus homed = session_.HomeStatus.get();
    const bool machineShown = session_.MachineCoordinates;
    std::array<double, 6> program{};
    for (size_t i = 0; i < 6; ++i) {
        // Single precision, as the machine position: the figure read and the
        // figure shown are the same number.
        float inProgram = frame.machine[i] - static_cast<float>(origin[i]);
        if (i == 2)
            inProgram -= static_cast<float>(reading.toolLengthOffset);
        program[i] = std::round(static_cast<double>(inProgram) * 1000.0) / 1000.0;
        frame.figures[i] = formatFixed(machineShown ? frame.machine[i] : inProgram, 3);
        frame.colours[i] = info.MStatus == CS::csLimit ? ReadoutColour::Limit
                           : homed.axes[i]             ? ReadoutColour::Homed
                                                       : ReadoutColour::NotHomed;
    }
    session_.ProgramPosition.set(program);

    const auto status = static_cast<size_t>(info.MStatus);
    if (reading.connected && status < std::size(StatusText))
        frame.statusTextIndex = status;

    // A program the board runs from its card is noticed by its state.
    if (info.MStatus == CS::csExecuteSD && !session_.RunningSD) {
        session_.RunningSD = true;
        frame.cardRun = CardRunChange::Started;
    } else if (info.MStatus == CS::csIdle && session_.RunningSD) {
        session_.RunningSD = false;
        frame.cardRun = CardRunChange::Ended;
    }
    return frame;
}

} // namespace sparvel
