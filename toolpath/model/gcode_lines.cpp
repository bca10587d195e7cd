/*
 * Turns the interpreter's canonical calls into board commands through the NCGenerator and, when
 * graphic() holds, into a drawn toolpath with extents, distance and a time estimate. Calls split
 * into a generate step and a draw step. The generate step keeps its position, origin, feed, units
 * and tool offset in gen_, in millimetres. The draw step keeps FCurPos, FOffset, FCurrentUnits and
 * FToolOffset and appends geometry to store_ under the current tool. Init, or InitMDI for one
 * line, seeds both sides from the host's controller position. The follow, cut and shape methods
 * repeat that arithmetic on a caller's DrawingPlace.
 */
#include "toolpath/model/gcode_lines.h"

#include "interpreter/canon.h"
#include "platform/numbers.h"
#include "platform/translation.h"
#include "toolpath/length_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sparvel {

namespace {

// Extents start inverted, min at +kHuge and max at -kHuge, so the first box widened into them
// replaces both ends.
constexpr float kHuge = TExtent::kHuge;

// Built once on first use; it stands in wherever the host supplies no configuration.
const ConfigSnapshot& factoryConfig() {
    static const ConfigSnapshot config;
    return config;
}

// An empty box leaves the extent alone. Otherwise each axis takes the smaller min and the larger
// max, so min (0,0,0) max (5,5,5) widened by a box from (-1,2,2) to (3,9,4) gives min (-1,0,0) and
// max (5,9,5).
void widen(TVector3f& min, TVector3f& max, const TExtent& box) {
    if (box.empty())
        return;
    min = {std::min(min.x, box.min.x), std::min(min.y, box.min.y), std::min(min.z, box.min.z)};
    max = {std::max(max.x, box.max.x), std::max(max.y, box.max.y), std::max(max.z, box.max.z)};
}

} // namespace

// Program position is machine minus origin on every axis: machine X 100 under origin X 30 is
// program X 70.
TNCPosition GetProgramPosition(const TNCPosition& m, const TNCPosition& o) {
    return {m.x - o.x, m.y - o.y, m.z - o.z, m.a - o.a, m.b - o.b, m.c - o.c};
}

TGCodeLines::TGCodeLines(Scene* scene, NCGenerator& generator, GCodeLinesHost& host,
                         interp::Canon* canon)
    : FMinExtent{kHuge, kHuge, kHuge}, FMaxExtent{-kHuge, -kHuge, -kHuge},
      FRapidMinExtent{kHuge, kHuge, kHuge}, FRapidMaxExtent{-kHuge, -kHuge, -kHuge}, FScene(scene),
      generator_(generator), host_(host), canon_(canon) {
    // draw_ must be valid before the canon can send the first call.
    readConfig();
    if (canon_)
        canon_->SET_LINE_CONTAINER(this);
}

TGCodeLines::~TGCodeLines() {
    // Unregisters so the canon is not left calling a destroyed container.
    if (canon_)
        canon_->SET_LINE_CONTAINER(nullptr);
}

void TGCodeLines::readConfig() {
    config_ = host_.config();
    // Falls back to the factory settings when the host has none. draw_.redval is copied from
    // FRedVal, so Init sets FRedVal before it calls this.
    const ConfigSnapshot& config = config_ ? *config_ : factoryConfig();
    draw_ = DrawSettings::fromConfig(config);
    draw_.redval = FRedVal;
    store_.setDrawSettings(draw_);
}

double TGCodeLines::GetMMValue(double v) const {
    // Uses the drawing side's units (FCurrentUnits), not gen_.units.
    return sparvel::GetMMValue(v, FCurrentUnits);
}

// ---------------------------------------------------------------------------
// Life cycle

void TGCodeLines::ClearWork() {
    // FCurrentTool points into a tool that store_ owns, so it is dropped before the store is
    // cleared.
    FCurrentTool = nullptr;
    store_.clear(FCurPos, FOffset);
    host_.ClearTree();
    FMinExtent = FRapidMinExtent = {kHuge, kHuge, kHuge};
    FMaxExtent = FRapidMaxExtent = {-kHuge, -kHuge, -kHuge};
    FTravel = TExtent{};
    FTotalDistance = 0;
    FTotalTime = 0;
    FFixedTime = 0;
    FMaxFeed = 0;
    FMaxSpindleSpeed = 0;
    // Stays true until SetExtent sees a min that differs from its max.
    FNoExtent = true;
}

// Returns false on every call but one in kBudgetCheckLines. Only that call compares memoryBytes()
// with the budget, and it restarts the count.
bool TGCodeLines::overMemoryBudget() {
    // Counting the store's chunks on every line would cost more than the
    // lines themselves, and a preview built on several threads holds its
    // generator at each count until the drawing has caught up: a few
    // thousand lines more or less do not matter.
    if (++linesSinceBudgetCheck_ < kBudgetCheckLines)
        return false;
    linesSinceBudgetCheck_ = 0;
    return memoryBytes() > budget_.memoryBytes();
}

