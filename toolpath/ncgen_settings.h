#pragma once
// What the command generator reads of the configuration and of the machine
// state, declared here so that the generator depends on neither the
// configuration store nor the machine runtime: the program binds these to its
// configuration object and program-wide state, tests fill them by hand.

#include "interpreter/interpreter_mode.h"
#include "toolpath/command_record.h"

#include <array>
#include <cstdint>

namespace sparvel {

inline constexpr int kNCAxes = 6; // X, Y, Z, A, B, C

// One axis as the generator uses it; units are mm or degrees.
struct TNCGenAxis {
    double resolution = 0;  // steps per unit
    double MaxVelocity = 0; // units per minute
    double MinLim = 0;      // travel limits
    double MaxLim = 0;
    double Backlash = 0;      // units
    double HomePosition = 0;  // position given at the home switch
    double HomeOffset = 0;    // position after moving off the switch
    double HomeVelocity1 = 0; // homing velocity, % of MaxVelocity; 0 means no move off the switch
};

struct NCGenSettings {
    std::array<TNCGenAxis, kNCAxes> Axis{};
    bool EnableBacklash = false;
    double Contouring = 25;       // corner angle in degrees from which a corner stops
    bool EnableArcVelOpt = false; // slow down on small arcs
    double MaxArcRadius = 5;      // mm: arcs below this radius are slowed down
    double MinArcVel = 300;       // mm/min: never slower than this
    // Rotary axes: the linear axis each is parallel to (0 X, 1 Y, 2 Z), its
    // rotation centre, its sense and whether it is left out of the path analysis.
    int32_t AAxisAlong = 0, BAxisAlong = 1, CAxisAlong = 2;
    double AAxisOriginX = 0, AAxisOriginY = 0, AAxisOriginZ = 0;
    double BAxisOriginX = 0, BAxisOriginY = 0, BAxisOriginZ = 0;
    double CAxisOriginX = 0, CAxisOriginY = 0, CAxisOriginZ = 0;
    int32_t AAxisRotation = 1, BAxisRotation = 1, CAxisRotation = 1;
    bool DisableRotationA = false, DisableRotationB = false, DisableRotationC = false;
};

// The machine state the generator reads and the few flags it raises. One
// generation runs on one thread; the implementation decides how each value is
// shared with the others.
class NCGenHost {
public:
    virtual ~NCGenHost() = default;
    // The configuration in force; read once at the start of every generation.
    virtual NCGenSettings settings() = 0;
    virtual TInterpreterMode interpreterMode() = 0; // _interpreter_mode
    virtual bool saveToSDFile() = 0;                // SaveToSDFile
    virtual TIPosition boardPosition() = 0;         // CInfo.Position, steps
    virtual uint8_t boardDirections() = 0;          // CInfo.Directions, bit 0 = X .. bit 5 = C
    virtual TNCPosition controllerPosition() = 0;   // machine position shown, mm and degrees
    virtual double toolOffsetValue() = 0;           // ToolOffsetValue, mm
    virtual void countCommand() = 0;                // TotalCmdCount += 1
    // Records counted in a batch, where pieces of an arc were only counted.
    virtual void countCommands(int64_t count) {
        for (int64_t k = 0; k < count; ++k)
            countCommand();
    }
    virtual void setTHCTurnOff() = 0;               // THCTurnOff := true
};

// Where records go while a program is compiled into an SD program file.
class SDCommandSink {
public:
    virtual ~SDCommandSink() = default;
    virtual void SaveCommandToFile(const TSparvelCommand& record) = 0;
};

// Sees every record the generator finishes, whatever its route (queue, count
// or SD program file): for tools that show what a program turns into.
class CommandRecordObserver {
public:
    virtual ~CommandRecordObserver() = default;
    virtual void commandProduced(const TSparvelCommand& record) = 0;
};

} // namespace sparvel
