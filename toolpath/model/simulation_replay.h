#pragma once
// The replay of a previewed toolpath without the machine: object by object on
// demand (forward, back, up to an editor line) or animated in time steps at a
// chosen speed. The objects already passed are drawn in their colours and the
// others grey, and the tool moves along the path. Only the toolpath model is
// read and recoloured; where the tool, the origin and the caret go is told to
// a SimulationDisplay. Nothing here touches the interpreter or the machine.

#include "toolpath/command_record.h"
#include "toolpath/vector3f.h"

#include <cstdint>
#include <optional>

namespace sparvel {

class TGCodeLines;
class TNCGraphObject;

// What the replay moves on the screen.
class SimulationDisplay {
public:
    virtual ~SimulationDisplay() = default;
    // The editor shows 0-based row `row`: selection cleared, caret on the row,
    // scrolled to it only when it is not on screen.
    virtual void showRow(int32_t row) = 0;
    // Tool, tool point, work part and rotary-axis models for a machine
    // position: X, Y, Z in mm where the tool stands (not turned with the
    // part), A, B, C in degrees as programmed plus their offsets.
    virtual void placeTool(const TNCPosition& machine) = 0;
    // The origin disk: centred on `centre` and pitched about X by `pitchDeg`,
    // for the origin `offsets` now in force.
    virtual void placeOrigin(const TNCPosition& offsets, TVector3f centre, double pitchDeg) = 0;
    // Moves turned grey or back to their colours: the view draws them again.
    virtual void pathColoursChanged() = 0;
};

// Whether editor row y is on screen: from the top line (inclusive) for the
// lines the editor shows. showRow scrolls only when it is not.
inline bool RowVisible(int32_t y, int32_t topLine, int32_t linesOnScreen) {
    return y >= topLine && y < topLine + linesOnScreen;
}

// Speed curve of the speed slider (0..100) in m/min: 100 - 50 log10(101 - v)
// for v > 0, else 0. Fine steps at the slow end, coarse ones near the top.
double GetExpValue(int32_t v);

class SimulationReplay {
public:
    SimulationReplay(TGCodeLines& model, SimulationDisplay& display);

    bool active() const { return active_; }

    // Greys every move and puts the replay before the first object. False,
    // and nothing changes, when the model holds no object.
    bool StartSimulation();
    // The moves take their colours again; the replay is idle.
    void EndSimulation();

    // One object forward: drawn in colour, the tool at its end.
    void SimulateFWD();
    // One object back: drawn grey, the tool at its start.
    void SimulateBWD();
    // Replay without animation up to the first object on editor line `line`
    // (1-based, as the objects count their lines) or after it.
    void SimulateToLine(int32_t line);
    // Replay without animation of every object.
    void SimulateToEnd();

    enum class Step { Moved, Idle, End };
    // One animation step of `time` seconds at slider position
    // `speedPosition`. End when the last object was passed: the animation
    // stops there.
    Step ProgressSim(float time, int32_t speedPosition);

    // --- state, for the panel and tests ---
    int32_t CurrentBlock() const { return CurrentBlock_; }
    int32_t LastBlock() const { return LastBlock_; }
    double CurrentDistance() const { return CurrentDistance_; }
    TNCPosition CurrOrigin() const { return CurrOrigin_; }
    std::optional<int32_t> LastMoveObject() const { return LastMoveObject_; }
    bool atEnd() const;

private:
    int32_t count() const;
    void showLineOf(const TNCGraphObject& o);
    void MoveTool(const TNCGraphObject& o, bool fwd);
    void MoveOrigin(const TNCGraphObject& o, bool fwd);
    void InterpolateTool(const TNCPosition& drawn);
    // Object o passed forward (coloured, the tool at its end, the disk at the
    // new origin) or undone (grey, the tool at its start, the previous origin).
    void stepOver(const TNCGraphObject& o, bool fwd);
    void toEndOfLastMove();
    void replayTo(int32_t line);

    TGCodeLines& model_;
    SimulationDisplay& display_;
    bool active_ = false;
    int32_t CurrentBlock_ = 0;
    int32_t LastBlock_ = -1;
    double CurrentDistance_ = 0;
    TNCPosition CurrOrigin_;
    std::optional<int32_t> LastMoveObject_;
};

} // namespace sparvel