void TGCodeLines::Init() {
    // Order matters here. The offsets and the tool offset must be set before programPosition(),
    // which subtracts them.
    ClearWork();
    // 2 is kUnitsMillimetres: a program starts in millimetres until UseLengthUnits says otherwise.
    FCurrentUnits = 2;
    FOffset = FPrevOffset = host_.CurrentOffset();
    FToolOffset = host_.toolOffsetValue();
    FCurPos = programPosition();
    FPathDistance = 0;
    FCurrentFeed = host_.activeFeed();
    // The generator's state starts where the drawing does: the same position as current and next,
    // offset, feed, units and tool offset.
    gen_ = {FCurPos, FCurPos, FOffset, FCurrentFeed, FCurrentUnits, FToolOffset};
    FMAxis = 0;
    FReductionCnt = 0;
    config_ = host_.config();
    // Computed before readConfig, which copies it into draw_.redval.
    FRedVal = (config_ ? *config_ : factoryConfig()).ReductionValue + 2;
    readConfig();
    // ClearWork cleared the store at the old start, so it is cleared again at the position and
    // offset just taken.
    store_.clear(FCurPos, FOffset);
}

// For a single MDI line: re-reads offsets and position without clearing the store or touching
// units and feed.
void TGCodeLines::InitMDI() {
    FOffset = FPrevOffset = host_.CurrentOffset();
    FToolOffset = host_.toolOffsetValue();
    FCurPos = programPosition();
    gen_.cur = FCurPos;
    gen_.offset = FOffset;
    gen_.toolOffset = FToolOffset;
    readConfig();
}

void TGCodeLines::SynchPosition() {
    // Re-reads the controller so both sides continue from where the machine actually is.
    FCurPos = programPosition();
    gen_.cur = FCurPos;
}

TNCPosition TGCodeLines::programPosition() const {
    // Where the interpreter stands too: a start taken the offset higher would
    // make the first arc climb by it, and the first move's travel with it.
    TNCPosition p = GetProgramPosition(host_.ControllerPosition(), FOffset);
    // Example: controller Z 50, offset Z 10 and tool offset 20 give program Z 20.
    p.z -= FToolOffset;
    return p;
}

void TGCodeLines::EndInterpreter() {
    // The generator is closed for every run. Only a preview goes on to check the feed and charge
    // the last path's time. Line -1 is counted whatever the start block, because UpdateWorkTime
    // skips only non-negative rows.
    generator_.CloseNCGen();
    if (!graphic())
        return;
    CheckFeedRate();
    addPendingPathTime(-1);
}

// ---------------------------------------------------------------------------
// Tools

TGraphicTool& TGCodeLines::AddTool(int32_t tid, int32_t lref) {
    const ConfigSnapshot& config = config_ ? *config_ : factoryConfig();
    // A tool ID seen before keeps the colour of its first occurrence, its 1-based index. A new ID
    // takes the next colour, ToolCount() + 1.
    const int32_t known = GetColorIndex(tid);
    const TColor colour = config.GetLineColor(known > 0 ? known : ToolCount() + 1);
    auto tool =
        std::make_unique<TGraphicTool>(tid, colour, config.clRapid, FScene, 5.0, 50.0, lref);
    tool->ContourNodes().Visible = FContourVisible;
    TGraphicTool& added = *tool;
    // The store takes ownership. FCurrentTool and the host keep a reference to the same object.
    store_.addTool(std::move(tool), FCurPos);
    FCurrentTool = &added;
    host_.AddTool(added);
    return added;
}

TGraphicTool& TGCodeLines::ensureTool(int32_t lref) {
    // Moves drawn before any tool select go to an implicit tool 0.
    if (store_.toolCount() == 0)
        AddTool(0, lref);
    return *FCurrentTool;
}

TGraphicTool* TGCodeLines::GetTool(int32_t index) const {
    // Returns nullptr for any index outside 0..toolCount()-1.
    if (index < 0 || index >= store_.toolCount())
        return nullptr;
    return &store_.tool(index);
}

TGraphicTool* TGCodeLines::GetToolByID(int32_t id) const {
    // The first tool with the ID wins when one ID was selected more than once.
    for (int32_t i = 0; i < store_.toolCount(); ++i)
        if (store_.tool(i).ID() == id)
            return &store_.tool(i);
    return nullptr;
}

int32_t TGCodeLines::GetColorIndex(int32_t id) const {
    // 1-based position of the first tool with this ID, and 0 when there is none, so 0 means "not
    // present".
    for (int32_t i = 0; i < store_.toolCount(); ++i)
        if (store_.tool(i).ID() == id)
            return i + 1;
    return 0;
}

int32_t TGCodeLines::GetToolIndexByLine(int32_t line) const {
    int32_t found = -1;
    for (int32_t i = 0; i < store_.toolCount(); ++i) {
        if (store_.tool(i).NCLine() > line)
            break;
        found = i;
    }
    return found;
}

float TGCodeLines::GetFeedByLine(int32_t line) const {
    const int32_t index = GetToolIndexByLine(line);
    // A line before the first tool has feed 0.
    return index < 0 ? 0.0f : store_.tool(index).GetFeedByLine(line);
}

// ---------------------------------------------------------------------------
// Moves

