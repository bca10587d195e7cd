#pragma once
// The ports through which the canonical call layer reaches the rest of the
// system. Each is an interface so that a test, a tool or the program plugs in
// its own: the toolpath model, the command generator's torch-height entry, the
// machine facts (configuration and board status), a trace of the calls, and the
// two call-backs into the interpreter core.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "interpreter/canon_types.h"
#include "interpreter/toolpath_calls.h"

namespace sparvel::interp {

// What the toolpath model (TGCodeLines) receives; names are its operations.
class ToolpathSink {
public:
    virtual ~ToolpathSink() = default;
#define SPARVEL_TOOLPATH_CALL_PURE(name, parameters) virtual void name parameters = 0;
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_PURE)
#undef SPARVEL_TOOLPATH_CALL_PURE
    // Whether a move or arc passed on since the last call was refused because
    // the machine cannot be told its target (no step count holds it); clears
    // the note. A sink that refuses nothing keeps the default.
    virtual bool takeMoveRefused() {
        return false;
    }
    // Whether the path built so far holds more memory than a preview may
    // take: a program that repeats itself without end would otherwise fill
    // the machine's memory. A sink that holds nothing keeps the default.
    virtual bool overMemoryBudget() {
        return false;
    }
    // Whether the operator stopped the compile under way.
    virtual bool compileCancelled() {
        return false;
    }
};

// A sink that drops everything: the default downstream and the benchmark's.
class NullToolpathSink : public ToolpathSink {
public:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define SPARVEL_TOOLPATH_CALL_DROP(name, parameters)                                               \
    void name parameters override {}
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_DROP)
#undef SPARVEL_TOOLPATH_CALL_DROP
#pragma GCC diagnostic pop
};

// Torch height control goes straight to the command generator.
class TorchHeightSink {
public:
    virtual ~TorchHeightSink() = default;
    virtual void AddEnableTHC(bool enable, int32_t line) = 0;
};

// The board's reported probe result, already in axis units (steps over the
// axis resolution), machine coordinates.
struct ProbeReport {
    std::array<double, 6> position{};
    std::array<double, 3> probePosition{};
};

// What the tool-length measurement reads: the sensor height and the Z minimum
// limit from the configuration, the Z resolution, and the probe trip point of
// the board's status in steps.
struct ToolSensorReading {
    double sensorHeight = 0;
    double zMinLimit = 0;
    double zResolution = 1;
    double probeZSteps = 0;
};

// One axis as the reference search reads it from the configuration.
struct HomingAxis {
    double resolution = 400;   // steps per unit
    double MaxVelocity = 3000; // units per minute
    double HomeVelocity1 = 20; // % of MaxVelocity
    double HomePosition = 0;   // machine position at the home switch
    int32_t HomeSequence = 0;  // 0-based homing order
    bool ReverseHome = false;
};

// The axis settings of the reference search: the number of axes (2 to 6), the
// axes X .. C and the homing speed ratio. The defaults are a fresh install's.
struct HomingSettings {
    int32_t axisCount = 3;
    std::array<HomingAxis, 6> axes{};
    int32_t HmVelDiv = 10;
};

// Facts about the machine that the layer answers queries from. The defaults are
// a machine with an empty tool library, home at zero and no probe result.
class CanonMachine {
public:
    virtual ~CanonMachine() = default;
    virtual CANON_TOOL_TABLE toolBySlot(int32_t /*slot*/) const { return {}; }
    virtual std::array<double, 6> homePositions() const { return {}; }
    virtual HomingSettings homingSettings() const { return {}; }
    virtual std::optional<ProbeReport> probeReport() const { return std::nullopt; }
    // Hands the board's positions to the command generator before a resync.
    virtual void synchNCPosition() {}
    // Nothing while the board holds no valid probe result.
    virtual std::optional<ToolSensorReading> toolSensorReading() const { return std::nullopt; }
    // Stores a measured tool length (the configuration saves its tool file).
    virtual void setToolLength(int32_t /*id*/, double /*length*/) {}
    // The tool length offset (mm) in force on the machine: what the board has
    // carried out, which stays until a program, a line or the operator changes it.
    virtual double toolLengthOffset() const { return 0.0; }
};

// One argument of a traced canonical call.
struct CanonArg {
    enum class Kind : uint8_t { Real, Integer, Text };
    Kind kind = Kind::Real;
    double real = 0;
    int64_t integer = 0;
    std::string_view text;

    static CanonArg r(double v) { return {Kind::Real, v, 0, {}}; }
    static CanonArg i(int64_t v) { return {Kind::Integer, 0, v, {}}; }
    static CanonArg t(std::string_view v) { return {Kind::Text, 0, 0, v}; }
};

// Sees every canonical call the core makes, whatever the mode, with its source line.
class CanonTrace {
public:
    virtual ~CanonTrace() = default;
    virtual void call(int32_t line, std::string_view name, std::span<const CanonArg> args) = 0;
};

// The core's side of the two call-backs the layer makes, and its line number.
class CanonCore {
public:
    virtual ~CanonCore() = default;
    virtual int32_t rs274ngc_seq_number() const = 0;
    // The plane the core has selected: arcs are placed in it, whatever an
    // earlier interpretation left recorded in the layer.
    virtual int32_t activePlane() const = 0;
    virtual int32_t rs274ngc_load_tool_table() = 0;
    virtual int32_t rs274ngc_end_probe() = 0;
    // The tool length offset (mm) the core has in force: its Z is the tool's tip.
    virtual double toolLengthOffset() const = 0;
};

} // namespace sparvel::interp
