// Drawing and measuring single toolpath objects: segments and nodes of straight
// moves, rotary interpolation and wrapping, arc segment counts, the reduced
// graphic, tool feed lists and positions along an object.

#include "toolpath/model/nc_graph_objects.h"
#include "toolpath/model/toolpath_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sparvel {
namespace {

TNCPosition at(double x, double y = 0, double z = 0, double a = 0, double b = 0, double c = 0) {
    return {x, y, z, a, b, c};
}

struct LineCase {
    const char* name;
    TNCPosition from, to;
    int segments;
};

TEST(TNCLineTest, SegmentsFollowTheLargestRotaryChange) {
    const LineCase cases[] = {
        {"no rotary change", at(0), at(10, 5, 1), 1},
        {"A by 90 degrees", at(0), at(0, 0, 0, 90), 90},
        {"A and B by 10, C unchanged", at(0), at(5, 0, 0, 10, 10), 10},
        {"A by a fraction of a degree", at(0), at(1, 0, 0, 0.3), 1},
        {"C back by 45.5 degrees (ties to even)", at(0, 0, 0, 0, 0, 45.5), at(0), 46},
    };
    DrawSettings draw;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineSet lines(RGBToInt(1, 2, 3), kSolidPattern);
        TNCPosition current = c.from;
        int32_t counter = 0;
        const MoveGeometry g = TNCLine::Create(current, c.to, {}, &lines, counter, draw);
        EXPECT_EQ(lines.nodeCount(), 2 * c.segments);
        EXPECT_EQ(g.startN, 0);
        EXPECT_EQ(g.endN, 2 * c.segments - 1);
        // The move ends exactly on its target, whatever the number of steps.
        EXPECT_EQ(current.a, c.to.a);
        EXPECT_EQ(current.c, c.to.c);
        EXPECT_EQ(current.x, c.to.x);
    }
}

TEST(TNCLineTest, DistanceAndBoxIncludeTheOffsets) {
    DrawSettings draw;
    LineSet lines(0, kSolidPattern);
    TNCPosition current = at(0, 0, 0);
    int32_t counter = 0;
    const MoveGeometry g =
        TNCLine::Create(current, at(3, 4, 0), at(10, 20, 30), &lines, counter, draw);
    EXPECT_DOUBLE_EQ(g.distance, 5.0);
    EXPECT_EQ(lines.node(0), (TVector3f{10, 20, 30}));
    EXPECT_EQ(lines.node(1), (TVector3f{13, 24, 30}));
    EXPECT_EQ(g.box.min, (TVector3f{10, 20, 30}));
    EXPECT_EQ(g.box.max, (TVector3f{13, 24, 30}));
}

TEST(TNCLineTest, ReducedGraphicDrawsOneShortSegmentInRedvalPlusOne) {
    DrawSettings draw;
    draw.ReducedGraphic = true;
    draw.redval = 2; // ReductionValue item 0
    LineSet lines(0, kSolidPattern);
    TNCPosition current = at(0);
    int32_t counter = 0;
    std::vector<int> drawn;
    for (int i = 1; i <= 9; ++i) {
        const MoveGeometry g = TNCLine::Create(current, at(0.5 * i), {}, &lines, counter, draw);
        if (g.endN >= g.startN)
            drawn.push_back(i);
        EXPECT_DOUBLE_EQ(g.distance, 0.5); // measured whether drawn or not
    }
    EXPECT_EQ(drawn, (std::vector<int>{3, 6, 9}));

    // Longer moves are always drawn and leave the counter alone; so is a
    // rotary move, however short.
    counter = 1;
    TNCLine::Create(current, at(10), {}, &lines, counter, draw);
    EXPECT_EQ(counter, 1);
    const int before = lines.nodeCount();
    TNCLine::Create(current, at(10, 0, 0, 0.2), {}, &lines, counter, draw);
    EXPECT_EQ(lines.nodeCount(), before + 2);
}