bool TGCodeLines::InterpolateStraightFeed(int32_t linenum) {
    const double da = gen_.next.a - gen_.cur.a;
    const double db = gen_.next.b - gen_.cur.b;
    const double dc = gen_.next.c - gen_.cur.c;
    // The largest rotary change, in degrees. `!(largest > 3.0)` also sends a NaN to the single
    // call.
    const double largest = std::max({std::fabs(da), std::fabs(db), std::fabs(dc)});
    // A target beyond the step range is refused whole: cut into pieces of a
    // degree, a typo's millions of degrees would be walked first.
    if (!(largest > 3.0) || !generator_.targetFitsStepRange(gen_.offset, gen_.next))
        return generator_.AddLinearFeed(gen_.offset, gen_.next, gen_.feed, false, linenum);
    // About one piece per degree: a rotary change of 10.4 gives n = 10. Pieces 1 to 9 lie at i/10
    // of the way, and piece 10 is the target.
    const int32_t n = roundSingle(largest);
    bool result = false;
    for (int32_t i = 1; i <= n; ++i) {
        // The last piece ends on the target itself, not on a sum of rounded steps.
        TNCPosition at = gen_.next;
        if (i < n) {
            const double f = static_cast<double>(i);
            // Each axis moves linearly in i/n of its span, so all axes reach the same fraction
            // together.
            auto step = [&](double from, double to) { return from + (to - from) / n * f; };
            at = {step(gen_.cur.x, gen_.next.x), step(gen_.cur.y, gen_.next.y),
                  step(gen_.cur.z, gen_.next.z), step(gen_.cur.a, gen_.next.a),
                  step(gen_.cur.b, gen_.next.b), step(gen_.cur.c, gen_.next.c)};
        }
        const bool stopped = generator_.AddLinearFeed(gen_.offset, at, gen_.feed, false, linenum);
        // The result reports the first piece, the one that joins the previous move.
        if (i == 1)
            result = stopped;
    }
    return result;
}

void TGCodeLines::AddStraightFeed(double x, double y, double z, double a, double b, double c,
                                  int32_t linenum) {
    const TNCPosition next{x, y, z, a, b, c};
    // Generation runs first because the drawing needs to know whether the generator began a new
    // path.
    drawStraightFeed(next, linenum, generateStraightFeed(next, linenum));
}

bool TGCodeLines::generateStraightFeed(const TNCPosition& target, int32_t linenum) {
    // gen_.cur advances to the target even when the generator refuses the move.
    gen_.next = gen_.inMM(target);
    const bool newPath = InterpolateStraightFeed(linenum);
    gen_.cur = gen_.next;
    return newPath;
}

// Without graphics only the position is tracked. Otherwise the finished path's time is charged
// when a new path starts, and distance accumulates while one continues.
void TGCodeLines::drawStraightFeed(const TNCPosition& target, int32_t linenum, bool newPath) {
    FNextPos = toMillimetres(target, FCurrentUnits);
    if (!graphic()) {
        FCurPos = FNextPos;
        return;
    }
    TGraphicTool& tool = ensureTool(linenum);
    const TExtent travel = lineTravel(FCurPos, FNextPos);
    const MoveGeometry g =
        TNCLine::Create(FCurPos, FNextPos, FOffset, &tool.LinearFeed(), FReductionCnt, draw_);
    SetExtent(g, travel, linenum);
    if (newPath) {
        // endN >= startN means the line produced at least one node.
        if (g.endN >= g.startN) // SetContourBreak
            tool.ContourNodes().Add(tool.LinearFeed().node(g.startN));
        // With no configuration the acceleration is 0.
        const double acceleration = config_ ? config_->Axis[FMAxis].Acceleration : 0;
        UpdateWorkTime(FPathDistance, acceleration, FCurrentFeed, linenum);
        FPathDistance = g.distance;
    } else {
        FPathDistance += g.distance;
    }
    store_.addMove(
        {LineSetKind::Linear, linenum, g.startN, g.endN, g.distance, FCurrentFeed, g.segmentLength},
        FCurPos);
}

void TGCodeLines::AddStraightTraverse(double x, double y, double z, double a, double b, double c,
                                      int32_t linenum, uint8_t axisFlags) {
    const TNCPosition next{x, y, z, a, b, c};
    generateStraightTraverse(next, linenum, axisFlags);
    drawStraightTraverse(next, linenum);
}

void TGCodeLines::generateStraightTraverse(const TNCPosition& target, int32_t linenum,
                                           uint8_t axisFlags) {
    gen_.next = gen_.inMM(target);
    generator_.AddTraverse(gen_.offset, gen_.next, linenum, axisFlags);
    gen_.cur = gen_.next;
}

