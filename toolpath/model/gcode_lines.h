#pragma once
// TGCodeLines: the single sink of the canonical calls. Every action is
// converted to millimetres and passed on to the command generator in every
// mode; only a preview (imGraphic) also builds the drawable toolpath: tools,
// moves and origin markers in program order, with extents, distance, a
// working-time estimate and the feeds of each tool.

#include "interpreter/canon_ports.h"
#include "toolpath/length_units.h"
#include "toolpath/model/compile_budget.h"
#include "toolpath/model/gcode_lines_host.h"
#include "toolpath/model/toolpath_store.h"
#include "toolpath/ncgen.h"

#include <cstdint>
#include <memory>

namespace sparvel {

namespace interp {
class Canon;
}

// One arc as the canonical layer passes it on: ends and centre in the plane's
// axes, the end on its third axis and the end angles, in program units.
struct ArcCall {
    double e1, e2, c1, c2, e3, aae, bbe, cce;
    int32_t turn, plane;
};

// Machine position minus the offsets, on all six axes.
TNCPosition GetProgramPosition(const TNCPosition& machine, const TNCPosition& offsets);

class TGCodeLines final : public interp::ToolpathSink {
public:
    // Registers itself as the canonical layer's path container when one is given.
    // A new model is an empty toolpath at the origin, as after ClearWork.
    TGCodeLines(Scene* scene, NCGenerator& generator, GCodeLinesHost& host,
                interp::Canon* canon = nullptr);
    ~TGCodeLines() override;
    TGCodeLines(const TGCodeLines&) = delete;
    TGCodeLines& operator=(const TGCodeLines&) = delete;

    // --- life cycle ---
    void ClearWork();
    void Init();    // before a preview
    void InitMDI(); // before a run or an MDI line
    void EndInterpreter();

    // --- canonical actions (the list in interpreter/toolpath_calls.h) ---
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_OVERRIDE)
    bool takeMoveRefused() override { return generator_.takeStepRangeRefusal(); }
    bool overMemoryBudget() override;
    bool compileCancelled() override { return budget_.cancelled(); }
    // The memory the built toolpath may hold and the compile's cancel.
    CompileBudget& budget() { return budget_; }

    // --- queries ---
    int32_t GetToolCount() const { return store_.toolCount(); }
    int32_t ToolCount() const { return GetToolCount(); }
    int32_t GetBlockCount() const { return store_.size(); }
    int32_t BlockCount() const { return GetBlockCount(); }
    TNCGraphObject GetBlocks(int32_t index) { return store_.object(index); }
    TNCGraphObject Blocks(int32_t index) { return GetBlocks(index); }
    // nullptr for an index outside 0 .. count - 1.
    TGraphicTool* GetTool(int32_t index) const;
    TGraphicTool* Tool(int32_t index) const { return GetTool(index); }
    TGraphicTool* GetToolByID(int32_t id) const;
    int32_t GetColorIndex(int32_t id) const;
    int32_t GetToolIndexByLine(int32_t line) const;
    float GetFeedByLine(int32_t line) const;
    TGraphicTool* CurrentTool() const { return FCurrentTool; }
    void setCurrentTool(TGraphicTool* tool) { FCurrentTool = tool; }

