// The 3D view's plain math: camera and projections, the four views, the mouse
// rules, soft limits and the extents box, distance and time, tool and rotary
// placement, screen angles, picking, levels of detail and scan points.

#include "ui_base/scene/camera.h"
#include "ui_base/scene/overlay_texts.h"
#include "ui_base/scene/path_lod.h"
#include "ui_base/scene/path_strips.h"
#include "ui_base/scene/picking.h"
#include "ui_base/scene/scan_points.h"
#include "ui_base/scene/tool_placement.h"
#include "ui_base/scene/view_control.h"
#include "ui_base/scene/work_extents.h"

#include "tests/toolpath_model/model_fixture.h"
#include "toolpath/model/rotary_wrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace sparvel::scene {
namespace {

constexpr Viewport kVp{800, 600};

void expectNear(Vec3 a, Vec3 b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

WorkFrame frame(Vec3 min, Vec3 max) {
    WorkFrame w;
    w.compiledOK = true;
    w.zeroExtent = false;
    w.minExtent = min;
    w.maxExtent = max;
    w.xMin = -100;
    w.xMax = 200;
    w.yMin = 0;
    w.yMax = 400;
    return w;
}

TEST(CameraTest, ProjectionAndPickingRayAgree) {
    for (Projection style : {Projection::Perspective, Projection::Orthographic}) {
        SCOPED_TRACE(style == Projection::Perspective ? "perspective" : "orthographic");
        Camera c;
        c.style = style;
        c.target = {10, 20, 0};
        c.position = {60, -30, 80};
        const auto centre = c.worldToScreen(c.target, kVp);
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->x, 400, 1e-6);
        EXPECT_NEAR(centre->y, 300, 1e-6);
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{25, 30, -5}, Vec3{-10, 40, 12}}) {
            const auto s = c.worldToScreen(p, kVp);
            ASSERT_TRUE(s);
            EXPECT_GT(s->depth, 0);
            EXPECT_LT(s->depth, 1);
            const Ray r = c.screenRay(s->x, s->y, kVp);
            // The ray passes through the point.
            const double along = dot(p - r.origin, r.direction);
            expectNear(r.origin + r.direction * along, p, 1e-6);
        }
        // One unit at the target spans kFocalPx / distance pixels.
        const auto right = c.worldToScreen(c.screenToTargetPlane(500, 300, kVp), kVp);
        EXPECT_NEAR(right->x, 500, 1e-6);
    }
    Camera c;
    c.position = {0, -10, 0};
    EXPECT_FALSE(c.worldToScreen({0, -20, 0}, kVp)); // behind the camera
}

TEST(ViewTest, FourViewsFramedOnTheWork) {
    const WorkFrame w = frame({0, 0, 0}, {30, 40, 0}); // radius 50, centre (15, 20, 0)
    const Vec3 centre{15, 20, 0};
    struct Case {
        StandardView view;
        Vec3 direction; // from the target to the camera
    } cases[] = {
        {StandardView::Top, {0, -std::sin(0.01), std::cos(0.01)}},
        {StandardView::Left, {-1, 0, 0}},
        {StandardView::Front, {0, -1, 0}},
        {StandardView::Isometric, normalized({1, -1, 1})},
    };
    for (const Case& k : cases) {
        Camera c;
        SetView(c, k.view, w, {800, 1000}); // f = 1: distance 1.5 x radius
        expectNear(c.target, centre);
        const double r = k.view == StandardView::Isometric ? 50 * std::sqrt(3.0) : 50;
        EXPECT_NEAR(c.distance(), 1.5 * r, 1e-9);
        expectNear(normalized(c.position - c.target), k.direction, 1e-9);
    }
    // A larger view comes closer by the same factor.
    Camera big;
    SetView(big, StandardView::Front, w, {1600, 1600});
    EXPECT_NEAR(big.distance(), 0.75 * 50, 1e-9);
}