// A rapid ends any feed path. The pending feed time is charged first, the rapid is timed at the
// axis' MaxVelocity, and FPathDistance restarts at 0.
void TGCodeLines::drawStraightTraverse(const TNCPosition& target, int32_t linenum) {
    FNextPos = toMillimetres(target, FCurrentUnits);
    if (!graphic()) {
        FCurPos = FNextPos;
        return;
    }
    TGraphicTool& tool = ensureTool(linenum);
    const TExtent travel = lineTravel(FCurPos, FNextPos);
    const MoveGeometry g =
        TNCLine::Create(FCurPos, FNextPos, FOffset, &tool.Rapids(), FReductionCnt, draw_);
    // Marks the start node of the rapid as a contour break.
    if (g.endN >= g.startN)
        tool.ContourNodes().Add(tool.Rapids().node(g.startN));
    SetRapidExtent(g, travel, linenum);
    addPendingPathTime(linenum);
    const ConfigSnapshot& config = config_ ? *config_ : factoryConfig();
    UpdateWorkTime(g.distance, config.Axis[FMAxis].Acceleration, config.Axis[FMAxis].MaxVelocity,
                   linenum);
    FPathDistance = 0;
    store_.addMove(
        {LineSetKind::Rapid, linenum, g.startN, g.endN, g.distance, FCurrentFeed, g.segmentLength},
        FCurPos);
}

namespace {

// The arc's lengths in millimetres.
ArcCall arcInMM(ArcCall arc, bool inches) {
    // Only the lengths are scaled, by 25.4 for inches; the end angles aae, bbe and cce are degrees
    // and stay as they are.
    if (inches) {
        for (double* v : {&arc.e1, &arc.e2, &arc.c1, &arc.c2, &arc.e3})
            *v *= 25.4;
    }
    return arc;
}

// Where an arc leaves the machine: its end in the plane's axes, and its end
// angles too when it was drawn (the generator's arcs carry none).
void arcEnd(TNCPosition& position, const ArcCall& arc, bool withAngles) {
    // Plane 1 puts e1, e2 and e3 on X, Y and Z. Plane 2 puts them on Y, Z and X. Any other plane
    // puts them on Z, X and Y. For example, plane 2 with e1 5, e2 6 and e3 7 ends at X 7, Y 5, Z
    // 6.
    switch (arc.plane) {
    case 1:
        position.x = arc.e1, position.y = arc.e2, position.z = arc.e3;
        break;
    case 2:
        position.x = arc.e3, position.y = arc.e1, position.z = arc.e2;
        break;
    default:
        position.x = arc.e2, position.y = arc.e3, position.z = arc.e1;
        break;
    }
    if (withAngles) {
        position.a = arc.aae;
        position.b = arc.bbe;
        position.c = arc.cce;
    }
}

// The position under a new origin: the same machine position.
TNCPosition underOrigin(const TNCPosition& p, const TNCPosition& was, const TNCPosition& origin) {
    // Keeps the machine position: program X 70 under origin 30 is machine 100, and under a new
    // origin 50 it becomes program X 50.
    return {p.x + was.x - origin.x, p.y + was.y - origin.y, p.z + was.z - origin.z,
            p.a + was.a - origin.a, p.b + was.b - origin.b, p.c + was.c - origin.c};
}

} // namespace

void TGCodeLines::AddArc(double e1, double e2, double c1, double c2, int32_t turn, double e3,
                         double aae, double bbe, double cce, int32_t plane, int32_t linenum) {
    const ArcCall arc{e1, e2, c1, c2, e3, aae, bbe, cce, turn, plane};
    // Generation first, since its outcome bits decide how the arc is drawn.
    drawArc(arc, linenum, generateArc(arc, linenum));
}

uint8_t TGCodeLines::generateArc(const ArcCall& call, int32_t linenum,
                                 const NCGenerator::ArcCut* cut) {
    // 1 is kUnitsInches. A turn above 0 is counter-clockwise; 0 or below is clockwise.
    const ArcCall arc = arcInMM(call, gen_.units == 1);
    const bool newPath =
        arc.turn > 0
            ? generator_.AddArcFeedCCW(gen_.offset, gen_.cur, arc.e1, arc.e2, arc.e3, arc.c1,
                                       arc.c2, gen_.feed, false, linenum, arc.plane, cut)
            : generator_.AddArcFeedCW(gen_.offset, gen_.cur, arc.e1, arc.e2, arc.e3, arc.c1, arc.c2,
                                      gen_.feed, false, linenum, arc.plane, cut);
    // Asked right after the arc call, so it reflects this arc.
    const bool refused = generator_.stepRangeRefusalPending();
    arcEnd(gen_.cur, arc, graphic() && !refused);
    // Packs both facts into one byte for drawArc: kNewPath when a new path began, kRefused when
    // the step range refused the arc.
    return static_cast<uint8_t>((newPath ? kNewPath : 0) | (refused ? kRefused : 0));
}

