#pragma once
// The work offsets: G92 and the nine work coordinate systems. The interpreter
// owns them, in its numbered parameters (and its parameter file
// "rs274ngc.var"); the coordinate-systems page and the status bar only look at
// them, and what the operator types into the page goes back as parameters.

#include "config_types.h"

#include <array>
#include <vector>

namespace sparvel {

// The interpreter's side of the offsets.
class InterpreterParameters {
public:
    virtual ~InterpreterParameters() = default;
    virtual double GetRS274Parameter(int index) = 0;
    virtual void SetRS274Parameter(int index, double value) = 0;
    virtual int GetOriginIndex() = 0;
    // False when the file could not be written.
    virtual bool SaveParameterFile() = 0;
};

struct ParameterValue {
    int index;
    double value;
    bool operator==(const ParameterValue&) const = default;
};

// The parameter that holds the G92 offset of `axis` (0 = X .. 5 = C).
int g92Parameter(int axis);
// The parameter that holds the origin of `axis` in system `system` (1 = G54
// .. 9 = G59.3).
int workOffsetParameter(int system, int axis);

struct WorkOffsets {
    std::array<double, kAxisCount> G92Offset{};
    // G54 .. G59.3.
    std::array<std::array<double, kAxisCount>, kCoordinateSystems> CSOffsetValues{};
    bool operator==(const WorkOffsets&) const = default;
};

WorkOffsets readWorkOffsets(InterpreterParameters& interpreter);

// The offsets the operator changed, into the interpreter, which then saves
// its parameter file; every other offset keeps its value to the last digit.
// Throws FileWriteError when the file cannot be written, with the changed
// offsets put back: the interpreter never runs on offsets its file lacks.
// With none changed, a file that cannot be written is no failure.
void storeOffsets(InterpreterParameters& interpreter, const std::vector<ParameterValue>& changed);

} // namespace sparvel
