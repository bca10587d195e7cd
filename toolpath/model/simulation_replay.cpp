#include "toolpath/model/simulation_replay.h"

#include "toolpath/model/gcode_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sparvel {

double GetExpValue(int32_t v) {
    if (v <= 0)
        return 0;
    // The slider ends at 100; past it the curve would run off to infinity.
    return 100.0 - 50.0 * std::log10(101.0 - std::min(v, 100));
}

SimulationReplay::SimulationReplay(TGCodeLines& model, SimulationDisplay& display)
    : model_(model), display_(display) {}

int32_t SimulationReplay::count() const {
    return model_.BlockCount();
}

bool SimulationReplay::atEnd() const {
    return CurrentBlock_ >= count();
}

void SimulationReplay::showLineOf(const TNCGraphObject& o) {
    // Objects count their lines from 1, the editor its rows from 0.
    display_.showRow(std::max(o.NCLine(), 1) - 1);
}

bool SimulationReplay::StartSimulation() {
    if (count() == 0)
        return false;
    active_ = true;
    CurrentDistance_ = 0;
    LastMoveObject_.reset();
    model_.StartSimulate();
    display_.pathColoursChanged();
    const TNCGraphObject first = model_.Blocks(0);
    CurrOrigin_ = first.Offset();
    showLineOf(first);
    CurrentBlock_ = 0;
    LastBlock_ = -1;
    return true;
}

void SimulationReplay::EndSimulation() {
    if (!active_)
        return;
    active_ = false;
    model_.StopSimulate();
    display_.pathColoursChanged();
}

void SimulationReplay::MoveTool(const TNCGraphObject& o, bool fwd) {
    CurrOrigin_ = o.Offset();
    display_.placeTool(fwd ? o.GetToPosition() : o.GetFromPosition());
}

