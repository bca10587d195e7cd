#pragma once
// The lines that move the work origin from the operator panel: every change
// of origin is a G10 L2 line the interpreter runs, never a direct write. The
// value for an axis makes the program position read as the value asked for:
// origin = machine position (less the tool length offset on Z) in program
// units - value - G92 offset. Zero is the same with a value of 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sparvel {

struct OriginInputs {
    std::array<double, 6> machineMm{};   // ControllerPosition
    double toolOffsetMm = 0;             // ToolOffsetValue, on Z
    std::array<double, 6> g92{};         // G92 offsets in program units
    bool inches = false;                 // the interpreter runs in G20
    int originIndex = 1;                 // GetOriginIndex: 1 = G54 .. 9 = G59.3
};

// An axis value in the line: fixed, 5 decimals.
std::string originValueText(double value);

// The origin of `axis` (0..5) that makes the program position read `value`.
double originFor(const OriginInputs& in, int axis, double value);

// "G10L2P<n><letter><value>" for one axis zeroed.
std::string zeroAxisLine(const OriginInputs& in, int axis);
// The same for all six axes, whatever the number of configured axes.
std::string zeroAllLine(const OriginInputs& in);
// Set position: the six values entered by the operator.
std::string setPositionLine(const OriginInputs& in, const std::array<double, 6>& values);

// Where the machine stands for the interpreter: program coordinates (the
// origin off every axis, the tool length offset off Z), X, Y and Z in inches
// under G20; with the interpreter's units code, 1 inches, 2 millimetres.
struct InterpreterPosition {
    std::array<double, 6> axes{};
    int32_t units = 2;
};
InterpreterPosition interpreterPosition(const std::array<double, 6>& machineMm,
                                        const std::array<double, 6>& originMm, double toolOffsetMm,
                                        bool inches);

// The line F5 appends to the program: "G1X..Y..Z..A.." in program millimetres
// (the tool length offset off Z), four decimals.
std::string positionLine(const std::array<double, 6>& machineMm,
                         const std::array<double, 6>& originMm, double toolOffsetMm);

inline constexpr char kAxisLetters[] = "XYZABC";

} // namespace sparvel
