#include "offsets.h"

#include "platform/text_file.h"

#include <string>

namespace sparvel {

namespace {
constexpr int kG92Base = 5211;
constexpr int kSystemBase = 5221;
constexpr int kSystemStride = 20;
} // namespace

int g92Parameter(int axis) {
    return kG92Base + axis;
}

int workOffsetParameter(int system, int axis) {
    return kSystemBase + kSystemStride * (system - 1) + axis;
}

WorkOffsets readWorkOffsets(InterpreterParameters& interpreter) {
    WorkOffsets o;
    for (int a = 0; a < kAxisCount; ++a) {
        o.G92Offset[a] = interpreter.GetRS274Parameter(g92Parameter(a));
        for (int n = 0; n < kCoordinateSystems; ++n)
            o.CSOffsetValues[n][a] = interpreter.GetRS274Parameter(workOffsetParameter(n + 1, a));
    }
    return o;
}

void storeOffsets(InterpreterParameters& interpreter, const std::vector<ParameterValue>& changed) {
    std::vector<ParameterValue> before;
    for (const ParameterValue& p : changed) {
        before.push_back({p.index, interpreter.GetRS274Parameter(p.index)});
        interpreter.SetRS274Parameter(p.index, p.value);
    }
    if (!interpreter.SaveParameterFile()) {
        // With nothing changed nothing is lost: a parameter file the start
        // could not read, which is never written over, does not stop the
        // rest of a Save.
        if (changed.empty())
            return;
        for (const ParameterValue& p : before)
            interpreter.SetRS274Parameter(p.index, p.value);
        throw FileWriteError(std::string(varFileName));
    }
}

} // namespace sparvel
