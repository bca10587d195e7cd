/*
 * Turns canonical and toolpath calls into text lines of the form "<line> NAME(args)".
 * formatCanonCall builds each line. RecordingCanonTrace and RecordingToolpathSink both route
 * through it; the sink goes by way of its private record helper. Each override here calls record
 * with its line number, a fixed name and its arguments wrapped as CanonArg values. The CanonArg
 * kind tells reals, integers and text apart, so one formatter serves every signature.
 */
#include "interpreter/canon_trace.h"

#include "platform/numbers.h"

namespace sparvel::interp {

std::string formatCanonCall(int32_t line, std::string_view name, std::span<const CanonArg> args) {
    std::string out = std::to_string(line);
    out += ' ';
    out += name;
    out += '(';
    bool first = true;
    for (const CanonArg& a : args) {
        // The separator goes before every argument but the first, so no trailing comma is left.
        if (!first)
            out += ", ";
        first = false;
        switch (a.kind) {
        case CanonArg::Kind::Real:
            // Reals are printed with four decimals, so values that differ only past the fourth
            // decimal print the same.
            appendFixed(out, a.real, 4);
            break;
        case CanonArg::Kind::Integer:
            appendInteger(out, a.integer);
            break;
        case CanonArg::Kind::Text:
            // Text is copied as it stands, with no quoting or escaping.
            out += a.text;
            break;
        }
    }
    out += ')';
    return out;
}

namespace {
using A = CanonArg;
}

void RecordingToolpathSink::AddStraightTraverse(double x, double y, double z, double a, double b,
                                                double c, int32_t linenum, uint8_t axisFlags) {
    // The recorded name is this literal, not the method's name, and axisFlags is printed as an
    // integer after the six coordinates. Traces compared line by line depend on this exact text.
    record(linenum, "AddStraigthTraverse",
           {A::r(x), A::r(y), A::r(z), A::r(a), A::r(b), A::r(c), A::i(axisFlags)});
}
void RecordingToolpathSink::AddStraightFeed(double x, double y, double z, double a, double b,
                                            double c, int32_t linenum) {
    record(linenum, "AddStraigthFeed", {A::r(x), A::r(y), A::r(z), A::r(a), A::r(b), A::r(c)});
}
void RecordingToolpathSink::AddArc(double e1, double e2, double c1, double c2, int32_t turn,
                                   double e3, double aae, double bbe, double cce, int32_t plane,
                                   int32_t linenum) {
    record(linenum, "AddArc",
           {A::r(e1), A::r(e2), A::r(c1), A::r(c2), A::i(turn), A::r(e3), A::r(aae), A::r(bbe),
            A::r(cce), A::i(plane)});
}
void RecordingToolpathSink::AddProbe(double x, double y, double z, double a, int32_t lr) {
    // The line number comes from lr, and only the four coordinates go into the text.
    record(lr, "AddProbe", {A::r(x), A::r(y), A::r(z), A::r(a)});
}
void RecordingToolpathSink::AddHome(uint8_t axis, uint8_t directions, int32_t speed, int32_t ratio,
                                    int32_t lr) {
    // All four fields are printed as integers, with the uint8_t values widened to int64_t.
    record(lr, "AddHome", {A::i(axis), A::i(directions), A::i(speed), A::i(ratio)});
}
void RecordingToolpathSink::AddPauseCM(int32_t lr) {
    record(lr, "AddPauseCM", {});
}
void RecordingToolpathSink::DWELL(double dw, int32_t lr) {
    record(lr, "DWELL", {A::r(dw)});
}
void RecordingToolpathSink::SetSpindleSpeed(double speed, int32_t lr) {
    record(lr, "SetSpindleSpeed", {A::r(speed)});
}
void RecordingToolpathSink::StartSpindleClockwise(int32_t lr) {
    record(lr, "StartSpindleClockwise", {});
}
void RecordingToolpathSink::StartSpindleCounterClockwise(int32_t lr) {
    record(lr, "StartSpindleCounterClockwise", {});
}
void RecordingToolpathSink::StopSpindleTurning(int32_t lr) {
    record(lr, "StopSpindleTurning", {});
}
void RecordingToolpathSink::AddMistOnCM(int32_t lr) {
    record(lr, "AddMistOnCM", {});
}
void RecordingToolpathSink::AddMISTOffCM(int32_t lr) {
    record(lr, "AddMISTOffCM", {});
}
void RecordingToolpathSink::AddFloodOnCM(int32_t lr) {
    record(lr, "AddFloodOnCM", {});
}
void RecordingToolpathSink::AddFloodOffCM(int32_t lr) {
    record(lr, "AddFloodOffCM", {});
}
void RecordingToolpathSink::AddAuxOnCM(int32_t bit, int32_t lr) {
    record(lr, "AddAuxOnCM", {A::i(bit)});
}
void RecordingToolpathSink::AddAuxOffCM(int32_t bit, int32_t lr) {
    record(lr, "AddAuxOffCM", {A::i(bit)});
}
void RecordingToolpathSink::Selecttool(int32_t tool, int32_t lr) {
    record(lr, "Selecttool", {A::i(tool)});
}
void RecordingToolpathSink::ToolChange(int32_t tool, int32_t lr) {
    record(lr, "ToolChange", {A::i(tool)});
}
void RecordingToolpathSink::SetOriginOffset(double x, double y, double z, double a, double b,
                                            double c, int32_t cosys, int32_t lr) {
    record(lr, "SetOriginOffset",
           {A::r(x), A::r(y), A::r(z), A::r(a), A::r(b), A::r(c), A::i(cosys)});
}
void RecordingToolpathSink::SetFeedRate(double feedrate, int32_t lr) {
    record(lr, "SetFeedRate", {A::r(feedrate)});
}
void RecordingToolpathSink::UseLengthUnits(int32_t units) {
    // UseLengthUnits receives no line number, so -1 is recorded in its place.
    record(-1, "UseLenghtUnits", {A::i(units)});
}
void RecordingToolpathSink::UseToolLengthOffset(double tlov, int32_t lr) {
    record(lr, "UseToolLenghtOffset", {A::r(tlov)});
}
void RecordingToolpathSink::AddWaitInputCMD(uint8_t input, uint8_t mask, int32_t lr) {
    record(lr, "AddWaitInputCMD", {A::i(input), A::i(mask)});
}
void RecordingToolpathSink::AddInternalCMD(int32_t cmd, int32_t lr) {
    record(lr, "AddInternalCMD", {A::i(cmd)});
}

} // namespace sparvel::interp
