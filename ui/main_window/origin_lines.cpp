/*
 * Builds G10 L2 lines that set a work offset so that the current machine position reads the given
 * values. originFor derives each axis's offset, and the line functions join the offsets behind the
 * origin number.
 */
#include "ui/main_window/origin_lines.h"

#include "platform/numbers.h"

namespace sparvel {

std::string originValueText(double value) {
    return formatFixed(value, 5);
}

double originFor(const OriginInputs& in, int axis, double value) {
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
    // An empty brace list gives six zeros, so every axis is set to read zero.
    return setPositionLine(in, {});
}

std::string setPositionLine(const OriginInputs& in, const std::array<double, 6>& values) {
    std::string line = head(in);
    for (int axis = 0; axis < 6; ++axis)
        line += word(in, axis, values[static_cast<size_t>(axis)]);
    return line;
}

} // namespace sparvel