TEST(ViewTest, TopViewShowsXRightAndYUp) {
    Camera c;
    SetView(c, StandardView::Top, frame({0, 0, 0}, {30, 40, 0}), kVp);
    const auto o = *c.worldToScreen(c.target, kVp);
    const auto x = *c.worldToScreen(c.target + Vec3{10, 0, 0}, kVp);
    const auto y = *c.worldToScreen(c.target + Vec3{0, 10, 0}, kVp);
    EXPECT_GT(x.x, o.x + 5);
    EXPECT_NEAR(x.y, o.y, 0.5);
    EXPECT_LT(y.y, o.y - 5);
}

TEST(ViewTest, NothingCompiledLooksAtTheOriginAcrossTheSoftLimits) {
    WorkFrame w = frame({10, 10, 10}, {20, 20, 20});
    w.compiledOK = false;
    expectNear(LookAtWork(w), {});
    // Compiled or not, a work with extent gives its own diagonal.
    EXPECT_NEAR(GetWorkRadius(w), std::sqrt(300.0), 1e-9);
    w.zeroExtent = true;
    EXPECT_NEAR(GetWorkRadius(w), 500, 1e-9); // hypot(300, 400)
    w.compiledOK = true;
    expectNear(LookAtWork(w), {});
}

TEST(MouseTest, JumpsOrbitPanAndZoom) {
    Camera c;
    c.target = {0, 0, 0};
    c.position = {0, -100, 0};
    MouseRules m;
    m.press(100, 100);
    // A jump of 41 pixels only takes the new position.
    const Camera before = c;
    EXPECT_EQ(m.move(141, 100, kLeftButton, 0, c, kVp), MouseRules::Effect::None);
    EXPECT_EQ(c.position, before.position);
    EXPECT_EQ(m.mx(), 141);
    // 40 pixels turn the camera by 40 degrees around Z.
    EXPECT_EQ(m.move(101, 100, kLeftButton, kCtrl, c, kVp), MouseRules::Effect::Moved);
    expectNear(c.position, {100 * std::sin(40 * std::numbers::pi / 180),
                            -100 * std::cos(40 * std::numbers::pi / 180), 0},
               1e-9);
    EXPECT_NEAR(c.distance(), 100, 1e-9);

    // Pan: the point under the pointer stays under it.
    const Vec3 grabbed = c.screenToTargetPlane(101, 100, kVp);
    m.move(121, 90, kRightButton, 0, c, kVp);
    const auto s = *c.worldToScreen(grabbed, kVp);
    EXPECT_NEAR(s.x, 121, 1e-6);
    EXPECT_NEAR(s.y, 90, 1e-6);

    // Shift with the right button does nothing.
    const Vec3 at = c.position;
    EXPECT_EQ(m.move(130, 95, kRightButton, kShift, c, kVp), MouseRules::Effect::None);
    EXPECT_EQ(c.position, at);
}

TEST(MouseTest, CtrlRightZoomsAndStopsAtHalfAUnit) {
    Camera c;
    c.position = {0, -2, 0};
    MouseRules m;
    m.press(0, 0);
    EXPECT_EQ(m.move(-1, 0, kRightButton, kCtrl, c, kVp), MouseRules::Effect::Zoomed);
    EXPECT_NEAR(c.distance(), 2.06, 1e-12);
    for (int x = 0; x < 200; ++x)
        m.move(x, 0, kRightButton, kCtrl, c, kVp);
    EXPECT_LE(c.distance(), 0.5);
    EXPECT_GT(c.distance(), 0.5 * 0.97);
    const double stopped = c.distance();
    EXPECT_EQ(m.move(200, 0, kRightButton, kCtrl, c, kVp), MouseRules::Effect::None);
    EXPECT_EQ(c.distance(), stopped);
}

