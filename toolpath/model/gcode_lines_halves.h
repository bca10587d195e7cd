#pragma once
// The model's canonical actions split into their two halves, the command
// generator's and the drawn toolpath's, for a caller that runs each half on a
// thread of its own (ToolpathPipeline): all such a caller may reach of the
// model beyond its public side. The generator's half of a call with no
// drawing to it is the public call itself (AddProbe, ToolChange, ...).
//
// Every half touches only its own side of the model's state, but for what a
// move hands on from the generator to the drawing (MoveOutcome); the halves
// of one action must run in that order, the generator's first.

#include "toolpath/model/gcode_lines.h"

namespace sparvel {

class TGCodeLines::Halves {
public:
    explicit Halves(TGCodeLines& model) : m_(model) {}

    // What a move hands on from the generator's half to the drawing's.
    using MoveOutcome = TGCodeLines::MoveOutcome;
    static constexpr uint8_t kNewPath = TGCodeLines::kNewPath;
    // Where the drawing stands, as a stage ahead of both halves follows it
    // from the calls alone.
    using DrawingPlace = TGCodeLines::DrawingPlace;
    static constexpr uint32_t kBudgetCheckLines = TGCodeLines::kBudgetCheckLines;

    // --- the generator's half ---
    bool generateStraightFeed(const TNCPosition& target, int32_t linenum) {
        return m_.generateStraightFeed(target, linenum);
    }
    void generateStraightTraverse(const TNCPosition& target, int32_t linenum, uint8_t axisFlags) {
        m_.generateStraightTraverse(target, linenum, axisFlags);
    }
    uint8_t generateArc(const ArcCall& arc, int32_t linenum,
                        const NCGenerator::ArcCut* cut = nullptr) {
        return m_.generateArc(arc, linenum, cut);
    }
    void generateDwell(double dw, int32_t lr) { m_.generator_.AddDelay(dw, lr); }
    void generateToolSelect(int32_t tool, int32_t lr) { m_.generator_.AddToolSelect(tool, lr); }
    void generateOriginOffset(const TNCPosition& origin, int32_t cosys, int32_t lr) {
        m_.generateOriginOffset(origin, cosys, lr);
    }
    void generateFeedRate(double feedrate, int32_t lr) { m_.generateFeedRate(feedrate, lr); }
    void generateUnits(int32_t units) { m_.gen_.units = units; }
    void generateToolLengthOffset(double tlov, int32_t lr) {
        m_.generateToolLengthOffset(tlov, lr);
    }
    bool generatorStandsAt(const DrawingPlace& place) const { return m_.generatorStandsAt(place); }
    static void cutArc(const ArcCall& arc, const DrawingPlace& from, NCGenerator::ArcCut& cut,
                       CircleCosSinMemo& memo, NCGenerator::TurnsMemos& turns) {
        TGCodeLines::cutArc(arc, from, cut, memo, turns);
    }

    // --- the drawing's half ---
    void drawStraightFeed(const TNCPosition& target, int32_t linenum, bool newPath) {
        m_.drawStraightFeed(target, linenum, newPath);
    }
    void drawStraightTraverse(const TNCPosition& target, int32_t linenum) {
        m_.drawStraightTraverse(target, linenum);
    }
    void drawArc(const ArcCall& arc, int32_t linenum, uint8_t outcome,
                 const ShapedArc* shaped = nullptr, const TVector3f* points = nullptr) {
        m_.drawArc(arc, linenum, outcome, shaped, points);
    }
    void drawDwell(double dw) { m_.drawDwell(dw); }
    void drawToolSelect(int32_t tool, int32_t lr) { m_.drawToolSelect(tool, lr); }
    void drawOriginOffset(const TNCPosition& origin, int32_t lr) {
        m_.drawOriginOffset(origin, lr);
    }
    void drawFeedRate(double feedrate, int32_t lr) { m_.drawFeedRate(feedrate, lr); }
    void drawUnits(int32_t units) { m_.FCurrentUnits = units; }
    void drawToolLengthOffset(double tlov) { m_.drawToolLengthOffset(tlov); }
    DrawingPlace drawingPlace() const { return m_.drawingPlace(); }
    bool standsAt(const DrawingPlace& place) const { return m_.standsAt(place); }
    // Read only: safe beside the drawing's half.
    bool shapeArc(const ArcCall& arc, const DrawingPlace& from, ShapedArc& shaped,
                  TVector3f* points, size_t capacity) const {
        return m_.shapeArc(arc, from, shaped, points, capacity);
    }
    static void followMove(DrawingPlace& place, const TNCPosition& target) {
        TGCodeLines::followMove(place, target);
    }
    static void followArc(DrawingPlace& place, const ArcCall& arc) {
        TGCodeLines::followArc(place, arc);
    }
    static void followOrigin(DrawingPlace& place, const TNCPosition& origin) {
        TGCodeLines::followOrigin(place, origin);
    }
    static void followToolOffset(DrawingPlace& place, double tlov) {
        TGCodeLines::followToolOffset(place, tlov);
    }

    // Lines until the model looks at its memory again.
    uint32_t linesUntilBudgetCheck() const { return m_.linesUntilBudgetCheck(); }

private:
    TGCodeLines& m_;
};

} // namespace sparvel