void TGCodeLines::drawArc(const ArcCall& call, int32_t linenum, uint8_t outcome,
                          const ShapedArc* shaped, const TVector3f* points) {
    // Converted with the drawing side's units, which can differ from the generator's when
    // generation and drawing run apart.
    const ArcCall arc = arcInMM(call, FCurrentUnits == 1);
    const double e1 = arc.e1, e2 = arc.e2, c1 = arc.c1, c2 = arc.c2, e3 = arc.e3;
    const double aae = arc.aae, bbe = arc.bbe, cce = arc.cce;
    const int32_t plane = arc.plane;
    const TNCPosition start = FCurPos;
    const bool ccw = arc.turn > 0;
    const bool newPath = (outcome & kNewPath) != 0;
    // An arc the generator refused for its extent ends the program at its
    // line; drawing it would cost as much as cutting it.
    if (!graphic() || (outcome & kRefused) != 0) {
        arcEnd(FCurPos, arc, false);
        return;
    }
    TGraphicTool& tool = ensureTool(linenum);
    const TArcOrientation orient = ccw ? TArcOrientation::aoCCW : TArcOrientation::aoCW;
    double radius = 0;
    // An arc is drawn turned by the angles it starts at; where those turn it,
    // the axes' travel is the same arc measured again unturned.
    TExtent travel;
    // A shaped arc brings its radius with it and is placed, not recomputed.
    if (shaped) {
        // Shaped only where nothing turns it.
        radius = shaped->radius;
    } else if (!draw_.wrap.turnsNothing(start.a + FOffset.a, start.b + FOffset.b,
                                        start.c + FOffset.c)) {
        // The travel arc is computed on a copy with every wrap axis disabled, from a copy of the
        // start, and with no node list, so it neither moves FCurPos nor adds nodes.
        DrawSettings unturned = draw_;
        for (RotaryAxisWrap& axis : unturned.wrap.axis)
            axis.disabled = true;
        TNCPosition from = start;
        travel = TNCArc::Create(from, e1, e2, c1, c2, e3, aae, bbe, cce, nullptr, plane, orient,
                                FOffset, unturned)
                     .box;
    }
    const MoveGeometry g =
        shaped ? TNCArc::Place(FCurPos, *shaped, points, e1, e2, e3, aae, bbe, cce, tool.ArcFeed(),
                               plane)
               : TNCArc::Create(FCurPos, e1, e2, c1, c2, e3, aae, bbe, cce, &tool.ArcFeed(), plane,
                                orient, FOffset, draw_, &radius);
    // When nothing turns the arc, the drawn box is the travel.
    if (travel.empty())
        travel = g.box;
    if (newPath) {
        tool.ContourNodes().Add(tool.ArcFeed().node(g.startN));
        const double acceleration = config_ ? config_->Axis[FMAxis].Acceleration : 0;
        UpdateWorkTime(FPathDistance, acceleration, FCurrentFeed, linenum);
        FPathDistance = g.distance;
    } else {
        FPathDistance += g.distance;
    }
    // Extents are taken after the path bookkeeping, with the unturned travel.
    SetExtent(g, travel, linenum);
    store_.addArc({LineSetKind::Arc, linenum, g.startN, g.endN, g.distance, FCurrentFeed}, FCurPos,
                  orient, radius, plane);
}

namespace {

// By the bits: a position equal only in value could round otherwise.
bool samePlace(const TNCPosition& cur, const TNCPosition& offset, int32_t units,
               const TNCPosition& cur2, const TNCPosition& offset2, int32_t units2) {
    // A comparison by value would call -0.0 and 0.0 equal; memcmp tells them apart, and a NaN
    // matches itself. TNCPosition is six doubles with no padding, so every byte compared is a
    // value byte.
    return units == units2 && std::memcmp(&cur, &cur2, sizeof(TNCPosition)) == 0 &&
           std::memcmp(&offset, &offset2, sizeof(TNCPosition)) == 0;
}

} // namespace

bool TGCodeLines::standsAt(const DrawingPlace& place) const {
    // Compares a place with the drawing side.
    return samePlace(place.cur, place.offset, place.units, FCurPos, FOffset, FCurrentUnits);
}

bool TGCodeLines::generatorStandsAt(const DrawingPlace& place) const {
    // Compares a place with the generator side.
    return samePlace(place.cur, place.offset, place.units, gen_.cur, gen_.offset, gen_.units);
}

void TGCodeLines::cutArc(const ArcCall& call, const DrawingPlace& from, NCGenerator::ArcCut& cut,
                         CircleCosSinMemo& memo, NCGenerator::TurnsMemos& turns) {
    // Uses the place's units, not this object's, so an arc can be cut ahead of where generation
    // stands.
    const ArcCall arc = arcInMM(call, from.units == 1);
    const bool clockwise = arc.turn <= 0;
    NCGenerator::cutArc(cut, memo, from.offset, from.cur, arc.e1, arc.e2, arc.e3, arc.c1, arc.c2,
                        arc.plane, clockwise);
    // Halving bounds are computed only for a cut that produced at least one piece.
    cut.bounded = cut.n > 0;
    if (cut.bounded)
        NCGenerator::boundHalvings(cut, turns, clockwise, cut.bounds);
}

void TGCodeLines::followMove(DrawingPlace& place, const TNCPosition& target) {
    // Same conversion as the draw steps, so a DrawingPlace follows a move without drawing it.
    place.cur = toMillimetres(target, place.units);
}

void TGCodeLines::followArc(DrawingPlace& place, const ArcCall& arc) {
    // Angles are always taken here, as for a drawn arc.
    arcEnd(place.cur, arcInMM(arc, place.units == 1), true);
}

void TGCodeLines::followOrigin(DrawingPlace& place, const TNCPosition& given) {
    const TNCPosition origin = toMillimetres(given, place.units);
    // underOrigin needs the old offset, so the place's offset is replaced only after it.
    place.cur = underOrigin(place.cur, place.offset, origin);
    place.offset = origin;
}