TEST(ExtentsTest, SoftLimitsOfEachAxisOnItsOwn) {
    ConfigSnapshot config;
    for (size_t k = 0; k < 3; ++k) {
        config.Axis[k].MinLim = -10;
        config.Axis[k].MaxLim = 100;
    }
    const Extents inside{{0, 0, -10}, {100, 50, 0}, {0, 0, 0}, {10, 10, 5}, std::nullopt};
    struct Case {
        const char* name;
        int axis;
        bool rapid;
        bool low;
        double value;
        bool out;
    } cases[] = {
        {"X feed over max", 0, false, false, 100.01, true},
        {"X at max", 0, false, false, 100, false},
        {"Y rapid over max", 1, true, false, 150, true},
        {"Y rapid under min", 1, true, true, -10.5, true},
        {"Z feed under min", 2, false, true, -11, true},
        {"Z rapid at min", 2, true, true, -10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Extents e = inside;
        Vec3& end = k.rapid ? (k.low ? e.rapidMin : e.rapidMax) : (k.low ? e.min : e.max);
        end[k.axis] = k.value;
        const Container c = SetContainer(e, config);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(c.outOfLimits[static_cast<size_t>(axis)], axis == k.axis && k.out);
        EXPECT_EQ(c.FileOutOfLimits, k.out);
    }
}

// A path drawn turned about a rotary axis: the limits bound where the axes
// travel, whichever way the drawing lies.
TEST(ExtentsTest, TheLimitsBoundTheTravelNotTheTurnedDrawing) {
    ConfigSnapshot config;
    config.Axis[0].MinLim = config.Axis[1].MinLim = 0;
    config.Axis[0].MaxLim = config.Axis[1].MaxLim = 500;
    config.Axis[2].MinLim = -100;
    config.Axis[2].MaxLim = 50;
    // A ring at X 100 drawn round the A axis' origin, Y and Z never moving.
    const Extents ring{{100, -45, -45}, {100, 45, 45}, {0, -45, -45}, {100, 45, 45},
                       Extents::Box{{0, 0, 0}, {100, 0, 45}}};
    EXPECT_FALSE(SetContainer(ring, config).FileOutOfLimits);
    // Y at -10 turned half a round is drawn at +10, inside; the axis is not.
    const Extents turned{{0, 10, 0}, {20, 10, 5}, {0, 10, 0}, {0, 10, 5},
                         Extents::Box{{0, -10, 0}, {20, -10, 5}}};
    const Container c = SetContainer(turned, config);
    EXPECT_TRUE(c.outOfLimits[1]);
    EXPECT_FALSE(c.outOfLimits[0] || c.outOfLimits[2]);
}

TEST(ExtentsTest, BoxAndTextsShowOnlyTheFeedMoves) {
    ConfigSnapshot config;
    config.Axis[1].MinLim = 0;
    config.Axis[1].MaxLim = 50;
    config.Axis[0].MaxLim = config.Axis[2].MaxLim = 1000;
    config.Axis[0].MinLim = config.Axis[2].MinLim = -1000;
    const Extents e{{0, 10, -2.5}, {120, 40, 0}, {0, -5, 0}, {120, 40, 5}, std::nullopt};
    const Container c = SetContainer(e, config);
    expectNear(c.size, {120, 30, 2.5});
    expectNear(c.centre, {60, 25, -1.25});
    EXPECT_EQ(c.texts[0], "X: 120.00");
    EXPECT_EQ(c.texts[1], "Y: 30.00");
    EXPECT_EQ(c.texts[2], "Z: 2.50");
    EXPECT_TRUE(c.outOfLimits[1]); // the rapids go below Y 0
    EXPECT_TRUE(c.FileOutOfLimits);
}

TEST(ExtentsTest, DistanceAndTimeTexts) {
    const auto d = ShowDistanceTime(3600 + 120 + 5.9, 0.5, 1234.56);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->estimatedTimeText, "01:02:06");
    EXPECT_NEAR(d->EstimatedTime, 3726.4, 1e-9);
    EXPECT_EQ(d->pathLengthText, "1234.6 mm");
    EXPECT_EQ(ShowDistanceTime(-5, 1, 0)->estimatedTimeText, "00:00:00");
    EXPECT_FALSE(ShowDistanceTime(std::numeric_limits<double>::infinity(), 0, 10));
}

