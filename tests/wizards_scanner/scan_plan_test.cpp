/*
 * Checks scan planning in the order a scan uses it. CheckValues refuses sizes and resolutions the
 * machine cannot carry and turns the rest into step counts. PlanScan turns those counts into board
 * start values and the ScanLayout that the mesh builder fills, and PercentDone and ScanRate report
 * progress. Sizes are in mm, machine resolutions in steps per mm, and positions in steps.
 */
#include "wizards/scanner/scan_plan.h"

#include <gtest/gtest.h>

namespace sparvel::scanner {
namespace {

// Only the steps per mm vary between tests; each axis has a 200 mm limit and a 6000 mm/min top
// speed.
ConfigSnapshot machine(double rx = 100, double ry = 100, double rz = 100) {
    ConfigSnapshot c;
    const double res[3] = {rx, ry, rz};
    for (int i = 0; i < 3; ++i) {
        c.Axis[i].resolution = res[i];
        c.Axis[i].MaxLim = 200;
        c.Axis[i].MaxVelocity = 6000;
    }
    c.ApproachVelocity = 20;
    c.DetachVelocity = 50;
    c.ScanAxis = 0;
    return c;
}

TScannerSettings area(double dx, double dy, double dz, double rx, double ry) {
    return TScannerSettings{dx, dy, dz, rx, ry};
}

TEST(ScanChecks, EachLimitRefusesWithItsMessage) {
    struct Case {
        const char* what;
        TScannerSettings s;
        ConfigSnapshot c;
        TNCPosition offset;
        const char* text; // nullptr: accepted
        const char* caption;
    };
    // A resolution needs at least two steps: 0.5 mm on 2 steps/mm is one step and refused, while 1
    // mm is two. A size plus its axis offset may reach MaxLim but not pass it, so 150 + 50 passes
    // and 190 + 10.5 does not. Z needs at least 15 steps.
    const Case cases[] = {
        {"0.5 mm on 2 steps/mm is one step", area(10, 10, 10, 0.5, 1), machine(2, 100, 100), {},
         "X resolution value is too small.", "Value too small"},
        {"two steps are enough", area(10, 10, 10, 1, 1), machine(2, 100, 100), {}, nullptr,
         nullptr},
        {"Y one step", area(10, 10, 10, 0.1, 0.01), machine(), {},
         "Y resolution value is too small.", "Value too small"},
        {"Z beyond its limit with the offset", area(10, 10, 150, 0.1, 0.1), machine(),
         {0, 0, 50.001}, "Z Scan dimension is too large.", "Out of limits"},
        {"Z just at its limit", area(10, 10, 150, 0.1, 0.1), machine(), {0, 0, 50}, nullptr,
         nullptr},
        {"X beyond its limit", area(190, 10, 10, 0.1, 0.1), machine(), {10.5, 0, 0},
         "X Scan dimension is too large.", "Out of limits"},
        {"Y beyond its limit", area(10, 201, 10, 0.1, 0.1), machine(), {},
         "Y Scan dimension is too large.", "Out of limits"},
        {"X shorter than one step of resolution", area(0.05, 10, 10, 0.1, 0.1), machine(), {},
         "X scan dimension is too small.", "Low value"},
        {"Y shorter than one step of resolution", area(10, 0.05, 10, 0.1, 0.1), machine(), {},
         "Y scan dimension is too small.", "Low value"},
        {"a Z span of 14 steps", area(10, 10, 0.14, 0.1, 0.1), machine(), {0, 0, 3},
         "Z scan dimension is too small.", "Low value"},
        {"a Z span of 15 steps", area(10, 10, 0.15, 0.1, 0.1), machine(), {0, 0, 3}, nullptr,
         nullptr},
    };
    for (const Case& k : cases) {
        const ScanCheckResult r = CheckValues(k.s, k.c, k.offset);
        if (k.text == nullptr) {
            EXPECT_FALSE(r.failure) << k.what << ": " << r.failure->text;
        } else {
            ASSERT_TRUE(r.failure) << k.what;
            EXPECT_EQ(r.failure->text, k.text) << k.what;
            EXPECT_EQ(r.failure->caption, k.caption) << k.what;
        }
    }
}

TEST(ScanChecks, StepsCountsAndTheLargeMoveQuestion) {
    // At 100 steps/mm, 0.25 mm is 25 steps and 0.5 mm is 50. The 5 mm Y size is 500 steps, which
    // is ten steps of 50. maxZ is the Z offset plus the Z size, -3 + 2 = -1 mm, expressed in
    // steps.
    const ScanCheckResult r = CheckValues(area(10.05, 5, 2, 0.25, 0.5), machine(), {1, 2, -3});
    ASSERT_FALSE(r.failure);
    EXPECT_EQ(r.steps.xstep, 25);
    EXPECT_EQ(r.steps.ystep, 50);
    EXPECT_EQ(r.steps.xcount, 40); // 1005 steps hold 40 whole steps of 25
    EXPECT_EQ(r.steps.ycount, 10);
    EXPECT_EQ(r.steps.maxZ, -100); // top of the volume: 2 mm above -3
    EXPECT_FALSE(r.askLargeMoves);

    struct Case {
        double rx, ry;
        bool asks;
    };
    // A resolution just over 1 mm on either axis asks the operator about large moves.
    for (Case k : {Case{1, 1, false}, Case{1.001, 1, true}, Case{1, 1.001, true}}) {
        const ScanCheckResult q = CheckValues(area(100, 100, 10, k.rx, k.ry), machine(), {});
        ASSERT_FALSE(q.failure);
        EXPECT_EQ(q.askLargeMoves, k.asks) << k.rx << " " << k.ry;
    }
}

TEST(ScanPlan, PointsEstimateFollowsTheRowDirection) {
    // With scan axis 0 the X count is halved; with scan axis 1 the Y count is halved.
    EXPECT_EQ(EstimatePoints(area(10, 7, 1, 1, 1), 0), 35); // 10 div 2 x 7
    EXPECT_EQ(EstimatePoints(area(10, 7, 1, 1, 1), 1), 30); // 7 div 2 x 10
    EXPECT_EQ(EstimatePoints(area(2.5, 3, 1, 1, 1), 0), 3);  // 2.5 rounds to 2
    EXPECT_EQ(EstimatePoints(area(3.5, 3, 1, 1, 1), 0), 6);  // 3.5 rounds to 4
    // A zero size or a zero resolution gives a false result, not a count.
    EXPECT_FALSE(EstimatePoints(area(0, 7, 1, 1, 1), 0));
    EXPECT_FALSE(EstimatePoints(area(10, 7, 1, 1, 0), 0));
}

TEST(ScanPlan, CloudPointSizeByHalfTheGrid) {
    // Half the product of the two counts decides: up to 100000 gives 3, up to 300000 gives 2, and
    // more gives 1.
    EXPECT_EQ(CloudPointSize(200, 200), 3);
    EXPECT_EQ(CloudPointSize(200000, 1), 3); // exactly 100000
    EXPECT_EQ(CloudPointSize(200002, 1), 2);
    EXPECT_EQ(CloudPointSize(600000, 1), 2); // exactly 300000
    EXPECT_EQ(CloudPointSize(600002, 1), 1);
}

TEST(ScanPlan, BoardValuesAndLayoutForBothScanAxes) {
    ConfigSnapshot c = machine(100, 80, 200);
    const TScannerSettings s = area(10, 20, 5, 0.5, 0.25);
    const TNCPosition offset{1.5, -2, 3};
    const ScanCheckResult r = CheckValues(s, c, offset);
    ASSERT_FALSE(r.failure);

    // Origins are the offsets on each axis's own steps per mm: 1.5 x 100 = 150, -2 x 80 = -160, 3
    // x 200 = 600. zstep45 is the 0.5 mm X resolution on Z's 200 steps/mm. 6000 mm/min is 100
    // mm/s, or 10000 steps at 100 steps/mm, and 50 % of that is 5000.
    ScanStart p = PlanScan(s, c, offset, r.steps);
    EXPECT_EQ(p.scanAxis, 0);
    EXPECT_EQ(p.zstep45, 100); // X resolution in Z steps
    EXPECT_EQ(p.origx, 150);
    EXPECT_EQ(p.origy, -160);
    EXPECT_EQ(p.origz, 600);
    EXPECT_EQ(p.detach, 5000);   // 50 % of 6000 mm/min on 100 steps/mm
    EXPECT_EQ(p.approach, 2000); // 20 %
    // Rows along Y start at the Y origin and step by 0.25 x 80 = 20; columns step by the X step of
    // 50.
    EXPECT_EQ(p.layout.rowOrigin, -160);
    EXPECT_EQ(p.layout.rowCount, r.steps.ycount);
    EXPECT_EQ(p.layout.columnCount, r.steps.xcount);
    EXPECT_EQ(p.layout.rowStep, 20);
    EXPECT_EQ(p.layout.columnStep, 50);
    EXPECT_DOUBLE_EQ(p.layout.columnOrigin, 1.5);

    // Scan axis 1 swaps the roles, so rows take X's origin, count, step and resolution.
    c.ScanAxis = 1;
    p = PlanScan(s, c, offset, r.steps);
    EXPECT_EQ(p.scanAxis, 1);
    EXPECT_EQ(p.layout.rowOrigin, 150);
    EXPECT_EQ(p.layout.rowCount, r.steps.xcount);
    EXPECT_EQ(p.layout.columnCount, r.steps.ycount);
    EXPECT_EQ(p.layout.rowStep, 50);
    EXPECT_EQ(p.layout.columnStep, 20);
    EXPECT_DOUBLE_EQ(p.layout.rowResolution, 100);
    EXPECT_DOUBLE_EQ(p.layout.columnOrigin, -2);
}

TEST(ScanPlan, PercentDoneAlongTheRowAdvance) {
    const ConfigSnapshot c = machine();
    const TScannerSettings s = area(10, 20, 5, 0.5, 0.5);
    ScanLayout rowsAlongY;
    ScanLayout rowsAlongX;
    rowsAlongX.scanAxis = 1;
    const TNCPosition o{1, 2, 0};
    // The Y offset of 2 mm is 200 steps and the 20 mm size adds 2000 more, so 1200 is half way to
    // 2200. Positions outside that span give 0.
    EXPECT_DOUBLE_EQ(PercentDone(rowsAlongY, s, c, o, 0, 1200), 50);
    EXPECT_DOUBLE_EQ(PercentDone(rowsAlongY, s, c, o, 0, 2200), 100);
    EXPECT_DOUBLE_EQ(PercentDone(rowsAlongY, s, c, o, 0, 2201), 0); // beyond the end
    EXPECT_DOUBLE_EQ(PercentDone(rowsAlongY, s, c, o, 0, 199), 0);  // before the start
    // Rows along X are measured on X: 100 steps of offset and 1000 of size.
    EXPECT_DOUBLE_EQ(PercentDone(rowsAlongX, s, c, o, 600, 0), 50);
}

TEST(ScanPlan, SamplesPerHourLagsOneRefreshBehind) {
    ScanRate rate;
    // Times are in ms, and the sample count passed in is the running total.
    rate.start(10000);
    EXPECT_EQ(rate.GetSamplesPerHour(10000), ""); // before any block
    rate.NewAcquiredSample(40, 10500); // 40 points in 500 ms
    EXPECT_EQ(rate.AcquiredSamples(), 40);
    EXPECT_EQ(rate.GetSamplesPerHour(10500), ""); // not a second since the last refresh
    EXPECT_EQ(rate.GetSamplesPerHour(11000), ""); // refreshes now, shows the old text
    EXPECT_EQ(rate.GetSamplesPerHour(11100), "288000");
    // 40 new points over 1000 ms give 144000 per hour, just as 40 points in 500 ms gave 288000.
    rate.NewAcquiredSample(80, 11500); // 1000 ms
    EXPECT_EQ(rate.GetSamplesPerHour(11900), "288000");
    EXPECT_EQ(rate.GetSamplesPerHour(12000), "288000"); // refreshes
    EXPECT_EQ(rate.GetSamplesPerHour(12100), "144000");
}

} // namespace
} // namespace sparvel::scanner
