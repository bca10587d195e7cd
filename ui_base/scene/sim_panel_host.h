#pragma once
// What the simulation panel needs of the main window. Besides the replay's
// display (caret, tool, origin disk, path colours) it is told when a
// simulation begins and ends, since the window owns what changes with it:
// SimON, the editor's edit guard and running-line mark, the Simulate action's
// picture, the message bar and the camera's following of the tool.

#include "toolpath/model/simulation_replay.h"

#include <QString>

namespace sparvel {

class TGCodeLines;

class SimPanelHost : public SimulationDisplay {
public:
    // The compiled toolpath (LineCont); nullptr when there is none.
    virtual TGCodeLines* model() = 0;
    // The replay is set up: SimON := true; the editor read-only, the first page
    // of the left page control, the running-line mark shown; `message` on the
    // message bar in the button-face colour; the Simulate action's "stop"
    // picture; the camera follows the tool.
    virtual void simulationStarted(const QString& message) = 0;
    // The replay is over and the moves have their colours again: SimON :=
    // false; the editor writable with its selection cleared; the message bar
    // cleared; the Simulate action's "start" picture; the camera stops
    // following; tool, part and origin disk back where the machine stands.
    virtual void simulationEnded() = 0;
    // The editor's caret row, 0-based ("Simulate to here").
    virtual int32_t editorCursorRow() = 0;
    // The configuration's OverrideWheel: the wheel leaves the speed alone.
    virtual bool OverrideWheel() = 0;
};

} // namespace sparvel
