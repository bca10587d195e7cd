// Arc pieces worked out the quick way must be the records the general way
// gives, to the bit: the halving points, and the moves a preview makes of them.

#include "ncgen_fixture.h"
#include "toolpath/arc_bulge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <utility>

namespace sparvel::testing {
namespace {

TEST(ArcBulge, TheQuickChordGivesHypotsPointsToTheBit) {
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> where(-2000, 2000), unit(0, 1);
    int fromHypot = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        // Chords from a micron to a metre in any direction, bulges from the
        // halving limit up to the chord's own size, with the odd exact zero.
        const float x = static_cast<float>(where(random)), y = static_cast<float>(where(random));
        const double length = std::pow(10.0, -3 + 6 * unit(random));
        const double angle = 2 * M_PI * unit(random);
        const TVector3f p0{x, y, static_cast<float>(where(random) / 10)};
        TVector3f p1{static_cast<float>(x + length * std::cos(angle)),
                     static_cast<float>(y + length * std::sin(angle)), p0.z + 1.5f};
        if (i % 97 == 0)
            p1.y = p0.y;
        if (!chordHasLength(p0, p1))
            continue;
        const double sagitta = 0.002 + length * unit(random);
        const bool clockwise = (i & 1) != 0;
        const TVector3f quick = arcBulge(p0, p1, sagitta, clockwise);
        const TVector3f exact = arcBulgeByHypot(p0, p1, sagitta, clockwise);
        ASSERT_EQ(std::bit_cast<uint32_t>(quick.x), std::bit_cast<uint32_t>(exact.x)) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(quick.y), std::bit_cast<uint32_t>(exact.y)) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(quick.z), std::bit_cast<uint32_t>(exact.z)) << i;
        // Where the guard sends the point to hypot: rare, or the quick way
        // is not quick.
        const double chord1 = static_cast<double>(p1.x) - p0.x;
        const double chord2 = static_cast<double>(p1.y) - p0.y;
        const double chord = std::hypot(chord1, chord2);
        const double push1 = sagitta * (clockwise ? -chord2 : chord2) / chord;
        const double push2 = sagitta * (clockwise ? chord1 : -chord1) / chord;
        const double b1 = (static_cast<double>(p0.x) + p1.x) / 2 + push1;
        const double b2 = (static_cast<double>(p0.y) + p1.y) / 2 + push2;
        fromHypot +=
            (push1 != 0 && !roundsToSameFloat(b1, 0x1p-49 * (std::fabs(b1) + std::fabs(push1)))) ||
            (push2 != 0 && !roundsToSameFloat(b2, 0x1p-49 * (std::fabs(b2) + std::fabs(push2))));
    }
    EXPECT_LT(fromHypot, 100);
}

TEST(ArcBulge, ChordsWithoutLengthAreThoseHypotMeasuresAsNone) {
    const float inf = INFINITY, nan = NAN;
    struct Case {
        TVector3f p0, p1;
        bool length;
    };
    const Case cases[] = {
        {{1, 2, 0}, {1, 2, 5}, false}, // only the third axis moves
        {{1, 2, 0}, {1, 2.0000002f, 0}, true},
        {{-0.0f, 0, 0}, {0, 0, 0}, false},
        {{nan, 0, 0}, {1, 0, 0}, false},
        {{inf, 0, 0}, {inf, 0, 0}, false}, // the same infinity: no number
        {{inf, nan, 0}, {1, 0, 0}, true},  // hypot of an infinity is infinite, NaN or not
    };
    for (const Case& c : cases)
        EXPECT_EQ(chordHasLength(c.p0, c.p1), c.length) << c.p0.x << " " << c.p0.y;
}