    TVector3f MinExtent() const { return FMinExtent; }
    TVector3f MaxExtent() const { return FMaxExtent; }
    TVector3f MinExtentT() const { return FRapidMinExtent; }
    TVector3f MaxExtentT() const { return FRapidMaxExtent; }
    double TotalDistance() const { return FTotalDistance; }
    double TotalTime() const { return FTotalTime; }
    double FixedTime() const { return FFixedTime; }
    bool ZeroExtent() const { return FNoExtent; }
    // Where the machine's X, Y and Z travel, feed and rapid moves together, in
    // machine coordinates: with the origin and, on Z, the tool length offset
    // each move carries (what the soft limits bound). The boxes above are of
    // the tool's tip as drawn, wrapped about the rotary axes: where the cut
    // lies on the turning part, which is not where the axes go (a tube turned
    // by A keeps Y and Z still while the drawing goes round).
    const TExtent& Travel() const { return FTravel; }
    double MaxFeed() const { return FMaxFeed; }
    double CurrentFeed() const { return FCurrentFeed; }
    int32_t CurrentUnits() const { return FCurrentUnits; }
    TNCPosition CurPos() const { return FCurPos; }
    // Takes the board's position as the start of the next move, after the board
    // ended somewhere the program did not say (a probe touch, a tool change,
    // torch height control).
    void SynchPosition();
    // The machine's position in program coordinates: less the origin and, on
    // Z, the tool length offset in force.
    TNCPosition programPosition() const;
    TNCPosition OriginOffset() const { return FOffset; }
    TNCPosition PrevOriginOffset() const { return FPrevOffset; }

    // --- display ---
    void ShowTool(TGraphicTool* tool);
    void HideTool(TGraphicTool* tool);
    bool ContourVisible() const { return FContourVisible; }
    void SetContourVisible(bool value);
    void StartSimulate();
    void StopSimulate();

    const ToolpathStore& store() const { return store_; }
    // Bytes held by the built toolpath.
    size_t memoryBytes() const { return store_.memoryBytes(); }

    // Each canonical action's two halves apart, for running them on threads
    // of their own (gcode_lines_halves.h).
    class Halves;

private:
    // Each canonical action has two halves: the command generator's, and the
    // drawn toolpath's (tools, extents, times and the store). They share no
    // state but what a move hands on (whether it starts a new path, whether
    // the generator refused it), each keeping its own position, origin, feed
    // and units, so that the two may run one after the other on separate
    // threads (Halves, ToolpathPipeline).
    enum MoveOutcome : uint8_t { kNewPath = 1, kRefused = 2 };
    bool generateStraightFeed(const TNCPosition& target, int32_t linenum);
    void drawStraightFeed(const TNCPosition& target, int32_t linenum, bool newPath);
    void generateStraightTraverse(const TNCPosition& target, int32_t linenum, uint8_t axisFlags);
    void drawStraightTraverse(const TNCPosition& target, int32_t linenum);
    // With `cut`, the arc's cut as cutArc worked it out from where the
    // generator stands.
    uint8_t generateArc(const ArcCall& arc, int32_t linenum,
                        const NCGenerator::ArcCut* cut = nullptr);
    // With `shaped` and its `points`, the arc's points as shapeArc worked
    // them out from where the drawing stands.
    void drawArc(const ArcCall& arc, int32_t linenum, uint8_t outcome,
                 const ShapedArc* shaped = nullptr, const TVector3f* points = nullptr);
    // Where the drawing stands, as a stage ahead of it follows it from the
    // calls alone: a guess that the drawing checks before it takes an arc
    // shaped from it.
    struct DrawingPlace {
        TNCPosition cur, offset;
        int32_t units;
        double toolOffset; // mm
    };
    DrawingPlace drawingPlace() const { return {FCurPos, FOffset, FCurrentUnits, FToolOffset}; }
    bool standsAt(const DrawingPlace& place) const;
    bool generatorStandsAt(const DrawingPlace& place) const;
    static void followMove(DrawingPlace& place, const TNCPosition& target);
    static void followArc(DrawingPlace& place, const ArcCall& arc);
    static void followOrigin(DrawingPlace& place, const TNCPosition& origin);
    static void followToolOffset(DrawingPlace& place, double tlov);
    // TNCArc::Shape of the arc drawn from `from`; the settings are read only.
    bool shapeArc(const ArcCall& arc, const DrawingPlace& from, ShapedArc& shaped,
                  TVector3f* points, size_t capacity) const;
    // NCGenerator::cutArc of the arc generated from `from`, bounded for
    // counting its halvings whole.
    static void cutArc(const ArcCall& arc, const DrawingPlace& from, NCGenerator::ArcCut& cut,
                       CircleCosSinMemo& memo, NCGenerator::TurnsMemos& turns);
    void generateFeedRate(double feedrate, int32_t lr);
    void drawFeedRate(double feedrate, int32_t lr);
    void drawDwell(double dw);
    void drawToolSelect(int32_t tool, int32_t lr);
    void generateOriginOffset(const TNCPosition& origin, int32_t cosys, int32_t lr);
    void drawOriginOffset(const TNCPosition& origin, int32_t lr);
    // A new tool length offset leaves the machine where it is and moves the
    // program's Z by the difference, as the interpreter's does.
    void generateToolLengthOffset(double tlov, int32_t lr);
    void drawToolLengthOffset(double tlov);
    // Lines until overMemoryBudget looks at the memory again.
    static constexpr uint32_t kBudgetCheckLines = 4096;
    uint32_t linesUntilBudgetCheck() const { return kBudgetCheckLines - linesSinceBudgetCheck_; }