bool TGCodeLines::shapeArc(const ArcCall& call, const DrawingPlace& from, ShapedArc& shaped,
                           TVector3f* points, size_t capacity) const {
    const ArcCall arc = arcInMM(call, from.units == 1);
    const TArcOrientation orient = arc.turn > 0 ? TArcOrientation::aoCCW : TArcOrientation::aoCW;
    // Writes at most `capacity` points and reports through its result whether the arc could be
    // shaped.
    return TNCArc::Shape(from.cur, arc.e1, arc.e2, arc.c1, arc.c2, arc.e3, arc.plane, orient,
                         from.offset, draw_, shaped, points, capacity);
}

// Only X, Y and Z are converted; A is an angle. The probe distance runs from the generator's
// current position, in float.
void TGCodeLines::AddProbe(double x, double y, double z, double a, int32_t lr) {
    // The generator takes millimetres; the target comes in program units.
    x = gen_.inMM(x);
    y = gen_.inMM(y);
    z = gen_.inMM(z);
    const float dx = static_cast<float>(x - gen_.cur.x);
    const float dy = static_cast<float>(y - gen_.cur.y);
    const float dz = static_cast<float>(z - gen_.cur.z);
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    generator_.AddProbeCmd(gen_.offset, x, y, z, a, distance, gen_.feed, lr);
}

// ---------------------------------------------------------------------------
// Time, extents and feed

void TGCodeLines::UpdateWorkTime(double distance, double acceleration, double feed, int32_t lrow) {
    // Rows before the start block are not charged; negative rows always are. v is the feed in
    // mm/s. At feed 600 and acceleration 100, v is 10 and the ramp dacc is 0.5 mm. A 10 mm path
    // takes 0.2 + 9/10 = 1.1 s. A 0.5 mm path never reaches v and takes 2·sqrt(0.005) ≈ 0.141 s.
    if (lrow >= 0 && lrow < host_.StartBlockRow())
        return;
    const double v = feed / 60.0;
    const double a = acceleration;
    const double dacc = v * v / (2 * a);
    double t;
    if (2 * dacc > distance)
        t = 2 * std::sqrt(distance / a);
    else
        t = 2 * v / a + (distance - 2 * dacc) / v;
    FTotalTime += t;
}

void TGCodeLines::addPendingPathTime(int32_t lrow) {
    // The estimate is the preview's: a run or an MDI line leaves it alone.
    if (FPathDistance > 0 && graphic()) {
        const double acceleration = config_ ? config_->Axis[FMAxis].Acceleration : 0;
        UpdateWorkTime(FPathDistance, acceleration, FCurrentFeed, lrow);
        FPathDistance = 0;
    }
}

void TGCodeLines::SetExtent(const MoveGeometry& g, const TExtent& travel, int32_t line) {
    // Moves before the start block count toward neither distance nor extent.
    if (line < host_.StartBlockRow())
        return;
    FTotalDistance += g.distance;
    widen(FMinExtent, FMaxExtent, g.box);
    // True while min equals max, for instance while every drawn point is the same point.
    FNoExtent = FMinExtent == FMaxExtent;
    FTravel.add(onMachine(travel));
}

void TGCodeLines::SetRapidExtent(const MoveGeometry& g, const TExtent& travel, int32_t line) {
    if (line < host_.StartBlockRow())
        return;
    FTotalDistance += g.distance;
    // Rapids widen their own extent and leave FNoExtent alone, though both count in distance and
    // travel.
    widen(FRapidMinExtent, FRapidMaxExtent, g.box);
    FTravel.add(onMachine(travel));
}

TExtent TGCodeLines::onMachine(TExtent travel) const {
    // The tool's tip is drawn; the machine's Z stands the tool's length above it.
    if (!travel.empty()) {
        // Example: tool offset 20 and a drawn tip at Z -5 put the machine at Z 15.
        travel.min.z += static_cast<float>(FToolOffset);
        travel.max.z += static_cast<float>(FToolOffset);
    }
    return travel;
}

TExtent TGCodeLines::lineTravel(const TNCPosition& from, const TNCPosition& to) const {
    // X, Y and Z go straight from end to end whatever the rotary axes do.
    TExtent travel;
    // Only the end points count, so the box holds straight X, Y and Z travel.
    travel.add(drawnPoint(from, FOffset));
    travel.add(drawnPoint(to, FOffset));
    return travel;
}

void TGCodeLines::SetFeedRate(double feedrate, int32_t lr) {
    // The generator first, then the drawing side.
    generateFeedRate(feedrate, lr);
    drawFeedRate(feedrate, lr);
}

void TGCodeLines::generateFeedRate(double feedrate, int32_t lr) {
    const double f = gen_.inMM(feedrate);
    // AddFeed gets both the new feed and the previous one in gen_.feed, which is updated only
    // afterwards.
    generator_.AddFeed(f, gen_.feed, lr);
    gen_.feed = f;
}