TEST(CornerCertainty, ACornerSaidToFlowNeverStopsAndClearOnesAreSaidToFlow) {
    // Corners swept across each stop angle in steps of a ten-thousandth of a
    // degree: those said to flow must not stop when measured, and from 30
    // degrees up those a tenth of a degree short of the angle must be said
    // to flow (below, the same cosine margin is a wider angle).
    for (const double contouring : {0.5, 30.0, 90.0, 150.0}) {
        SCOPED_TRACE(contouring);
        PathAnalyzer measured, judged;
        measured.PathInitContouring(contouring);
        judged.PathInitContouring(contouring);
        for (int k = -4000; k <= 4000; ++k) {
            const double degrees = contouring + k * 0.0001;
            const double radians = degrees * M_PI / 180;
            const TVector3f end{static_cast<float>(3 + 2 * std::cos(radians)),
                                static_cast<float>(2 * std::sin(radians)), 0};
            measured.InitializePath(0, 0, 0, 0, 0, 0);
            measured.AddPosition(3, 0, 0, 0, 0, 0);
            const bool stops = measured.AddPosition(end.x, end.y, end.z, 0, 0, 0);
            const bool flows = judged.cornerSurelyFlows({3, 0, 0}, end - TVector3f{3, 0, 0});
            EXPECT_FALSE(flows && stops) << degrees;
            if (contouring >= 30 && degrees < contouring - 0.1) {
                EXPECT_TRUE(flows) << degrees;
            }
        }
    }
}

struct Collected : CommandRecordObserver {
    std::vector<TSparvelCommand> records;
    void commandProduced(const TSparvelCommand& record) override { records.push_back(record); }
};

// What a series of arcs leaves behind: every record, every answer, the range,
// the held record and what the path analysis keeps.
struct ArcRun {
    std::vector<TSparvelCommand> records;
    int counted = 0;
    std::vector<bool> answers;
    TIPosition lowest, highest, at;
    TSparvelCommand held;
    bool heldSaved = false;
    size_t points = 0;
    double lastDistance = 0;
    std::vector<TVertexInfo> kept;
};

enum class Way { general, quick, countOnly };

class ArcPiecesTest : public NCGenTest {
protected:
    // Steps that differ per axis, so that a mix-up of axes shows.
    ArcPiecesTest() {
        host.config.Axis[0].resolution = 1000;
        host.config.Axis[1].resolution = 800;
        host.config.Axis[2].resolution = 2560;
    }

    // A preview draws (pieces the quick way); a preview compiling for the card
    // also works out speeds, which takes every piece the general way. Apart
    // from the speeds the two must agree entirely.
    // A preview that nobody watches only counts its records, and may count
    // pieces without sending them: that must change nothing else.
    ArcRun run(Way way, uint64_t seed, double toolOffset, double a) {
        host.mode = TInterpreterMode::imGraphic;
        host.sdFile = way == Way::general;
        host.tlo = toolOffset;
        host.counted = 0;
        init();
        gen.UseToolOffset(toolOffset, 0);
        Collected seen;
        gen.setRecordObserver(way == Way::countOnly ? nullptr : &seen);
        ArcRun out;
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        TNCPosition at = pos(1, 2, 3, a);
        const TNCPosition offset = pos(0.25, -3.5, 1.125);
        for (int i = 0; i < 400; ++i) {
            const int32_t plane = 1 + static_cast<int32_t>(unit(random) * 3);
            const double radius = std::pow(10.0, -2.3 + 5 * unit(random));
            const double from = 2 * M_PI * unit(random), sweep = 2 * M_PI * unit(random);
            const bool ccw = unit(random) < 0.5;
            const double to = ccw ? from + sweep : from - sweep;
            double* const p[3] = {&at.x, &at.y, &at.z};
            const int first = plane == 1 ? 0 : plane == 2 ? 1 : 2;
            const int second = plane == 1 ? 1 : plane == 2 ? 2 : 0;
            const int third = plane == 1 ? 2 : plane == 2 ? 0 : 1;
            const double c1 = *p[first] - radius * std::cos(from);
            const double c2 = *p[second] - radius * std::sin(from);
            const double e1 = c1 + radius * std::cos(to), e2 = c2 + radius * std::sin(to);
            const double e3 = *p[third] + (unit(random) < 0.5 ? 0 : unit(random) - 0.5);
            const double feed = unit(random) < 0.1 ? 3000 : 600;
            const TNCPosition start = at;
            const bool answer =
                ccw ? gen.AddArcFeedCCW(offset, start, e1, e2, e3, c1, c2, feed, false, i, plane)
                    : gen.AddArcFeedCW(offset, start, e1, e2, e3, c1, c2, feed, false, i, plane);
            out.answers.push_back(answer);
            *p[first] = e1, *p[second] = e2, *p[third] = e3;
            if (unit(random) < 0.1) { // a straight move in between, corner and all
                at.x += 2;
                out.answers.push_back(gen.AddLinearFeed(offset, at, 600, false, i));
            }
        }
        gen.CloseNCGen();
        return leftBehind(seen, std::move(out.answers));
    }