TEST(RotaryWrapTest, PointsTurnAboutTheAxisTheyAreParallelTo) {
    ConfigSnapshot config;
    config.AAxisAlong = 0; // A about X
    config.AAxisOriginZ = 10;
    RotaryWrap wrap = RotaryWrap::fromConfig(config);
    // A point 10 above the axis turned by A = 90 degrees: theta = -90 about X
    // takes it to the -Y side of the axis.
    const TVector3f p = wrapPoint(wrap, {5, 0, 20}, 90, 0, 0);
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, -10, 1e-5);
    EXPECT_NEAR(p.z, 10, 1e-5);

    config.AAxisRotation = -1; // inverted rotation turns the other way
    wrap = RotaryWrap::fromConfig(config);
    EXPECT_NEAR(wrapPoint(wrap, {5, 0, 20}, 90, 0, 0).y, 10, 1e-5);

    config.DisableRotationA = true; // "Not interpolated"
    wrap = RotaryWrap::fromConfig(config);
    EXPECT_EQ(wrapPoint(wrap, {5, 0, 20}, 90, 0, 0), (TVector3f{5, 0, 20}));

    // B about Y turns by +angle, C about Z by -angle.
    config = {};
    wrap = RotaryWrap::fromConfig(config);
    const TVector3f b = wrapPoint(wrap, {1, 0, 0}, 0, 90, 0);
    EXPECT_NEAR(b.z, -1, 1e-6);
    const TVector3f c = wrapPoint(wrap, {1, 0, 0}, 0, 0, 90);
    EXPECT_NEAR(c.y, 1, 1e-6);
}

TEST(TNCLineTest, ARotaryMoveIsDrawnOnTheTurningPart) {
    ConfigSnapshot config;
    DrawSettings draw = DrawSettings::fromConfig(config); // A about X through the origin
    LineSet lines(0, kSolidPattern);
    TNCPosition current = at(0, 0, 10);
    int32_t counter = 0;
    const MoveGeometry g = TNCLine::Create(current, at(0, 0, 10, 180), {}, &lines, counter, draw);
    ASSERT_EQ(lines.nodeCount(), 360);
    // Half a turn of a point 10 from the axis: a half circle, length 10 pi.
    EXPECT_NEAR(g.distance, 10 * std::numbers::pi, 0.01);
    EXPECT_NEAR(lines.node(359).z, -10, 1e-4);
    EXPECT_NEAR(g.box.min.z, -10, 1e-4);
    EXPECT_NEAR(g.box.min.y, -10, 1e-4);
}

struct ArcCase {
    const char* name;
    TNCPosition start;
    double e1, e2, c1, c2;
    TArcOrientation orient;
    bool reduced;
    double sweep;
    int segcnt;
};