void TGCodeLines::drawFeedRate(double feedrate, int32_t lr) {
    // The path so far is charged at the old feed before FCurrentFeed changes.
    addPendingPathTime(lr);
    const double f = GetMMValue(feedrate);
    FCurrentFeed = f;
    // FMaxFeed is what CheckFeedRate compares with the axes' limits.
    if (f > FMaxFeed)
        FMaxFeed = f;
    if (graphic())
        ensureTool(lr).AddFeed(f, lr);
}

void TGCodeLines::CheckFeedRate() {
    if (!config_)
        return;
    // Looks at the configured axes only, at most kNCAxes of them. With none, lowest stays 1000000
    // and no warning is shown below that.
    const int axes = std::min(config_->numberOfAxes(), kNCAxes);
    double lowest = 1000000;
    for (int k = 0; k < axes; ++k)
        lowest = std::min(lowest, config_->Axis[k].MaxVelocity);
    if (FMaxFeed > lowest && config_->CheckFeedRate)
        host_.showInformation(
            _("The programmed Feed rate is greater than at least one axis Max Velocity."),
            _("Warning"));
}

// ---------------------------------------------------------------------------
// Machine functions

uint8_t TGCodeLines::outputBit(int function) const {
    const ConfigSnapshot& config = config_ ? *config_ : factoryConfig();
    // OutBitsCombo holds a choice from 1 to 8 for each function. 3 gives bit 0x04, and 0 or
    // anything out of range gives no bit.
    const int index = config.OutBitsCombo[static_cast<size_t>(function)];
    if (index <= 0 || index > 8)
        return 0;
    return static_cast<uint8_t>(1u << (index - 1));
}

void TGCodeLines::AddHome(uint8_t axis, uint8_t directions, int32_t speed, int32_t ratio,
                          int32_t lr) {
    generator_.NCAddDoHome(axis, directions, speed, ratio, lr);
}

void TGCodeLines::AddPauseCM(int32_t lr) {
    generator_.AddPause(lr);
}

void TGCodeLines::DWELL(double dw, int32_t lr) {
    generator_.AddDelay(dw, lr);
    // Dwell time is a fixed addition to the estimate, independent of distance.
    drawDwell(dw);
}

void TGCodeLines::drawDwell(double dw) {
    if (graphic())
        FFixedTime += dw;
}

void TGCodeLines::SetSpindleSpeed(double speed, int32_t lr) {
    // The generator takes the speed as a float.
    generator_.AddSpindleSpeed(static_cast<float>(speed), lr);
}

// Spindle and coolant masks are the OR of the configured bits: two functions
// set to the same output must not add up to a neighbouring bit.
void TGCodeLines::StartSpindleClockwise(int32_t lr) {
    // Function 0 is clockwise and 1 counter-clockwise. The mask covers both, so starting one
    // clears the other, and nothing is sent when the function has no output.
    const uint8_t cw = outputBit(0);
    if (cw != 0)
        generator_.AddSpindleCW(cw, cw | outputBit(1), lr);
}

void TGCodeLines::StartSpindleCounterClockwise(int32_t lr) {
    const uint8_t ccw = outputBit(1);
    if (ccw != 0)
        generator_.AddSpindleCCW(ccw, ccw | outputBit(0), lr);
}

void TGCodeLines::StopSpindleTurning(int32_t lr) {
    // Clears both direction bits in one command.
    generator_.AddSpindleOFF(0, outputBit(0) | outputBit(1), lr);
}

void TGCodeLines::AddMistOnCM(int32_t lr) {
    if (const uint8_t mist = outputBit(2))
        generator_.AddFloodON(mist, mist, lr);
}

void TGCodeLines::AddMISTOffCM(int32_t lr) {
    if (const uint8_t mist = outputBit(2))
        generator_.AddMistOFF(0, mist, lr);
}

void TGCodeLines::AddFloodOnCM(int32_t lr) {
    // Only the flood output's bit is set, and the mask touches no other output.
    if (const uint8_t flood = outputBit(3))
        generator_.AddFloodON(flood, flood, lr);
}

void TGCodeLines::AddFloodOffCM(int32_t lr) {
    if (const uint8_t flood = outputBit(3))
        generator_.AddSpindleOFF(0, flood, lr);
}

void TGCodeLines::AddAuxOnCM(int32_t bit, int32_t lr) {
    if (bit < 0 || bit > 7)
        return;
    // Aux bits 0 to 3 map to functions 4 to 7, and bits 4 to 7 to functions 9 to 12; function 8 is
    // skipped. Aux bit 5 reads function 10.
    if (const uint8_t out = outputBit(bit < 4 ? 4 + bit : 5 + bit))
        generator_.AddAuxON(out, out, lr);
}

void TGCodeLines::AddAuxOffCM(int32_t bit, int32_t lr) {
    if (bit < 0 || bit > 7)
        return;
    if (const uint8_t out = outputBit(bit < 4 ? 4 + bit : 5 + bit))
        generator_.AddAuxOFF(0, out, lr);
}

void TGCodeLines::Selecttool(int32_t tool, int32_t lr) {
    // The new drawn tool becomes current, so the moves that follow take its colour.
    generator_.AddToolSelect(tool, lr);
    drawToolSelect(tool, lr);
}

