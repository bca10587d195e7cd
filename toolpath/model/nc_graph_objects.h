#pragma once
// The objects a previewed program is recorded as: straight moves (TNCLine),
// arcs (TNCArc), origin changes (TNCOrigin) and tools (TGraphicTool). A tool
// owns the drawable geometry, three line sets (rapids, linear feed, arc feed)
// and its contour points; each move draws itself into one of its tool's sets
// when it is made and remembers which nodes are its own.
//
// Moves are not kept as one heap object each: the toolpath store holds a small
// record per object, and TNCGraphObject is a handle onto one record. TNCLine and
// TNCArc hold the geometry of their kind: how a move is drawn and measured.

#include "config/config_snapshot.h"
#include "toolpath/command_record.h"
#include "toolpath/model/rotary_wrap.h"
#include "toolpath/model/scene.h"
#include "toolpath/vector3f.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace sparvel {

enum class TObjectType : uint8_t { otMove = 0, otOrigin = 1, otToolChange = 2, otNoMove = 3 };
enum class TArcOrientation : uint8_t { aoCW = 0, aoCCW = 1 };

struct TFeedInfo {
    double Feed = 0;
    int32_t Row = 0;
};

// A bounding box; empty until the first point.
struct TExtent {
    static constexpr float kHuge = 3.4e38f;
    TVector3f min{kHuge, kHuge, kHuge};
    TVector3f max{-kHuge, -kHuge, -kHuge};

    void add(TVector3f p) { // inline: every drawn point passes here
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const TExtent& box);
    bool empty() const { return min.x > max.x; }
};

// What the drawing of moves reads of the configuration.
struct DrawSettings {
    RotaryWrap wrap;
    bool ReducedGraphic = false;
    int32_t redval = 2; // ReductionValue item index + 2
    TColor rapidColour = RGBToInt(255, 255, 255);
    // A, B, C steps per degree: a rotary move is walked a degree at a time,
    // so one beyond the step range is never walked.
    std::array<double, 3> rotaryResolution{};

    static DrawSettings fromConfig(const ConfigSnapshot& config);
    // Segments per arc scale: 12, or 12 div redval for the reduced graphic.
    int32_t arcres() const { return ReducedGraphic ? 12 / redval : 12; }
};

// What drawing one move produced.
struct MoveGeometry {
    double distance = 0;
    TExtent box;
    int32_t startN = 0;
    int32_t endN = -1; // startN - 1 when nothing was drawn
    // The distance is the length of the one segment drawn, as
    // ToolpathStore::segmentLength works it out from its nodes.
    bool segmentLength = false;
};

// Wrapped point of a position plus offsets, with the angles of the position.
TVector3f drawnPoint(const TNCPosition& p, const TNCPosition& offset);

class TNCLine {
public:
    // Draws the straight move from `current` to `next` into `Lines` (nullptr:
    // only measure) and advances `current` to `next`. Short segments of the
    // reduced graphic advance `redCnt`; one in redval + 1 of them is drawn.
    static MoveGeometry Create(TNCPosition& current, const TNCPosition& next,
                               const TNCPosition& offset, LineSet* Lines, int32_t& redCnt,
                               const DrawSettings& settings);

private:
    static void Interpolate(TNCPosition& current, const TNCPosition& next,
                            const TNCPosition& offset, LineSet* Lines, MoveGeometry& g,
                            const DrawSettings& settings);
};

// An arc's drawn points worked out apart from the set they go into.
struct ShapedArc {
    double distance = 0;
    double radius = 0;
    TExtent box;
    int32_t segments = 0;
};

class TNCArc {
public:
    // Plane 1 XY, 2 YZ, 3 XZ; e1, e2, c1, c2 in the plane's first and second
    // axes, e3 on its third; aae, bbe, cce the end angles. Advances `current`.
    static MoveGeometry Create(TNCPosition& current, double e1, double e2, double c1, double c2,
                               double e3, double aae, double bbe, double cce, LineSet* Lines,
                               int32_t plane, TArcOrientation orient, const TNCPosition& offset,
                               const DrawSettings& settings, double* radius = nullptr);
    // The points Create would draw from `current` (the start, the segments'
    // inner ends, the end: shaped.segments + 2) into `points`, with the
    // arc's measures, leaving any set alone; false, writing nothing, where
    // they are more than `capacity` or the start's angles turn the drawing.
    static bool Shape(const TNCPosition& current, double e1, double e2, double c1, double c2,
                      double e3, int32_t plane, TArcOrientation orient, const TNCPosition& offset,
                      const DrawSettings& settings, ShapedArc& shaped, TVector3f* points,
                      size_t capacity);
    // Create with the points Shape worked out from `current`.
    static MoveGeometry Place(TNCPosition& current, const ShapedArc& shaped,
                              const TVector3f* points, double e1, double e2, double e3, double aae,
                              double bbe, double cce, LineSet& Lines, int32_t plane);
    // Segments of the drawn arc before any rounding to the sweep: the full circle.
    static int32_t segmentCount(double radius, double sweepDeg, int32_t arcres);
    // Degrees swept from start to end angle (0..360) in the given sense.
    static double sweep(double startAngle, double endAngle, TArcOrientation orient);
};

// Angle in degrees, 0 to 360, of the vector (x, y).
double CartesianAngle(double x, double y);

class TGraphicTool {
public:
    TGraphicTool(int32_t Id, TColor tclr, TColor rapidColour, Scene* scene, double diameter,
                 double Length, int32_t lref);
    ~TGraphicTool();
    TGraphicTool(const TGraphicTool&) = delete;
    TGraphicTool& operator=(const TGraphicTool&) = delete;

    int32_t ID() const { return FID; }
    int32_t NCLine() const { return FLineRef; }
    TColor colour() const { return colour_; }
    double ToolDiameter() const { return FToolDiameter; }
    double ToolLength() const { return FToolLength; }
    bool Visible() const { return FVisible; }
    void setVisible(bool visible) { FVisible = visible; }

    void AddFeed(double feed, int32_t rn) { FFeedInfo.push_back({feed, rn}); }
    int32_t FeedCount() const { return static_cast<int32_t>(FFeedInfo.size()); }
    TFeedInfo Feed(int32_t i) const { return FFeedInfo[static_cast<size_t>(i)]; }
    float GetFeedByLine(int32_t line) const;

    void ResetSimulation();
    void StopSimulation();

    LineSet& Rapids() { return FRapids; }
    LineSet& LinearFeed() { return FLinearFeed; }
    LineSet& ArcFeed() { return FArcFeed; }
    PointSet& ContourNodes() { return FContourNodes; }
    const LineSet& Rapids() const { return FRapids; }
    const LineSet& LinearFeed() const { return FLinearFeed; }
    const LineSet& ArcFeed() const { return FArcFeed; }
    const PointSet& ContourNodes() const { return FContourNodes; }

    size_t memoryBytes() const;

private:
    std::vector<TFeedInfo> FFeedInfo;
    LineSet FRapids;
    LineSet FLinearFeed;
    LineSet FArcFeed;
    PointSet FContourNodes;
    double FToolDiameter;
    double FToolLength;
    int32_t FID;
    int32_t FLineRef;
    TColor colour_;
    bool FVisible = true;
    Scene* scene_;
};

} // namespace sparvel
