/*
 * Builds the G10 L2 lines that the origin actions run, from OriginInputs, and converts a machine
 * position into the interpreter's program coordinates.
 */
#include "ui/operator_acts/origin_lines.h"

#include "platform/numbers.h"

namespace sparvel {

std::string originValueText(double value) {
    return formatFixed(value, 5);
}

// Example: Z machine -50 mm, tool offset 20 mm, under G20, value 1, no G92: (-50-20)/25.4 =
// -2.75591, minus 1 gives -3.75591.
double originFor(const OriginInputs& in, int axis, double value) {
    // An axis outside 0..5 yields 0; the line builders check the range themselves.
    if (axis < 0 || axis > 5)
        return 0;
    const auto i = static_cast<size_t>(axis);
    double machine = in.machineMm[i];
    if (axis == 2)
        machine -= in.toolOffsetMm;
    // Only the linear axes change with the units: A, B and C stay in degrees.
    if (in.inches && axis < 3)
        machine /= 25.4;
    return machine - value - in.g92[i];
}

namespace {

std::string head(const OriginInputs& in) {
    return "G10L2P" + std::to_string(in.originIndex);
}

std::string word(const OriginInputs& in, int axis, double value) {
    return kAxisLetters[axis] + originValueText(originFor(in, axis, value));
}

} // namespace

std::string zeroAxisLine(const OriginInputs& in, int axis) {
    if (axis < 0 || axis > 5)
        return {};
    return head(in) + word(in, axis, 0.0);
}

std::string zeroAllLine(const OriginInputs& in) {
    // An empty array means a value of 0 on all six axes, so zero all is a set position to zeros.
    return setPositionLine(in, {});
}

std::string setPositionLine(const OriginInputs& in, const std::array<double, 6>& values) {
    // With originIndex 1, a line starts "G10L2P1", then one letter and value per axis.
    std::string line = head(in);
    for (int axis = 0; axis < 6; ++axis)
        line += word(in, axis, values[static_cast<size_t>(axis)]);
    return line;
}

InterpreterPosition interpreterPosition(const std::array<double, 6>& machineMm,
                                        const std::array<double, 6>& originMm, double toolOffsetMm,
                                        bool inches) {
    InterpreterPosition p;
    for (size_t i = 0; i < 6; ++i)
        p.axes[i] = machineMm[i] - originMm[i];
    // The tool offset comes off Z in millimetres before X, Y and Z are divided by 25.4; A, B and C
    // stay in degrees.
    p.axes[2] -= toolOffsetMm;
    if (inches) {
        for (size_t i = 0; i < 3; ++i)
            p.axes[i] /= 25.4;
        p.units = 1;
    }
    return p;
}

std::string positionLine(const std::array<double, 6>& machineMm,
                         const std::array<double, 6>& originMm, double toolOffsetMm) {
    // Always millimetres, and only X, Y, Z and A are written.
    const InterpreterPosition p = interpreterPosition(machineMm, originMm, toolOffsetMm, false);
    return "G1X" + formatFixed(p.axes[0], 4) + "Y" + formatFixed(p.axes[1], 4) + "Z" +
           formatFixed(p.axes[2], 4) + "A" + formatFixed(p.axes[3], 4);
}

} // namespace sparvel
