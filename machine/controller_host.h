#pragma once
// What the controller object needs of the main window and the interpreter: the
// override controls, the homed flags, the origin display, the editor's line
// markers, an event pump for long waits and the current spindle speed. The main
// window implements it; tests use a double.
//
// The override functions are called from the main thread, the polling thread
// and the run thread, so an implementation keeps those values in atomics.

#include "toolpath/command_record.h"

#include <cstdint>

namespace sparvel {

class ControllerHost {
public:
    virtual ~ControllerHost() = default;

    // Feed override slider: its value, and whether it changed since the last
    // take. take...Changed clears the flag and says whether it was raised, in
    // one step, so a change made meanwhile is never lost.
    virtual int32_t OverrideValue() = 0;
    virtual bool takeOverrideChanged() = 0;
    // Spindle override slider, the same way.
    virtual int32_t SoverrideValue() = 0;
    virtual bool takeSOverrideChanged() = 0;
    virtual void raiseSOverrideChanged() = 0;

    // Marks axis 0..5 as homed since the board was connected.
    virtual void setHomed(int axis) = 0;

    // Lets the main thread handle its pending window messages during a long
    // wait (the homing wait), so that Stop can be pressed.
    virtual void processMessages() = 0;

    // Clears the markers that show the current line in the editor.
    virtual void clearLineMarkers() = 0;

    // The origin in force as the board reached it: CurrentOffset and
    // CurrentCoSys, then the origin display is refreshed.
    virtual void setCurrentOrigin(const TNCPosition& origin, int32_t coSys) = 0;

    // The interpreter's current spindle speed.
    virtual double currentSpindleSpeed() = 0;
};

} // namespace sparvel