void TGCodeLines::drawToolSelect(int32_t tool, int32_t lr) {
    if (graphic())
        AddTool(tool, lr);
}

void TGCodeLines::ToolChange(int32_t tool, int32_t lr) {
    // Only when not previewing, and only for tool change modes 1 and 2.
    if (graphic())
        return;
    const int toolChangeType = (config_ ? *config_ : factoryConfig()).toolChangeMode;
    if (toolChangeType == 1 || toolChangeType == 2) {
        generator_.AddToolChange(tool, lr);
        // The host's flag is raised only when a tool change command was actually queued.
        host_.setToolChangeFlag();
    }
}

void TGCodeLines::SetOriginOffset(double x, double y, double z, double a, double b, double c,
                                  int32_t cosys, int32_t lr) {
    const TNCPosition origin{x, y, z, a, b, c};
    generateOriginOffset(origin, cosys, lr);
    drawOriginOffset(origin, lr);
}

void TGCodeLines::generateOriginOffset(const TNCPosition& given, int32_t cosys, int32_t lr) {
    // The generator and the origin it hands on to the run are in millimetres.
    const TNCPosition origin = gen_.inMM(given);
    // underOrigin needs the old gen_.offset, so it runs before the offset is replaced.
    generator_.AddSetOrigin(origin, cosys, lr);
    gen_.cur = underOrigin(gen_.cur, gen_.offset, origin);
    gen_.offset = origin;
}

void TGCodeLines::drawOriginOffset(const TNCPosition& given, int32_t lr) {
    const TNCPosition origin = toMillimetres(given, FCurrentUnits);
    FCurPos = underOrigin(FCurPos, FOffset, origin);
    // The previous offset is kept for the store's origin record.
    FPrevOffset = FOffset;
    FOffset = origin;
    if (graphic())
        store_.addOrigin(lr, FCurPos, FOffset, FPrevOffset);
}

void TGCodeLines::UseLengthUnits(int32_t units) {
    // Both sides switch at once. Values already converted stay in millimetres; only later calls
    // are read in the new units.
    gen_.units = units;
    FCurrentUnits = units;
}

void TGCodeLines::UseToolLengthOffset(double tlov, int32_t lr) {
    // The machine takes the offset from the run's record once the board has
    // carried out the moves before it, never while the line is interpreted:
    // the program runs ahead of the board, which may never get that far.
    generateToolLengthOffset(tlov, lr);
    drawToolLengthOffset(tlov);
}

void TGCodeLines::generateToolLengthOffset(double tlov, int32_t lr) {
    generator_.UseToolOffset(tlov, lr);
    // Z shifts by old minus new, which keeps the machine position: going from offset 0 to 20 turns
    // Z 50 into Z 30, matching programPosition().
    gen_.cur.z += gen_.toolOffset - tlov;
    gen_.toolOffset = tlov;
}

void TGCodeLines::drawToolLengthOffset(double tlov) {
    // Same shift as the generator side.
    FCurPos.z += FToolOffset - tlov;
    FToolOffset = tlov;
}

void TGCodeLines::followToolOffset(DrawingPlace& place, double tlov) {
    // Same shift applied to a DrawingPlace.
    place.cur.z += place.toolOffset - tlov;
    place.toolOffset = tlov;
}

void TGCodeLines::AddWaitInputCMD(uint8_t input, uint8_t mask, int32_t lr) {
    generator_.AddWaitInputCommand(input, mask, lr);
}

void TGCodeLines::AddInternalCMD(int32_t cmd, int32_t lr) {
    // The integer is cast straight to TInternalCMD.
    generator_.AddInternalCommand(static_cast<TInternalCMD>(cmd), lr);
}

// ---------------------------------------------------------------------------
// Display

void TGCodeLines::ShowTool(TGraphicTool* tool) {
    if (!tool)
        return;
    tool->Rapids().Visible = tool->LinearFeed().Visible = tool->ArcFeed().Visible = true;
    tool->setVisible(true);
    // The contour comes back only while contours are switched on.
    if (FContourVisible)
        tool->ContourNodes().Visible = true;
}

void TGCodeLines::HideTool(TGraphicTool* tool) {
    if (!tool)
        return;
    tool->Rapids().Visible = tool->LinearFeed().Visible = tool->ArcFeed().Visible = false;
    // The contour is hidden whatever FContourVisible says.
    tool->ContourNodes().Visible = false;
    tool->setVisible(false);
}

void TGCodeLines::SetContourVisible(bool value) {
    FContourVisible = value;
    // Only visible tools change now; a hidden tool picks the setting up in ShowTool.
    for (int32_t i = 0; i < store_.toolCount(); ++i)
        if (store_.tool(i).Visible())
            store_.tool(i).ContourNodes().Visible = value;
}

void TGCodeLines::StartSimulate() {
    // Each tool restarts its simulation from the beginning.
    for (int32_t i = 0; i < store_.toolCount(); ++i)
        store_.tool(i).ResetSimulation();
}

void TGCodeLines::StopSimulate() {
    for (int32_t i = 0; i < store_.toolCount(); ++i)
        store_.tool(i).StopSimulation();
}

} // namespace sparvel