TEST(PlacementTest, ToolAndTipFromTheBoardPosition) {
    ConfigSnapshot config;
    config.Axis[0].resolution = 100;
    config.Axis[1].resolution = 200;
    config.Axis[2].resolution = 400;
    config.Axis[3].resolution = 10;
    const TNCPosition p = stepsToPosition({1000, -400, 2000, 900, 0, 0}, config);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.z, 5);
    EXPECT_EQ(p.a, 90);
    EXPECT_EQ(p.b, 0); // no resolution
    const ToolPlacement t = UpdateToolPosition(p, 1.5, 50, config);
    expectNear(t.toolTip, {10, -2, 3.5});
    expectNear(t.toolBody, {10, -2, 28.5});
}

// A drawn point turned with the part comes back onto the machine position:
// the part's turn undoes the wrap, whatever the axes, senses and origins.
TEST(PlacementTest, WorkPartTurnUndoesTheDrawingWrap) {
    struct Case {
        const char* name;
        int aAlong, bAlong;
        int aSense;
        bool disableA;
        TNCPosition p;
    } cases[] = {
        {"A along X", 0, 1, 1, false, {10, 20, 30, 90, 0, 0}},
        {"A inverted, B along Y", 0, 1, -1, false, {5, -7, 12, 33, 21, 0}},
        {"A along Z, B along X, C", 2, 0, 1, false, {1, 2, 3, 15, -40, 70}},
        {"A not interpolated", 0, 1, 1, true, {10, 20, 30, 45, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ConfigSnapshot config;
        config.AAxisAlong = k.aAlong;
        config.BAxisAlong = k.bAlong;
        config.AAxisRotation = k.aSense;
        config.DisableRotationA = k.disableA;
        config.AAxisOriginX = 3;
        config.AAxisOriginY = -4;
        config.AAxisOriginZ = 10;
        config.BAxisOriginZ = 5;
        config.CAxisOriginX = 7;
        const RotaryWrap wrap = RotaryWrap::fromConfig(config);
        const TVector3f drawn =
            wrapPoint(wrap, toVector3f({k.p.x, k.p.y, k.p.z}), k.p.a, k.p.b, k.p.c);
        const ToolPlacement t = UpdateToolPosition(k.p, 0, 10, config);
        expectNear(t.workPart.transformPoint(toVec(drawn)), {k.p.x, k.p.y, k.p.z}, 1e-3);
        if (k.disableA) {
            EXPECT_EQ(t.angles.a, 0);
        }
    }
}

TEST(PlacementTest, TableDirectionAndRotatedOrigin) {
    ConfigSnapshot config; // A along X, B along Y, C along Z
    config.AAxisOriginZ = 10;
    const TableDirection d = FindTableDirection({0, 0, 90}, config);
    expectNear(d.direction, {0, -1, 0}, 1e-12);
    expectNear(d.up, {1, 0, 0}, 1e-12);
    // The origin turned a quarter about the A axis 10 above it.
    expectNear(GetRotatedOrigin({90, 0, 0}, config), {0, -10, 10}, 1e-12);
    expectNear(GetRotatedOrigin({0, 0, 0}, config), {}, 1e-12);
}

TEST(PlacementTest, RedrawOnlyWhenTheToolShowsAPixelAway) {
    // Looking down on the tip: a move along X is a move along the screen's x.
    Camera c;
    c.target = {0, 0, 0};
    c.position = {0, -1, 100};
    const double mmPerPixel = 1 / c.pixelsPerUnit();
    ToolPlacement drawn;
    struct Case {
        const char* what;
        Vec3 tipMove;      // in mm, X in pixels
        double angleA = 0; // degrees
        bool redraw;
    } cases[] = {
        {"still", {0, 0, 0}, 0, false},
        {"half a pixel", {0.5 * mmPerPixel, 0, 0}, 0, false},
        {"just short of a pixel", {0.99 * mmPerPixel, 0, 0}, 0, false},
        {"just over a pixel", {1.01 * mmPerPixel, 0, 0}, 0, true},
        {"two pixels back", {-2 * mmPerPixel, 0, 0}, 0, true},
        {"towards the camera", {0, 0, 0.5 * mmPerPixel}, 0, false},
        {"a rotary axis turns", {0, 0, 0}, 0.001, true},
    };
    for (const Case& k : cases) {
        ToolPlacement now = drawn;
        now.toolTip = drawn.toolTip + k.tipMove;
        now.angles.a = k.angleA;
        EXPECT_EQ(toolMovedOnScreen(c, kVp, drawn, now), k.redraw) << k.what;
    }
    // Behind the camera no pixel can be measured: any move redraws.
    ToolPlacement behind;
    behind.toolTip = {0, 0, 200};
    ToolPlacement moved = behind;
    moved.toolTip.x += 1e-6;
    EXPECT_FALSE(toolMovedOnScreen(c, kVp, behind, behind));
    EXPECT_TRUE(toolMovedOnScreen(c, kVp, behind, moved));
}

TEST(OverlayTest, ScreenAnglesNeverUpsideDown) {
    Camera c;
    c.position = {0, -100, 0}; // front view: X right, Z up
    struct Case {
        Vec3 v;
        double angle;
    } cases[] = {
        {{1, 0, 0}, 0}, {{0, 0, 1}, 90}, {{-1, 0, 1}, 315}, {{-1, 0, 0}, 0}, {{-1, 0, -1}, 45},
        {{1, 0, -1}, 315},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(GetVectorToScreenAngle(c, kVp, {}, k.v), k.angle, 1e-9);
}

TEST(OverlayTest, ValidScreenIntegersAndTexts) {
    EXPECT_TRUE(IsValidInteger(0));
    EXPECT_TRUE(IsValidInteger(2147483646.5));
    EXPECT_FALSE(IsValidInteger(2147483647.0));
    EXPECT_FALSE(IsValidInteger(-2147483648.0));
    EXPECT_FALSE(IsValidInteger(std::nan("")));
    EXPECT_EQ(cycleText(2, 5), "Ciclo 2 di 5");
    EXPECT_EQ(feedSpeedText(1500, 100, 12000), "F= 1500.0 (OVR 100.0) S=12000");
    EXPECT_EQ(scanText(37, "1200", 12.34), "3D Scan: 37 punti acquisiti (1200 punti/ora) 12.3% Completato");
    EXPECT_EQ(scanText(0, "", 0), "3D Scan: 0 punti acquisiti 0.0% Completato")
        << "no rate before the first one";
}

TEST(ScanTest, EmptyEntriesAreSkipped) {
    ConfigSnapshot config;
    config.Axis[0].resolution = config.Axis[1].resolution = config.Axis[2].resolution = 100;
    std::vector<TScanDataPoint> buffer(41, TScanDataPoint{100, 200, -50});
    for (size_t i : {0u, 7u, 39u})
        buffer[i].x = kEmptyScanEntry;
    buffer[40] = {500, 500, 500}; // past the 40 the board fills
    std::vector<TVector3f> points;
    EXPECT_EQ(AddPointsToScan(buffer, config, points), 37);
    ASSERT_EQ(points.size(), 37u);
    EXPECT_EQ(points[0], (TVector3f{1, 2, -0.5f}));
}

TEST(LodTest, StraightConnectedRunsMergeAndColoursBreakThem) {
    std::vector<TVector3f> nodes;
    std::vector<uint32_t> colours;
    const auto segment = [&](TVector3f a, TVector3f b, uint32_t colour) {
        nodes.insert(nodes.end(), {a, b});
        colours.insert(colours.end(), {colour, colour});
    };
    for (int i = 0; i < 40; ++i) // a straight chain along X
        segment({i * 1.0f, 0, 0}, {(i + 1) * 1.0f, 0, 0}, 1);
    segment({40, 0, 0}, {41, 0, 0}, 2);           // continues in another colour
    segment({50, 5, 0}, {51, 5, 0}, 2);           // not connected
    segment({51, 5, 0}, {52, 6, 0}, 2);           // a corner
    const auto nodeAt = [&](uint32_t i) { return nodes[i]; };
    const auto colourAt = [&](uint32_t i) { return colours[i]; };
    const auto coarse = coarseSegments(nodeAt, colourAt, nodes.size(), {}, 0.1f);
    // 40 straight segments in runs of at most 16: 16, 16, 8; then the colour
    // change, the gap and the corner each keep their own segment.
    const std::vector<uint32_t> expected = {0, 31, 32, 63, 64, 79, 80, 81, 82, 83, 84, 85};
    EXPECT_EQ(coarse, expected);
    // A copy of the copy merges its segments in turn.
    const auto coarser = coarseSegments(nodeAt, colourAt, nodes.size(), coarse, 0.1f);
    EXPECT_EQ(coarser.size(), 2u * 4);
    EXPECT_EQ(coarser[1], 79u);
}

TEST(LodTest, ACurveMergesOnlyWithinTheTolerance) {
    // A quarter circle of radius 10 in 90 segments.
    std::vector<TVector3f> nodes;
    for (int i = 0; i < 90; ++i) {
        const double a0 = i * std::numbers::pi / 180, a1 = (i + 1) * std::numbers::pi / 180;
        nodes.push_back({static_cast<float>(10 * std::cos(a0)), static_cast<float>(10 * std::sin(a0)), 0});
        nodes.push_back({static_cast<float>(10 * std::cos(a1)), static_cast<float>(10 * std::sin(a1)), 0});
    }
    const auto nodeAt = [&](uint32_t i) { return nodes[i]; };
    const auto colourAt = [](uint32_t) { return 1u; };
    for (float tolerance : {0.001f, 0.01f, 0.05f}) {
        const auto coarse = coarseSegments(nodeAt, colourAt, nodes.size(), {}, tolerance);
        // Every dropped node stays within the tolerance of the segment drawn for it.
        size_t k = 0;
        for (size_t s = 0; s < coarse.size(); s += 2) {
            for (; k < coarse[s + 1]; k += 2)
                EXPECT_LE(distanceToChord(nodes[k], nodes[coarse[s]], nodes[coarse[s + 1]]),
                          tolerance * 1.001f);
            k = coarse[s + 1] + 1;
        }
        if (tolerance < 0.002f) {
            EXPECT_EQ(coarse.size(), 2u * 90); // two segments bulge 0.0015 from their chord
        } else {
            EXPECT_LT(coarse.size(), 2u * 30);
        }
    }
}

// A line set as nodes taken two by two, with a colour for each node.
struct Segments {
    std::vector<TVector3f> nodes;
    std::vector<uint32_t> colours;
    void add(TVector3f a, TVector3f b, uint32_t colour = 1) {
        nodes.insert(nodes.end(), {a, b});
        colours.insert(colours.end(), {colour, colour});
    }
    PathStrips plan() const {
        return planStrips(nodes.size() / 2, [this](size_t s) {
            return nodes[2 * s - 1] == nodes[2 * s] && colours[2 * s - 1] == colours[2 * s];
        });
    }
};

TEST(StripTest, JoinedSegmentsShareTheirNodeAndEveryNodeFindsItsVertex) {
    Segments chain; // 6 joined, a colour change, 3 joined, a gap, 2 joined
    for (int i = 0; i < 6; ++i)
        chain.add({i * 1.0f, 0, 0}, {(i + 1) * 1.0f, 0, 0});
    chain.add({6, 0, 0}, {6, 1, 0}, 2);
    chain.add({6, 1, 0}, {6, 2, 0}, 2);
    chain.add({6, 2, 0}, {6, 3, 0}, 2);
    chain.add({9, 9, 0}, {9, 8, 0}, 2);
    chain.add({9, 8, 0}, {9, 7, 1}, 2);
    Segments apart; // no segment starts where another ended
    for (int i = 0; i < 5; ++i)
        apart.add({i * 2.0f, 0, 0}, {i * 2.0f + 1, 0, 0});
    Segments pairs; // joined in twos: strips would hold more than pairs
    for (int i = 0; i < 6; ++i)
        pairs.add({i * 5.0f, 0, 0}, {i * 5.0f + 1, 0, 0}), pairs.add({i * 5.0f + 1, 0, 0}, {i * 5.0f + 2, 0, 0});
    struct Case {
        const char* what;
        const Segments& set;
        std::vector<uint32_t> runStarts;
        size_t vertices;
    };
    const Segments none;
    for (const Case& c : {Case{"chains", chain, {0, 6, 9}, 14}, Case{"apart", apart, {}, 10},
                          Case{"pairs", pairs, {}, 24}, Case{"empty", none, {}, 0}}) {
        SCOPED_TRACE(c.what);
        const PathStrips plan = c.set.plan();
        EXPECT_EQ(plan.runStarts, c.runStarts);
        EXPECT_EQ(plan.vertexCount(), c.vertices);
        std::vector<uint32_t> buffer; // the node each vertex shows
        forEachVertexNode(plan, [&](uint32_t n) { buffer.push_back(n); });
        ASSERT_EQ(buffer.size(), c.vertices);
        for (uint32_t n = 0; n < c.set.nodes.size(); ++n) {
            const uint32_t v = plan.vertexOf(n);
            ASSERT_LT(v, buffer.size()) << "node " << n;
            EXPECT_EQ(c.set.nodes[buffer[v]], c.set.nodes[n]) << "node " << n;
            EXPECT_EQ(c.set.colours[buffer[v]], c.set.colours[n]) << "node " << n;
        }
        // Each strip draws its segments from its own vertices alone.
        size_t first = 0;
        for (size_t r = 0; r < plan.runStarts.size(); ++r) {
            EXPECT_EQ(plan.vertexOf(2 * plan.runStarts[r]), first);
            first += plan.runLength(r) + 1;
        }
    }
}

// The pieces a long path is drawn in: every vertex and every strip exactly
// once, in order, none beyond the limit but a strip longer than it alone.
TEST(StripTest, PiecesCoverThePathInOrderWithinTheLimit) {
    struct Case {
        const char* what;
        std::vector<int> counts;
        std::vector<std::pair<size_t, size_t>> pieces;
    };
    for (const Case& c : {Case{"fits", {3, 4, 3}, {{0, 3}}}, Case{"splits", {6, 4, 2, 8, 1}, {{0, 2}, {2, 4}, {4, 5}}},
                          Case{"one too long", {4, 12, 4}, {{0, 1}, {1, 2}, {2, 3}}}, Case{"none", {}, {}}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<size_t, size_t>> pieces;
        forEachStripPiece(c.counts, 10, [&](size_t from, size_t to) { pieces.emplace_back(from, to); });
        EXPECT_EQ(pieces, c.pieces);
    }
    for (const size_t total : {size_t{0}, size_t{8}, size_t{10}, size_t{11}, size_t{25}}) {
        size_t next = 0;
        forEachPiece(total, 10, [&](size_t first, size_t count) {
            EXPECT_EQ(first, next) << total;
            EXPECT_GT(count, 0u) << total;
            EXPECT_LE(count, 10u) << total;
            next = first + count;
        });
        EXPECT_EQ(next, total);
    }
}

class PickTest : public sparvel::testing::ModelTest {};

TEST_F(PickTest, NearestVisibleMoveUnderThePointer) {
    start();
    m().Selecttool(1, 1);
    feed(100, 0, 0, 2);
    m().Selecttool(2, 3);
    feed(100, 100, 0, 4);
    Camera c;
    c.target = {50, 50, 0};
    c.position = {50, 50, 300};
    c.position.y -= 0.01;
    const Mat4 part = Mat4::identity();
    const auto mid = *c.worldToScreen({50, 0, 0}, kVp);
    auto hit = pickObject(m(), c, kVp, part, mid.x + 1, mid.y + 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->line, 2);
    const auto side = *c.worldToScreen({100, 50, 0}, kVp);
    ASSERT_TRUE(pickObject(m(), c, kVp, part, side.x, side.y));
    EXPECT_EQ(pickObject(m(), c, kVp, part, side.x, side.y)->line, 4);
    EXPECT_FALSE(pickObject(m(), c, kVp, part, mid.x, mid.y + 20));
    // A hidden tool's moves cannot be picked.
    m().HideTool(m().Tool(0));
    EXPECT_FALSE(pickObject(m(), c, kVp, part, mid.x, mid.y));
}

} // namespace
} // namespace sparvel::scene