    // A preview in graphic mode, watched by `seen` or not.
    void startPreview(Collected* seen) {
        host.mode = TInterpreterMode::imGraphic;
        host.sdFile = false;
        host.counted = 0;
        init();
        gen.setRecordObserver(seen);
    }

    // What the generator leaves behind; the records without their speeds.
    ArcRun leftBehind(const Collected& seen, std::vector<bool> answers) {
        gen.setRecordObserver(nullptr);
        ArcRun out;
        out.answers = std::move(answers);
        out.records = seen.records;
        for (TSparvelCommand& r : out.records)
            r.speed = 0;
        out.counted = host.counted;
        out.lowest = gen.IMinPos();
        out.highest = gen.IMaxPos();
        out.at = gen.IPosition();
        out.held = gen.LastCommand();
        out.heldSaved = gen.LastSaved();
        const PathAnalyzer& path = gen.pathAnalyzer();
        out.points = path.pointCount();
        out.lastDistance = path.LastDistance();
        for (size_t back = 0; back < 3; ++back)
            out.kept.push_back(path.vertexFromEnd(back));
        return out;
    }
};

// Field by field: the padding between them is nobody's.
bool sameRecord(const TSparvelCommand& p, const TSparvelCommand& q) {
    auto fields = [](const TSparvelCommand& r) {
        return std::tuple(r.speed, r.fspeed, r.stop, r.lref, r.accel, r.bits, r.mask, r.probedir,
                          r.maxis, r.toolID, r.ICmd, r.toolOffset, r.Origin.x, r.Origin.y,
                          r.Origin.z, r.Origin.a, r.Origin.b, r.Origin.c, r.CoSys, r.CMD,
                          r.AxisFlags, r.x, r.y, r.z, r.a, r.b, r.c);
    };
    return fields(p) == fields(q);
}