TEST(TNCArcTest, SegmentCountsAndSweeps) {
    const ArcCase cases[] = {
        {"full circle r50", at(50, 0), 50, 0, 0, 0, TArcOrientation::aoCCW, false, 360, 120},
        {"quarter ccw r50", at(50, 0), 0, 50, 0, 0, TArcOrientation::aoCCW, false, 90, 30},
        {"three quarters cw r50", at(50, 0), 0, 50, 0, 0, TArcOrientation::aoCW, false, 270, 90},
        {"full circle reduced, redval 3", at(50, 0), 50, 0, 0, 0, TArcOrientation::aoCW, true, 360,
         40},
        {"tiny arc: no segments", at(0.01, 0), 0, 0.01, 0, 0, TArcOrientation::aoCCW, false, 90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawSettings draw;
        draw.ReducedGraphic = c.reduced;
        draw.redval = 3;
        LineSet lines(0, kSolidPattern);
        TNCPosition current = c.start;
        const MoveGeometry g = TNCArc::Create(current, c.e1, c.e2, c.c1, c.c2, 0, 0, 0, 0, &lines,
                                              1, c.orient, {}, draw);
        const double radius = std::hypot(c.e1 - c.c1, c.e2 - c.c2);
        EXPECT_NEAR(g.distance, c.sweep * std::numbers::pi / 180 * radius, 1e-9);
        // Start node, every inner point twice, end node.
        EXPECT_EQ(lines.nodeCount(), 2 * c.segcnt + 2);
        EXPECT_EQ(current.x, c.e1);
        EXPECT_EQ(current.y, c.e2);
        // Every drawn point lies on the circle.
        for (int32_t n = 0; n < lines.nodeCount(); ++n)
            EXPECT_NEAR(std::hypot(lines.node(n).x - c.c1, lines.node(n).y - c.c2), radius, 1e-4);
    }
}

TEST(TNCArcTest, InnerPointsAreTheLibrarysCosinesAndSinesToTheBit) {
    // The drawn points come from a pair turned step by step; they must be the
    // floats the library's cosine and sine give for every angle. All arcs go
    // into one set: the first ones node by node as it grows, the later ones
    // straight into its room.
    std::mt19937_64 random(1212);
    std::uniform_real_distribution<double> unit(0, 1);
    DrawSettings draw;
    LineSet lines(0, kSolidPattern);
    for (int k = 0; k < 3000; ++k) {
        const double radius = std::pow(10.0, -1 + 4.5 * unit(random));
        const double cx = 2000 * unit(random) - 1000, cy = 2000 * unit(random) - 1000;
        const double from = 2 * std::numbers::pi * unit(random);
        const double to = 2 * std::numbers::pi * unit(random);
        const TNCPosition offset = at(unit(random) * 50, -unit(random) * 50, 3);
        const auto orient = k % 2 ? TArcOrientation::aoCW : TArcOrientation::aoCCW;
        const double e1 = cx + radius * std::cos(to), e2 = cy + radius * std::sin(to);
        TNCPosition current = at(cx + radius * std::cos(from), cy + radius * std::sin(from));
        const TNCPosition start = current;
        const MoveGeometry g =
            TNCArc::Create(current, e1, e2, cx, cy, 0, 0, 0, 0, &lines, 1, orient, offset, draw);

        const double startAngle = CartesianAngle(start.x - cx, start.y - cy);
        const double sweep = TNCArc::sweep(startAngle, CartesianAngle(e1 - cx, e2 - cy), orient);
        const double r = std::hypot(e1 - cx, e2 - cy);
        const int32_t segments = TNCArc::segmentCount(r, sweep, draw.arcres());
        ASSERT_EQ(g.endN - g.startN + 1, 2 * segments + 2);
        ASSERT_EQ(lines.nodeCount(), g.endN + 1);
        const TVector3f startNode = lines.node(g.startN), endNode = lines.node(g.endN);
        ASSERT_EQ(startNode, toVector3f(start.x + offset.x, start.y + offset.y, offset.z));
        ASSERT_EQ(endNode, toVector3f(e1 + offset.x, e2 + offset.y, offset.z));
        const double step = (orient == TArcOrientation::aoCW ? -sweep : sweep) / segments;
        double angle = startAngle;
        for (int32_t i = 1; i <= segments; ++i) {
            angle += step;
            const double rad = angle * std::numbers::pi / 180.0;
            const double first = cx + r * std::cos(rad), second = cy + r * std::sin(rad);
            const TVector3f drawn = lines.node(g.startN + 2 * i - 1);
            ASSERT_EQ(drawn.x, static_cast<float>(first + offset.x)) << k << " " << i;
            ASSERT_EQ(drawn.y, static_cast<float>(second + offset.y)) << k << " " << i;
            ASSERT_EQ(drawn, lines.node(g.startN + 2 * i));
        }
    }
}

TEST(TNCArcTest, AnArcAtATurnedRotaryAxisIsDrawnOnTheTurnedPart) {
    // Every point of an arc cut with A at 30 degrees is the point at no
    // angle turned by A; with A not interpolated, or at no angle, none is.
    ConfigSnapshot config;
    config.AAxisOriginZ = 5;
    struct Case {
        bool disabled;
        double a;
        bool turned;
    };
    for (const Case c : {Case{false, 30, true}, Case{true, 30, false}, Case{false, 0, false}}) {
        config.DisableRotationA = c.disabled;
        const DrawSettings draw = DrawSettings::fromConfig(config);
        LineSet plain(0, kSolidPattern), drawn(0, kSolidPattern);
        TNCPosition at0 = at(3, 0, 1), atA = at(3, 0, 1, c.a);
        TNCArc::Create(at0, -3, 0, 0, 0, 1, 0, 0, 0, &plain, 1, TArcOrientation::aoCCW, {}, draw);
        TNCArc::Create(atA, -3, 0, 0, 0, 1, c.a, 0, 0, &drawn, 1, TArcOrientation::aoCCW, {}, draw);
        ASSERT_EQ(drawn.nodeCount(), plain.nodeCount());
        ASSERT_GT(drawn.nodeCount(), 10);
        for (int32_t i = 0; i < drawn.nodeCount(); ++i) {
            const TVector3f expected =
                c.turned ? wrapPoint(draw.wrap, plain.node(i), c.a, 0, 0) : plain.node(i);
            ASSERT_EQ(drawn.node(i), expected) << i;
        }
        if (c.turned) {
            EXPECT_NE(drawn.node(1), plain.node(1));
        }
    }
}

TEST(TNCArcTest, PlanesMapTheirAxesAndTheThirdAxisClimbs) {
    DrawSettings draw;
    // YZ plane: first Y, second Z, third X; a half circle climbing X by 4.
    LineSet lines(0, kSolidPattern);
    TNCPosition current = at(0, 10, 0);
    TNCArc::Create(current, -10, 0, 0, 0, 4, 0, 0, 0, &lines, 2, TArcOrientation::aoCCW, {}, draw);
    EXPECT_EQ(current.x, 4);
    EXPECT_EQ(current.y, -10);
    const TVector3f mid = lines.node(lines.nodeCount() / 2);
    EXPECT_NEAR(mid.z, 10, 0.1); // passes over the top at Z = 10
    EXPECT_NEAR(mid.x, 2, 0.1);  // halfway up the third axis
}

TEST(LineSetTest, NodesGreyedOnTheirOwnKeepTheirColourAsTheSetGrows) {
    const TColor blue = RGBToInt(0, 0, 255);
    LineSet set(blue, kSolidPattern);
    auto colours = [&] {
        std::string out;
        for (int32_t i = 0; i < set.nodeCount(); ++i)
            out += set.nodeColour(i) == kGreyNodeColour ? 'g' : 'b';
        return out;
    };
    for (int k = 0; k < 4; ++k)
        set.AddNode({static_cast<float>(k), 0, 0});
    EXPECT_EQ(colours(), "bbbb");
    set.setNodesGrey(1, 2, true);
    set.AddNode({4, 0, 0}); // a node added later takes the set's colour
    EXPECT_EQ(colours(), "bggbb");
    set.setNodesGrey(3, 99, true); // past the end: up to the last node
    set.setNodesGrey(2, 1, false); // an empty range changes nothing
    EXPECT_EQ(colours(), "bgggg");
    set.setAllGrey(false);
    EXPECT_EQ(colours(), "bbbbb");
    set.setAllGrey(true);
    set.AddNode({5, 0, 0});
    set.setNodesGrey(0, 0, false);
    EXPECT_EQ(colours(), "bggggg");
}

TEST(LineSetTest, OneColourOfTheFirstNodesOrNone) {
    const TColor blue = RGBToInt(0, 0, 255);
    struct Case {
        const char* what;
        std::function<void(LineSet&)> greying;
        int32_t count;
        std::optional<TColor> colour;
    };
    const Case cases[] = {
        {"as compiled", [](LineSet&) {}, 6, blue},
        {"all grey", [](LineSet& s) { s.setAllGrey(true); }, 6, kGreyNodeColour},
        {"one node grey", [](LineSet& s) { s.setNodesGrey(4, 4, true); }, 6, std::nullopt},
        {"the grey node not asked for", [](LineSet& s) { s.setNodesGrey(4, 4, true); }, 4, blue},
        {"the first node grey", [](LineSet& s) { s.setNodesGrey(0, 0, true); }, 6, std::nullopt},
        // Nodes past those greyed on their own follow the whole set's grey.
        {"own nodes grey, later ones follow the set",
         [](LineSet& s) {
             s.setNodesGrey(0, 1, true);
             s.AddNode({9, 9, 9});
         },
         7, std::nullopt},
        {"all grey, one node back in colour",
         [](LineSet& s) {
             s.setAllGrey(true);
             s.setNodesGrey(1, 1, false);
         },
         6, std::nullopt},
        {"no nodes asked for", [](LineSet& s) { s.setNodesGrey(0, 2, true); }, 0, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineSet set(blue, kSolidPattern);
        for (int k = 0; k < 6; ++k)
            set.AddNode({static_cast<float>(k), 0, 0});
        c.greying(set);
        EXPECT_EQ(set.singleColour(c.count), c.colour);
    }
}

TEST(TGraphicToolTest, FeedByLine) {
    TGraphicTool tool(1, 0, 0, nullptr, 5, 50, 0);
    EXPECT_EQ(tool.GetFeedByLine(5), 0.0f);
    tool.AddFeed(100, 10);
    tool.AddFeed(200, 20);
    tool.AddFeed(300, 30);
    const std::pair<int, float> cases[] = {{5, 100},  {10, 100}, {19, 100},
                                           {20, 200}, {29, 200}, {99, 300}};
    for (auto [line, feed] : cases)
        EXPECT_EQ(tool.GetFeedByLine(line), feed) << "line " << line;
}

TEST(TGraphicToolTest, SetsInTheSceneWithTheirLooks) {
    Scene scene;
    {
        TGraphicTool tool(2, RGBToInt(0, 0, 255), RGBToInt(255, 255, 255), &scene, 5, 50, 7);
        EXPECT_EQ(scene.lineSets(kWorkPartObject).size(), 3u);
        ASSERT_EQ(scene.pointSets(kWorkPartObject).size(), 1u);
        EXPECT_EQ(tool.Rapids().LinePattern, kDashedPattern);
        EXPECT_EQ(tool.Rapids().LineColor, RGBToInt(255, 255, 255));
        EXPECT_EQ(tool.LinearFeed().LinePattern, kSolidPattern);
        EXPECT_EQ(tool.ArcFeed().LineColor, RGBToInt(0, 0, 255));
        EXPECT_FALSE(tool.LinearFeed().NodesVisible);
        EXPECT_TRUE(tool.LinearFeed().SegmentMode);
        const PointSet& contour = tool.ContourNodes();
        EXPECT_EQ(contour.PointSize, 4.0f);
        EXPECT_EQ(contour.Color, RGBToInt(255, 0, 0));
        EXPECT_TRUE(contour.Smooth);

        tool.LinearFeed().AddNode({0, 0, 0});
        tool.LinearFeed().AddNode({1, 0, 0});
        tool.ResetSimulation();
        EXPECT_EQ(tool.LinearFeed().nodeColour(1), kGreyNodeColour);
        tool.StopSimulation();
        EXPECT_EQ(tool.LinearFeed().nodeColour(1), RGBToInt(0, 0, 255));
    }
    EXPECT_TRUE(scene.lineSets(kWorkPartObject).empty());
    EXPECT_TRUE(scene.pointSets(kWorkPartObject).empty());
}

// A store with one tool and the given straight moves from the origin.
struct StoreFixture {
    ToolpathStore store;
    TGraphicTool* tool = nullptr;
    TNCPosition current;
    int32_t counter = 0;
    DrawSettings draw;

    StoreFixture() {
        store.clear({}, {});
        auto t = std::make_unique<TGraphicTool>(0, 0, 0, nullptr, 5, 50, 1);
        tool = t.get();
        store.addTool(std::move(t), current);
    }
    int32_t line(const TNCPosition& to, int32_t lineRef) {
        store.setDrawSettings(draw);
        const MoveGeometry g = TNCLine::Create(current, to, {}, &tool->LinearFeed(), counter, draw);
        return store.addMove({LineSetKind::Linear, lineRef, g.startN, g.endN, g.distance, 600},
                             current);
    }
};

TEST(GetLerpPositionTest, WalksTheDrawnSegments) {
    StoreFixture f;
    const int32_t i = f.line(at(10), 2);
    TNCGraphObject o = f.store.object(i);
    double distance = 4;
    TNCPosition p;
    ASSERT_TRUE(o.GetLerpPosition(distance, p));
    EXPECT_NEAR(p.x, 4, 1e-6);

    // Beyond the object: false, and the distance is reduced by its length.
    distance = 12.5;
    EXPECT_FALSE(o.GetLerpPosition(distance, p));
    EXPECT_DOUBLE_EQ(distance, 2.5);
}

TEST(GetLerpPositionTest, RotaryAnglesAdvanceWithTheSegments) {
    StoreFixture f;
    f.line(at(0, 0, 10), 1);
    const int32_t i = f.line(at(0, 0, 10, 90), 2);
    TNCGraphObject o = f.store.object(i);
    double distance = o.Distance() * 0.25;
    TNCPosition p;
    ASSERT_TRUE(o.GetLerpPosition(distance, p));
    EXPECT_NEAR(p.a, 22.5, 0.05);
    EXPECT_NEAR(p.y, -10 * std::sin(22.5 * std::numbers::pi / 180), 0.01);
}

TEST(GetLerpPositionTest, ALineLeftOutOfTheReducedDrawingStillTakesItsLength) {
    StoreFixture f;
    f.draw.ReducedGraphic = true;
    const int32_t first = f.line(at(0.5), 1); // counted, not drawn
    TNCGraphObject o = f.store.object(first);
    ASSERT_LT(o.EndN(), o.StartN());

    double distance = 0.2;
    TNCPosition p;
    ASSERT_TRUE(o.GetLerpPosition(distance, p));
    EXPECT_NEAR(p.x, 0.2, 1e-6);

    distance = 0.7;
    EXPECT_FALSE(o.GetLerpPosition(distance, p));
    EXPECT_NEAR(distance, 0.2, 1e-12);
}

TEST(TNCGraphObjectTest, PositionsDrawAndOriginMarker) {
    StoreFixture f;
    const int32_t a = f.line(at(10), 2);
    const int32_t origin = f.store.addOrigin(3, at(0), at(10), {});
    f.current = at(0); // the origin change moved the program position
    const int32_t b = f.line(at(0, 5), 4);

    TNCGraphObject line = f.store.object(b);
    EXPECT_EQ(line.GetFromPosition().x, 10); // machine coordinates
    EXPECT_EQ(line.GetToPosition().y, 5);
    EXPECT_EQ(line.Offset().x, 10);
    EXPECT_EQ(f.store.object(a).Offset().x, 0);

    TNCGraphObject marker = f.store.object(origin);
    EXPECT_EQ(marker.OType(), TObjectType::otOrigin);
    EXPECT_EQ(marker.Distance(), 0);
    EXPECT_EQ(marker.EndN(), marker.StartN() - 1);
    EXPECT_EQ(marker.Offset().x, 10);
    EXPECT_EQ(marker.PrevOffset().x, 0);
    double distance = 0;
    TNCPosition p;
    EXPECT_FALSE(marker.GetLerpPosition(distance, p));

    line.Draw(true);
    LineSet& set = f.tool->LinearFeed();
    EXPECT_EQ(set.nodeColour(line.StartN()), kGreyNodeColour);
    EXPECT_EQ(set.nodeColour(line.EndN()), kGreyNodeColour);
    EXPECT_NE(set.nodeColour(f.store.object(a).EndN()), kGreyNodeColour);
    line.Draw(false);
    EXPECT_NE(set.nodeColour(line.StartN()), kGreyNodeColour);
}

TEST(TNCGraphObjectTest, EveryMoveGivesBackItsLastNodeAndDistanceExactly) {
    // Moves of one segment or none with a float's distance are kept another
    // way than the rest; each kind among the others, in any order.
    const struct {
        int32_t startN, endN;
        double distance;
    } moves[] = {
        {0, 1, 2.5},          // one segment, a float's distance
        {2, 1, 0.25},         // a reduced line: no segment
        {2, 3, 0.1},          // one segment, a distance no float holds
        {4, 11, 3.0},         // a rotary move cut in four segments
        {12, 13, 1e300},      // beyond a float
        {14, 13, 0.0},        // nothing drawn, nothing travelled
        {14, 15, std::numeric_limits<double>::quiet_NaN()},
        {16, 17, 16777217.0}, // a whole number a float rounds
        {18, 19, 1.0f / 3.0f},
    };
    ToolpathStore store;
    store.clear({}, {});
    std::vector<int32_t> indices;
    for (size_t k = 0; k < std::size(moves); ++k) {
        const auto& m = moves[k];
        const ToolpathStore::MoveRecord record{LineSetKind::Linear, static_cast<int32_t>(k) + 1,
                                               m.startN, m.endN, m.distance, 600};
        indices.push_back(k % 3 == 2 ? store.addArc(record, at(1), TArcOrientation::aoCW, 1, 1)
                                     : store.addMove(record, at(1)));
        if (k % 4 == 1)
            store.addOrigin(99, at(1), at(2), {});
    }
    for (size_t k = 0; k < std::size(moves); ++k) {
        SCOPED_TRACE(k);
        const TNCGraphObject o = store.object(indices[k]);
        EXPECT_EQ(o.StartN(), moves[k].startN);
        EXPECT_EQ(o.EndN(), moves[k].endN);
        if (std::isnan(moves[k].distance))
            EXPECT_TRUE(std::isnan(o.Distance()));
        else
            EXPECT_EQ(o.Distance(), moves[k].distance);
        EXPECT_EQ(o.NCLine(), static_cast<int32_t>(k) + 1);
    }
}

TEST(TNCGraphObjectTest, MovesGiveBackTheDistanceAndLineTheyWereGiven) {
    // A drawn straight move's distance is read back from its segment; any
    // other is kept as given. Source lines follow on, repeat or jump.
    StoreFixture f;
    LineSet& set = f.tool->LinearFeed();
    const struct {
        TVector3f from, to;
        double distance;
        bool drawnLength;
        int32_t lineRef;
    } moves[] = {
        {{0, 0, 0}, {3, 4, 0}, 5.0, true, 7},
        {{3, 4, 0}, {3, 4, 0}, -0.0, false, 8}, // nowhere, a zero of the other sign
        {{3, 4, 0}, {4, 4, 0}, 1.0, true, 8},   // the same line again
        {{4, 4, 0}, {4, 5, 0}, 1.5, false, 12}, // not the segment's length
        {{4, 5, 0}, {0, 0, 0}, std::sqrt(41.0f), true, 13},
        {{0, 0, 0}, {1, 0, 0}, 1.0, true, 2}, // a line before the last
    };
    std::vector<int32_t> indices;
    for (const auto& m : moves) {
        const int32_t startN = set.nodeCount();
        set.AddNode(m.from);
        set.AddNode(m.to);
        indices.push_back(f.store.addMove({LineSetKind::Linear, m.lineRef, startN, startN + 1,
                                           m.distance, 600, m.drawnLength},
                                          at(1)));
    }
    for (size_t k = 0; k < std::size(moves); ++k) {
        SCOPED_TRACE(k);
        const TNCGraphObject o = f.store.object(indices[k]);
        const double distance = o.Distance();
        EXPECT_EQ(std::memcmp(&distance, &moves[k].distance, sizeof distance), 0) << distance;
        EXPECT_EQ(o.NCLine(), moves[k].lineRef);
        EXPECT_EQ(o.EndN(), o.StartN() + 1);
    }
}

} // namespace
} // namespace sparvel