void SimulationReplay::MoveOrigin(const TNCGraphObject& o, bool fwd) {
    const TNCPosition p = fwd ? o.Offset() : o.PrevOffset();
    CurrOrigin_ = p;
    // The disk lies on the work: turned about X with the A offset.
    const double theta = -p.a * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    const TVector3f q{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    display_.placeOrigin(p, {q.x, c * q.y + s * q.z, c * q.z - s * q.y}, p.a);
}

void SimulationReplay::InterpolateTool(const TNCPosition& drawn) {
    // The path is drawn on the turned part; the tool stands where the drawn
    // point comes to when the part is turned back.
    const TVector3f at = unwrapPoint(
        model_.store().drawSettings().wrap,
        {static_cast<float>(drawn.x), static_cast<float>(drawn.y), static_cast<float>(drawn.z)},
        drawn.a, drawn.b, drawn.c);
    display_.placeTool({at.x, at.y, at.z, drawn.a, drawn.b, drawn.c});
}

void SimulationReplay::toEndOfLastMove() {
    // The model may have been cleared under the replay: never reach past it.
    if (LastMoveObject_ && *LastMoveObject_ < count())
        MoveTool(model_.Blocks(*LastMoveObject_), true);
}

void SimulationReplay::SimulateFWD() {
    if (!active_)
        return;
    CurrentDistance_ = 0;
    // The next animation step colours the object it enters, whatever it was.
    LastBlock_ = -1;
    if (CurrentBlock_ >= count())
        return;
    const TNCGraphObject o = model_.Blocks(CurrentBlock_);
    CurrOrigin_ = o.Offset();
    stepOver(o, true);
    ++CurrentBlock_;
    if (CurrentBlock_ < count())
        showLineOf(model_.Blocks(CurrentBlock_));
}

void SimulationReplay::SimulateBWD() {
    if (!active_)
        return;
    // An animation that stopped inside an object has coloured it; stepping
    // back before it must not leave it drawn as done.
    if (LastBlock_ == CurrentBlock_ && CurrentBlock_ < count()) {
        model_.Blocks(CurrentBlock_).Draw(true);
        display_.pathColoursChanged();
    }
    CurrentDistance_ = 0;
    LastBlock_ = -1;
    CurrentBlock_ = std::min(CurrentBlock_, count()) - 1;
    if (CurrentBlock_ < 0) {
        CurrentBlock_ = 0;
        return;
    }
    const TNCGraphObject o = model_.Blocks(CurrentBlock_);
    stepOver(o, false);
    showLineOf(o);
}

void SimulationReplay::stepOver(const TNCGraphObject& o, bool fwd) {
    o.Draw(!fwd);
    display_.pathColoursChanged();
    if (o.OType() == TObjectType::otMove)
        MoveTool(o, fwd);
    else if (o.OType() == TObjectType::otOrigin)
        MoveOrigin(o, fwd);
}

void SimulationReplay::replayTo(int32_t line) {
    if (!active_ || count() == 0)
        return;
    CurrentDistance_ = 0;
    LastBlock_ = -1;
    LastMoveObject_.reset();
    model_.StopSimulate();
    model_.StartSimulate();
    std::optional<int32_t> lastOrigin;
    int32_t last = 0;
    for (int32_t i = 0; i < count(); ++i) {
        const TNCGraphObject o = model_.Blocks(i);
        o.Draw(false);
        CurrentBlock_ = i + 1;
        last = i;
        if (o.OType() == TObjectType::otMove)
            LastMoveObject_ = i;
        else if (o.OType() == TObjectType::otOrigin)
            lastOrigin = i;
        if (o.NCLine() >= line)
            break;
    }
    display_.pathColoursChanged();
    if (LastMoveObject_) {
        toEndOfLastMove();
    } else {
        // No move passed yet: the tool waits at the start of the next one.
        for (int32_t i = CurrentBlock_; i < count(); ++i)
            if (const TNCGraphObject o = model_.Blocks(i); o.OType() == TObjectType::otMove) {
                MoveTool(o, false);
                break;
            }
    }
    // The disk shows the origin in force where the replay stands, also when
    // an earlier step had moved it past a later origin change.
    if (lastOrigin) {
        MoveOrigin(model_.Blocks(*lastOrigin), true);
    } else {
        for (int32_t i = CurrentBlock_; i < count(); ++i)
            if (const TNCGraphObject o = model_.Blocks(i); o.OType() == TObjectType::otOrigin) {
                MoveOrigin(o, false);
                break;
            }
    }
    const int32_t lastLine = model_.Blocks(last).NCLine();
    // Past the line reached the caret moves on to the row after it.
    display_.showRow(line < lastLine ? std::max(lastLine, 1) - 1 : std::max(lastLine, 0));
}

void SimulationReplay::SimulateToLine(int32_t line) {
    replayTo(line);
}

void SimulationReplay::SimulateToEnd() {
    replayTo(std::numeric_limits<int32_t>::max());
}

SimulationReplay::Step SimulationReplay::ProgressSim(float time, int32_t speedPosition) {
    if (!active_)
        return Step::Idle;
    // The slider gives m/min; the step travels that for `time` seconds.
    double distance = GetExpValue(speedPosition) * 1000.0 / 60.0 * time + CurrentDistance_;
    if (distance == 0)
        return Step::Idle;
    bool coloured = false;
    std::optional<int32_t> visited;
    while (CurrentBlock_ < count()) {
        const TNCGraphObject o = model_.Blocks(CurrentBlock_);
        visited = CurrentBlock_;
        CurrOrigin_ = o.Offset();
        if (CurrentBlock_ != LastBlock_) {
            o.Draw(false);
            coloured = true;
        }
        if (o.OType() == TObjectType::otMove) {
            LastMoveObject_ = CurrentBlock_;
            TNCPosition pos;
            if (o.GetLerpPosition(distance, pos)) {
                InterpolateTool(pos);
                break; // distance is now the distance inside o
            }
        } else if (o.OType() == TObjectType::otOrigin) {
            MoveOrigin(o, true);
        }
        ++CurrentBlock_;
    }
    if (coloured)
        display_.pathColoursChanged();
    if (CurrentBlock_ != LastBlock_ && visited) {
        const TNCGraphObject o = model_.Blocks(*visited);
        CurrOrigin_ = o.Offset();
        showLineOf(o);
    }
    LastBlock_ = CurrentBlock_;
    CurrentDistance_ = distance;
    if (CurrentBlock_ >= count()) {
        toEndOfLastMove();
        return Step::End;
    }
    return Step::Moved;
}

} // namespace sparvel