TEST_F(ArcPiecesTest, APreviewCutsArcsIntoTheRecordsOfTheGeneralWay) {
    struct Case {
        uint64_t seed;
        double toolOffset, a;
        bool backlash = false;
    };
    // A tool offset moves Z alone; a rotary axis turned (even at zero in the
    // analysis when disabled) keeps every piece on the general way; every
    // reversal of an axis with backlash brings a take-up move and a stop.
    const Case cases[] = {{1, 0, 0}, {2, 12.5, 0}, {3, -0.75, 0}, {4, 0, 30}, {5, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        host.config.EnableBacklash = c.backlash;
        host.config.Axis[0].Backlash = 0.05;
        host.config.Axis[2].Backlash = 0.01;
        const ArcRun quick = run(Way::quick, c.seed, c.toolOffset, c.a);
        const ArcRun general = run(Way::general, c.seed, c.toolOffset, c.a);
        ASSERT_GT(quick.records.size(), 1000u);
        ASSERT_EQ(quick.records.size(), general.records.size());
        const auto takeUps = std::count_if(quick.records.begin(), quick.records.end(), [](auto& r) {
            return r.CMD == TCCommand::cmBacklashMove;
        });
        EXPECT_EQ(takeUps > 100, c.backlash) << takeUps;
        for (size_t i = 0; i < quick.records.size(); ++i)
            ASSERT_TRUE(sameRecord(quick.records[i], general.records[i])) << i;
        EXPECT_EQ(quick.answers, general.answers);
        EXPECT_EQ(toAxisSteps(quick.lowest), toAxisSteps(general.lowest));
        EXPECT_EQ(toAxisSteps(quick.highest), toAxisSteps(general.highest));
        EXPECT_EQ(toAxisSteps(quick.at), toAxisSteps(general.at));
    }
}

TEST_F(ArcPiecesTest, APreviewTakingNewSettingsCutsItsArcsWithThem) {
    // What an arc looks up of the settings is kept for the arcs after it; a
    // preview right after one with other settings must cut as one after a
    // general preview (which looks up its own) does.
    host.config.Axis[0].resolution = 1000;
    run(Way::quick, 21, 0, 0);
    for (const double resolution : {250.0, 3.0, 1000.0}) {
        SCOPED_TRACE(resolution);
        host.config.Axis[0].resolution = resolution;
        const ArcRun afterOther = run(Way::quick, 21, 0, 0);
        run(Way::general, 21, 0, 0);
        const ArcRun afterGeneral = run(Way::quick, 21, 0, 0);
        ASSERT_EQ(afterOther.records.size(), afterGeneral.records.size());
        for (size_t i = 0; i < afterOther.records.size(); ++i)
            ASSERT_TRUE(sameRecord(afterOther.records[i], afterGeneral.records[i])) << i;
    }
}

void expectSameState(const ArcRun& counting, const ArcRun& sending) {
    EXPECT_EQ(counting.counted, static_cast<int>(sending.records.size()));
    EXPECT_EQ(counting.counted, sending.counted);
    EXPECT_EQ(counting.answers, sending.answers);
    EXPECT_EQ(toAxisSteps(counting.lowest), toAxisSteps(sending.lowest));
    EXPECT_EQ(toAxisSteps(counting.highest), toAxisSteps(sending.highest));
    EXPECT_EQ(toAxisSteps(counting.at), toAxisSteps(sending.at));
    EXPECT_TRUE(sameRecord(counting.held, sending.held));
    EXPECT_EQ(counting.heldSaved, sending.heldSaved);
    EXPECT_EQ(counting.points, sending.points);
    EXPECT_EQ(counting.lastDistance, sending.lastDistance);
    for (size_t back = 0; back < 3; ++back) {
        const TVertexInfo &p = counting.kept[back], &q = sending.kept[back];
        EXPECT_TRUE(p.vector == q.vector && p.aa == q.aa && p.bb == q.bb && p.cc == q.cc &&
                    p.cosine == q.cosine && p.length == q.length)
            << back;
    }
}

TEST_F(ArcPiecesTest, PiecesOnlyCountedLeaveWhatSendingThemWouldHaveLeft) {
    struct Case {
        uint64_t seed;
        double contouring; // degrees; small ones stop inside arcs
        double resolution; // of X: coarse steps leave pieces that do not move
        double toolOffset;
    };
    const Case cases[] = {
        {11, 30, 1000, 0}, {12, 30, 1000, 4.5}, {13, 2, 1000, 0}, {14, 0.3, 800, 0},
        {15, 0, 1000, 0},  {16, 180, 1000, 0},  {17, 30, 3, 0},   {18, 45, 0.5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        host.config.Contouring = c.contouring;
        host.config.Axis[0].resolution = c.resolution;
        const ArcRun counting = run(Way::countOnly, c.seed, c.toolOffset, 0);
        const ArcRun sending = run(Way::quick, c.seed, c.toolOffset, 0);
        ASSERT_GT(sending.records.size(), 1000u);
        expectSameState(counting, sending);
    }
}

TEST_F(ArcPiecesTest, CornersBetweenThe45DegreePiecesAnswerAsWhenSent) {
    // Circles gone round again inside the range the first round reached, so
    // that their pieces may be counted: the corner where each 45-degree piece
    // starts must still decide the arc's answer as sending it does.
    struct Case {
        double radius, contouring;
    };
    const Case cases[] = {{5, 2}, {5, 3}, {1, 5}, {1, 12}, {20, 1}, {20, 0.5}, {0.3, 20}};
    for (const Case& c : cases)
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(c.radius);
            SCOPED_TRACE(c.contouring);
            SCOPED_TRACE(wide);
            host.config.Contouring = c.contouring;
            auto rounds = [&](bool observe) {
                Collected seen;
                startPreview(observe ? &seen : nullptr);
                std::vector<bool> answers;
                const double r = c.radius;
                // A range reached first that takes in the whole circle with room
                // lets whole halvings be counted too; without it the circle's
                // own first round sets the range.
                if (wide) {
                    answers.push_back(
                        gen.AddLinearFeed(TNCPosition{}, pos(-3 * r, -3 * r - 10), 900, false, 1));
                    answers.push_back(
                        gen.AddLinearFeed(TNCPosition{}, pos(3 * r, 3 * r), 900, false, 1));
                }
                // Each round comes in along the arc's tangent, so that its first
                // corner is half a piece's turn and only the corners further on
                // can make the answer.
                for (int round = 0; round < 3; ++round) {
                    answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(r, -10), 900, false, 1));
                    answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(r, 0), 900, false, 2));
                    answers.push_back(gen.AddArcFeedCCW(TNCPosition{}, pos(r, 0), -r, 0, 0, 0, 0,
                                                        900, false, 3, 1));
                }
                return leftBehind(seen, std::move(answers));
            };
            const ArcRun counting = rounds(false);
            const ArcRun sending = rounds(true);
            expectSameState(counting, sending);
        }
}

