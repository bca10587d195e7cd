#pragma once
// Printing canonical calls as "<source line> NAME(arg, arg, ...)": reals with
// four decimals, integers as they are. Used by ngc-trace and the tests' golden
// traces, and a recording trace and sink for tests.

#include <string>
#include <vector>

#include "interpreter/canon_ports.h"

namespace sparvel::interp {

std::string formatCanonCall(int32_t line, std::string_view name, std::span<const CanonArg> args);

// Keeps every traced call as its printed line.
class RecordingCanonTrace : public CanonTrace {
public:
    void call(int32_t line, std::string_view name, std::span<const CanonArg> args) override {
        lines.push_back(formatCanonCall(line, name, args));
    }
    std::vector<std::string> lines;
};

// A toolpath sink that keeps every call it receives, printed in the same form
// with the line number first (-1 for the one call that carries none).
class RecordingToolpathSink : public ToolpathSink {
public:
    std::vector<std::string> calls;

    void AddStraightTraverse(double x, double y, double z, double a, double b, double c,
                             int32_t linenum, uint8_t axisFlags) override;
    void AddStraightFeed(double x, double y, double z, double a, double b, double c,
                         int32_t linenum) override;
    void AddArc(double e1, double e2, double c1, double c2, int32_t turn, double e3, double aae,
                double bbe, double cce, int32_t plane, int32_t linenum) override;
    void AddProbe(double x, double y, double z, double a, int32_t lr) override;
    void AddHome(uint8_t axis, uint8_t directions, int32_t speed, int32_t ratio,
                 int32_t lr) override;
    void AddPauseCM(int32_t lr) override;
    void DWELL(double dw, int32_t lr) override;
    void SetSpindleSpeed(double speed, int32_t lr) override;
    void StartSpindleClockwise(int32_t lr) override;
    void StartSpindleCounterClockwise(int32_t lr) override;
    void StopSpindleTurning(int32_t lr) override;
    void AddMistOnCM(int32_t lr) override;
    void AddMISTOffCM(int32_t lr) override;
    void AddFloodOnCM(int32_t lr) override;
    void AddFloodOffCM(int32_t lr) override;
    void AddAuxOnCM(int32_t bit, int32_t lr) override;
    void AddAuxOffCM(int32_t bit, int32_t lr) override;
    void Selecttool(int32_t tool, int32_t lr) override;
    void ToolChange(int32_t tool, int32_t lr) override;
    void SetOriginOffset(double x, double y, double z, double a, double b, double c, int32_t cosys,
                         int32_t lr) override;
    void SetFeedRate(double feedrate, int32_t lr) override;
    void UseLengthUnits(int32_t units) override;
    void UseToolLengthOffset(double tlov, int32_t lr) override;
    void AddWaitInputCMD(uint8_t input, uint8_t mask, int32_t lr) override;
    void AddInternalCMD(int32_t cmd, int32_t lr) override;

private:
    void record(int32_t line, std::string_view name, std::initializer_list<CanonArg> args) {
        calls.push_back(formatCanonCall(line, name, {args.begin(), args.size()}));
    }
};

} // namespace sparvel::interp