    // The generator's side of the model's state.
    struct GeneratorSide {
        TNCPosition cur, next;
        TNCPosition offset;
        double feed = 0;
        int32_t units = 2;
        double toolOffset = 0; // mm
        double inMM(double v) const { return sparvel::GetMMValue(v, units); }
        TNCPosition inMM(const TNCPosition& p) const { return toMillimetres(p, units); }
    };

    bool graphic() const { return host_.interpreterMode() == TInterpreterMode::imGraphic; }
    void readConfig();
    double GetMMValue(double v) const;
    TGraphicTool& AddTool(int32_t tid, int32_t lref);
    TGraphicTool& ensureTool(int32_t lref);
    bool InterpolateStraightFeed(int32_t linenum);
    void UpdateWorkTime(double distance, double acceleration, double feed, int32_t lrow);
    void addPendingPathTime(int32_t lrow);
    void SetExtent(const MoveGeometry& g, const TExtent& travel, int32_t line);
    void SetRapidExtent(const MoveGeometry& g, const TExtent& travel, int32_t line);
    // The machine's travel of a straight move from `from` to `to`, of the
    // tool's tip; onMachine adds the tool length offset on Z.
    TExtent lineTravel(const TNCPosition& from, const TNCPosition& to) const;
    TExtent onMachine(TExtent travel) const;
    void CheckFeedRate();
    // The board's output bit of output function `function`, 0 when none.
    uint8_t outputBit(int function) const;

    TVector3f FMinExtent, FMaxExtent;
    TVector3f FRapidMinExtent, FRapidMaxExtent;
    TExtent FTravel;
    double FTotalDistance = 0;
    double FTotalTime = 0;
    double FFixedTime = 0;
    ToolpathStore store_; // FBlocks and FTools
    // Apart from what the drawing writes: the generator's thread and the
    // interpreter's read the cancel at every block (ToolpathPipeline).
    alignas(64) CompileBudget budget_;
    alignas(64) uint32_t linesSinceBudgetCheck_ = 0;
    TGraphicTool* FCurrentTool = nullptr;
    TNCPosition FCurPos, FNextPos;
    TNCPosition FOffset, FPrevOffset;
    double FToolOffset = 0; // mm, the tool length offset the next move carries
    Scene* FScene;
    int32_t FCurrentUnits = 2;
    bool FNoExtent = true;
    bool FContourVisible = false;
    double FMaxFeed = 0;
    double FMaxSpindleSpeed = 0;
    double FCurrentFeed = 0;
    double FPathDistance = 0;
    int32_t FMAxis = 0;
    int32_t FReductionCnt = 0;
    int32_t FRedVal = 2;

    // On cache lines of its own: another thread writes it than the rest.
    alignas(64) GeneratorSide gen_;
    alignas(64) NCGenerator& generator_;
    GCodeLinesHost& host_;
    interp::Canon* canon_;
    std::shared_ptr<const ConfigSnapshot> config_;
    DrawSettings draw_;
};

} // namespace sparvel