TEST_F(ArcPiecesTest, PiecesOnTheEdgeOfAnotherLevelOfHalvingCountAsWhenSent) {
    // Circles in halves whose 45-degree pieces have a sagitta a hair either
    // side of one that halves once more, near the origin and far out where
    // the rounding of the pieces' ends moves it most: some pieces of one arc
    // may halve more often than others, and counting them all at once must
    // come to what sending them does.
    const double pieceBulge = 1 - std::cos(M_PI / 8); // of a unit radius
    for (const double sagitta : {0.002, 0.008, 0.032, 0.128})
        for (const double hair : {0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9})
            for (const double far : {0.0, 700.0}) {
                SCOPED_TRACE(sagitta);
                SCOPED_TRACE(hair);
                SCOPED_TRACE(far);
                const double r = sagitta / pieceBulge * (1 + hair);
                auto rounds = [&](bool observe) {
                    Collected seen;
                    startPreview(observe ? &seen : nullptr);
                    std::vector<bool> answers;
                    const double cx = far + 0.125, cy = -far / 2;
                    answers.push_back(
                        gen.AddLinearFeed(TNCPosition{}, pos(cx + r, cy), 900, false, 1));
                    for (int round = 0; round < 3; ++round) {
                        answers.push_back(gen.AddArcFeedCCW(TNCPosition{}, pos(cx + r, cy), cx - r,
                                                            cy, 0, cx, cy, 900, false, 2, 1));
                        answers.push_back(gen.AddArcFeedCCW(TNCPosition{}, pos(cx - r, cy), cx + r,
                                                            cy, 0, cx, cy, 900, false, 3, 1));
                    }
                    return leftBehind(seen, std::move(answers));
                };
                const ArcRun counting = rounds(false);
                const ArcRun sending = rounds(true);
                expectSameState(counting, sending);
            }
}

TEST_F(ArcPiecesTest, ArcsThatFollowOnGoOnCountingAsWhenSent) {
    // Arcs each starting where the last ended, as a CAM program's contours
    // do: a counting arc takes up where the one before left off. Mostly along
    // the tangent, sometimes with a corner or turning back, now and then in
    // another plane, with a feed change, another offset or a straight move
    // between them: whatever the arc before left, the state is the one
    // sending every piece leaves.
    struct Case {
        uint64_t seed;
        double contouring, resolution, toolOffset;
    };
    const Case cases[] = {{21, 30, 1000, 0}, {22, 5, 1000, 2.5}, {23, 0.5, 800, 0},
                          {24, 0, 1000, 0},  {25, 179, 3, 0},    {26, 45, 1000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        host.config.Contouring = c.contouring;
        host.config.Axis[0].resolution = c.resolution;
        auto follow = [&](bool observe) {
            Collected seen;
            startPreview(observe ? &seen : nullptr);
            host.tlo = c.toolOffset;
            gen.UseToolOffset(c.toolOffset, 0);
            std::mt19937_64 random(c.seed);
            std::uniform_real_distribution<double> unit(0, 1);
            std::vector<bool> answers;
            // A range reached first that the wandering arcs stay inside, so
            // that their pieces may be counted; on Z only the height they start
            // at, so that a new tool length takes them out of it.
            answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(-900, -900, 1), 900, false, 0));
            answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(900, 900, 1), 900, false, 0));
            TNCPosition at = pos(0.5, -0.25, 1);
            answers.push_back(gen.AddLinearFeed(TNCPosition{}, at, 900, false, 0));
            TNCPosition offset;
            double heading = 0.3; // of the path in the XY plane, radians
            double lastFeed = 900;
            double toolOffset = c.toolOffset;
            for (int i = 0; i < 3000; ++i) {
                const double pick = unit(random);
                if (pick < 0.02) {
                    at.x += 1;
                    answers.push_back(gen.AddLinearFeed(offset, at, 900, false, i));
                    heading = 0;
                    continue;
                }
                if (pick < 0.03) { // out and back again: the analysis has moved on
                    const TNCPosition back = at;
                    at.y += 0.5;
                    answers.push_back(gen.AddLinearFeed(offset, at, 900, false, i));
                    answers.push_back(gen.AddLinearFeed(offset, back, 900, false, i));
                    at = back;
                } else if (pick < 0.04) { // the same place under another origin
                    offset.y += 0.5, at.y -= 0.5;
                } else if (pick < 0.05) { // a longer tool: Z goes above where it was
                    toolOffset += 25;
                    gen.UseToolOffset(toolOffset, 0);
                }
                const int32_t plane = pick > 0.96 ? 2 : 1;
                const double radius = std::pow(10.0, -1 + 2 * unit(random));
                const bool ccw = unit(random) < 0.5;
                // Along the tangent, or off it by a corner, or turned back.
                const double turn = unit(random) < 0.7   ? 0
                                    : unit(random) < 0.5 ? M_PI
                                                         : unit(random);
                const double direction = heading + turn;
                // The centre lies to the left of the direction for CCW.
                const double side = ccw ? M_PI / 2 : -M_PI / 2;
                double* const p[3] = {&at.x, &at.y, &at.z};
                const int first = plane == 1 ? 0 : 1, second = plane == 1 ? 1 : 2;
                const int third = plane == 1 ? 2 : 0;
                const double c1 = *p[first] + radius * std::cos(direction + side);
                const double c2 = *p[second] + radius * std::sin(direction + side);
                const double from = std::atan2(*p[second] - c2, *p[first] - c1);
                const double sweep = (0.1 + 1.9 * unit(random)) * M_PI;
                const double to = ccw ? from + sweep : from - sweep;
                const double e1 = c1 + radius * std::cos(to), e2 = c2 + radius * std::sin(to);
                const double e3 = *p[third] + (unit(random) < 0.9 ? 0 : 0.05);
                const double feed = unit(random) < 0.05 ? 1500 : 900;
                if (feed != lastFeed) // as the interpreter passes on a new F
                    gen.AddFeed(feed, lastFeed, i);
                lastFeed = feed;
                answers.push_back(
                    ccw ? gen.AddArcFeedCCW(offset, at, e1, e2, e3, c1, c2, feed, false, i, plane)
                        : gen.AddArcFeedCW(offset, at, e1, e2, e3, c1, c2, feed, false, i, plane));
                *p[first] = e1, *p[second] = e2, *p[third] = e3;
                if (plane == 1)
                    heading = to + (ccw ? M_PI / 2 : -M_PI / 2);
            }
            return leftBehind(seen, std::move(answers));
        };
        const ArcRun counting = follow(false);
        const ArcRun sending = follow(true);
        ASSERT_GT(sending.records.size(), 10000u);
        expectSameState(counting, sending);
    }
}

TEST_F(ArcPiecesTest, ArcsLeftUnsettledAreCountedAndHoldTheirOwnLine) {
    // Circles counted one after another, line by line, then: an arc that
    // follows on but never moves the machine by a step (the record held
    // stays the last circle's, with its line); a new interpretation started
    // without closing the last (the host has counted every record of it, as
    // when they are made, and nothing of it is left held).
    auto circles = [&](int32_t firstLine) {
        for (int32_t round = 0; round < 3; ++round)
            gen.AddArcFeedCCW(TNCPosition{}, pos(5, 0), 5, 0, 0, 0, 0, 900, false,
                              firstLine + round, 1);
    };
    auto run = [&](bool observe, bool readHeld) {
        Collected seen;
        startPreview(observe ? &seen : nullptr);
        std::vector<bool> answers;
        for (const TNCPosition& to : {pos(-30, -30), pos(30, 30), pos(5, 0)})
            answers.push_back(gen.AddLinearFeed(TNCPosition{}, to, 900, false, 1));
        circles(10);
        if (readHeld) {
            answers.push_back(gen.AddArcFeedCCW(TNCPosition{}, pos(5, 0), 5 - 2e-5, 0, 0, 5 - 1e-5,
                                                0, 900, false, 99, 1));
            EXPECT_EQ(gen.LastCommand().lref, 12);
        }
        init(); // the next interpretation, the count not started again
        answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(5, 0), 900, false, 20));
        circles(21);
        return leftBehind(seen, std::move(answers));
    };
    for (const bool readHeld : {true, false}) {
        const ArcRun sending = run(true, readHeld);
        const ArcRun counting = run(false, readHeld);
        ASSERT_GT(sending.records.size(), 300u);
        expectSameState(counting, sending);
    }
}

TEST_F(ArcPiecesTest, ARunOfCountedPiecesMayEndAtAnyPoint) {
    // One arc at a time, each read back at once: whatever piece the counting
    // stopped at, the state is the one sending every piece leaves.
    for (int radius = 1; radius <= 40; ++radius) {
        SCOPED_TRACE(radius);
        auto one = [&](bool observe) {
            Collected seen;
            startPreview(observe ? &seen : nullptr);
            const double r = radius * 0.37;
            std::vector<bool> answers;
            answers.push_back(
                gen.AddArcFeedCW(TNCPosition{}, pos(r, 0), -r, 0, 0, 0, 0, 900, false, 1, 1));
            answers.push_back(gen.AddLinearFeed(TNCPosition{}, pos(-r, -1), 900, false, 2));
            return leftBehind(seen, std::move(answers));
        };
        const ArcRun counting = one(false);
        const ArcRun sending = one(true);
        expectSameState(counting, sending);
    }
}

} // namespace
} // namespace sparvel::testing
