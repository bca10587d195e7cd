/*
 * Tests of the maintenance counters and their history records. A history entry encodes to a fixed
 * 296-byte record, stored as uppercase hex text in its own INI section. The counters object takes
 * ended runs, jogs and scans, turns axis steps into millimetres or degrees through per-axis
 * resolutions, and keeps a partial value, a total and a limit for each counter. Start-up reads
 * with readFile and then ReadHistory. An ended run or a reset is written to the file at once, so a
 * second object on the same path sees it while the first is still alive.
 */
#include "config/settings/date_time.h"
#include "config/settings/maintenance_counters.h"

#include "temp_folder.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace sparvel;

namespace {

// A program folder with a counters file and a clock the test moves by hand.
struct Fixture {
    TempFolder dir;
    // Steps per unit for each axis: 400 per millimetre on X, Y and Z, and 100 per degree on the
    // last three. The travel checks divide step counts by these.
    AxisValues resolutions{400, 400, 400, 100, 100, 100};
    // Days since 1899-12-30, with the time of day as a fraction. Tests move the clock by adding to
    // it, for example 1.5 / 24 for an hour and a half.
    double now = dayCountOf(2026, 3, 2, 8, 0, 0);
    // Both lambdas capture this, so a Fixture must be built in place and never copied or moved.
    // Each call reads the resolutions and the clock as they stand at that moment.
    TMaintenanceCounters counters{dir.path("Maintenance.ini"), [this] { return resolutions; },
                                  [this] { return now; }};
};

} // namespace

TEST(MaintenanceHistory, RecordLayoutAndTextForms) {
    THistory entry;
    entry.Date = 46083.5;
    entry.mntnt = 3;
    entry.value = 1234.5;
    entry.comment = "cinghia è nuova";
    entry.guid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

    HistoryBytes bytes = encodeHistory(entry);
    std::string hex = toHex(bytes);
    // The record is 296 bytes, two hex digits each. The date is at byte 0, the counter at 8, the
    // comment's length byte at 24 followed by 255 comment bytes, and the identifier at 280.
    ASSERT_EQ(hex.size(), 592u);
    // The date's double, little-endian bytes.
    EXPECT_EQ(hex.substr(0, 16), "000000007080E640");
    EXPECT_EQ(hex.substr(16, 16), "0300000000000000"); // counter, then four zero bytes
    // The comment: its length, then the code page's bytes (è is one byte, E8).
    EXPECT_EQ(bytes[24], 15);
    // "cinghia " is eight bytes, so è is text byte 8, counted after the length byte at 24.
    EXPECT_EQ(bytes[24 + 1 + 8], 0xE8);
    // The 15 text bytes run from 25 to 39, so byte 40 is the first one past the text.
    EXPECT_EQ(bytes[24 + 16], 0); // zero after the text
    // The identifier: 32, 16 and 16 bits little-endian, then the eight bytes.
    EXPECT_EQ(hex.substr(560), "67452301AB89EFCD0123456789ABCDEF");
    EXPECT_EQ(guidToString(entry.guid), "{01234567-89AB-CDEF-0123-456789ABCDEF}");

    EXPECT_EQ(decodeHistory(fromHex(hex)), entry);
    // A short value leaves the rest zero: only the date survives here.
    THistory shortOne = decodeHistory(fromHex(hex.substr(0, 16)));
    EXPECT_EQ(shortOne.Date, 46083.5);
    EXPECT_EQ(shortOne.mntnt, 0);
    EXPECT_EQ(shortOne.comment, "");
}

TEST(MaintenanceHistory, LongCommentsAreCutTo255Bytes) {
    THistory entry;
    entry.comment = std::string(300, 'x');
    HistoryBytes bytes = encodeHistory(entry);
    // The length byte caps at 255, and decoding returns only that many characters.
    EXPECT_EQ(bytes[24], 255);
    EXPECT_EQ(decodeHistory(bytes).comment, std::string(255, 'x'));
}

TEST(MaintenanceCounters, FirstStartHasZeroCountersAndDefaultLimits) {
    Fixture f;
    f.counters.readFile();
    f.counters.ReadHistory();
    for (int i = 0; i < kMaintenanceCounterCount; ++i) {
        TMaintenanceRecord r = f.counters.record(i);
        EXPECT_EQ(r.Partial, 0);
        EXPECT_EQ(r.Total, 0);
        EXPECT_EQ(r.LastDate, 0);
        // A missing file gives the first two counters a limit of 1000 and all the others 1000000.
        EXPECT_EQ(r.Limit, i < 2 ? 1000 : 1000000) << i;
    }
    EXPECT_TRUE(f.counters.HistoryData().empty());
}

TEST(MaintenanceCounters, RunAddsHoursWorkAndTravelAndIsSavedAtOnce) {
    Fixture f;
    f.counters.NewWork({0, 0, 0, 0, 0, 0});
    // X ends its commands at 100, 40 and 400 steps; C follows its own positions.
    f.counters.NewPosition(100, 0, 0, 0, 0, 10);
    f.counters.NewPosition(40, 0, 0, 0, 0, -10);
    f.counters.NewPosition(400, 0, 0, 0, 0, -10);
    f.now += 1.5 / 24;
    // false marks a run that is not MDI, so it counts one work. The return value is true because
    // the save succeeded.
    EXPECT_TRUE(f.counters.Endwork(false));

    auto r = f.counters.records();
    EXPECT_NEAR(r[kCounterHours].Partial, 1.5, 1e-6);
    EXPECT_EQ(r[kCounterWorks].Total, 1);
    EXPECT_DOUBLE_EQ(r[kCounterAxisX].Partial, 1.3);     // 520 steps at 400 per mm
    EXPECT_DOUBLE_EQ(r[kCounterAxisX + 5].Partial, 0.3); // 30 steps at 100 per degree

    // Already in the file, without the window ever closing.
    TMaintenanceCounters reread(f.dir.path("Maintenance.ini"), [&] { return f.resolutions; });
    reread.readFile();
    EXPECT_EQ(reread.records(), f.counters.records());
    EXPECT_NE(test_support::readFile(f.dir.path("Maintenance.ini")).find("Total1=1\n"),
              std::string::npos);
}

TEST(MaintenanceCounters, StartPositionIsTakenInStepsRoundedToEven) {
    Fixture f;
    // With 2 steps per millimetre, the start 0.25 mm becomes 0.5 steps, which rounds half to even.
    f.resolutions[0] = 2;
    // 0.25 mm x 2 = 0.5 steps: the even neighbour is 0, so a command at 0 adds nothing.
    f.counters.NewWork({0.25, 0, 0, 0, 0, 0});
    f.counters.NewPosition(0, 0, 0, 0, 0, 0);
    f.counters.Endwork(true);
    EXPECT_EQ(f.counters.record(kCounterAxisX).Total, 0);
    // An MDI run adds no work.
    EXPECT_EQ(f.counters.record(kCounterWorks).Total, 0);
}

TEST(MaintenanceCounters, NoUsableResolutionCountsNoTravel) {
    Fixture f;
    // A zero, negative or NaN resolution gives no step-to-unit factor, so those axes add no travel
    // and no NaN reaches the totals.
    f.resolutions = {0, -400, std::nan(""), 400, 400, 400};
    f.counters.NewWork({1, 1, 1, 0, 0, 0});
    f.counters.NewPosition(800, 800, 800, 0, 0, 0);
    f.counters.Endwork(false);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(f.counters.record(kCounterAxisX + axis).Total, 0) << axis;
    EXPECT_TRUE(std::isfinite(f.counters.record(kCounterHours).Total));
}

TEST(MaintenanceCounters, JogAndScanFeeding) {
    Fixture f;
    f.counters.StartJog({10, 0, 5, 0, 0, 0});
    // Jog travel is the absolute difference per axis: X moves 6 and Z moves 2. JogDistance then
    // adds |2.5| and |-1.5| to axis 1, giving 4. Axis 6 is past the last index and is ignored.
    f.counters.Endjog({4, 0, 7, 0, 0, 0});
    f.counters.JogDistance(2.5, 1);
    f.counters.JogDistance(-1.5, 1); // travel counts either way
    f.counters.JogDistance(100, 6);  // no such axis
    auto r = f.counters.records();
    EXPECT_EQ(r[kCounterAxisX].Total, 6);
    EXPECT_EQ(r[kCounterAxisX + 1].Total, 4);
    EXPECT_EQ(r[kCounterAxisX + 2].Total, 2);
    double before = r[kCounterHours].Total;
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(r[kCounterAxisX + i].Total, 0);

    // Scan of 30 minutes along X: 10 rows of 20 columns of 40 steps, 100 steps
    // between rows, all of it done.
    EXPECT_TRUE(f.counters.EndScanWork(0, 100, 40, 10, 20, 0.5 / 24, 1.0));
    r = f.counters.records();
    EXPECT_NEAR(r[kCounterHours].Total - before, 0.5, 1e-9);
    EXPECT_EQ(r[kCounterWorks].Total, 1);
    // X gains 20 columns × 40 steps × 10 rows = 8000 steps, which is 20 mm at 400 per mm. Y gains
    // 10 rows × 100 steps = 1000 steps, which is 2.5 mm.
    EXPECT_DOUBLE_EQ(r[kCounterAxisX].Total, 6 + 20.0 * 40 * 10 / 400);
    EXPECT_DOUBLE_EQ(r[kCounterAxisX + 1].Total, 4 + 10.0 * 100 / 400);
    EXPECT_DOUBLE_EQ(r[kCounterAxisX + 2].Total, 2 + 20.0 * 40 * 10 / 400);
}

TEST(MaintenanceCounters, LimitsColourAndStayOutOfLimit) {
    Fixture f;
    f.counters.setLimit(kCounterWorks, 2);
    f.counters.NewMaintenanceValues({.Work = 2});
    EXPECT_FALSE(f.counters.SetColors()[kCounterWorks]); // equal is still within
    EXPECT_FALSE(f.counters.OutOfLimit());
    f.counters.NewMaintenanceValues({.Work = 1});
    EXPECT_TRUE(f.counters.SetColors()[kCounterWorks]);
    f.counters.resetPartial(kCounterWorks, "");
    EXPECT_FALSE(f.counters.SetColors()[kCounterWorks]);
    EXPECT_TRUE(f.counters.OutOfLimit());

    struct Case {
        int counter;
        double hoursPartial;
        int decimals;
    };
    // Counter 0 shows two decimals below 100 and one from 100 up. Counter 1 shows none. The other
    // counters in the table show one.
    const Case cases[] = {{0, 99.99, 2}, {0, 100, 1}, {1, 0, 0}, {2, 0, 1}, {7, 500, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(maintenanceDecimals(c.counter, c.hoursPartial), c.decimals) << c.counter;
}

TEST(MaintenanceCounters, ResetKeepsTheTotalAndWritesADecodableHistoryEntry) {
    Fixture f;
    f.counters.NewMaintenanceValues({.AxisY = 250});
    f.counters.resetPartial(kCounterAxisX + 1, "belt");

    TMaintenanceRecord y = f.counters.record(kCounterAxisX + 1);
    EXPECT_EQ(y.Partial, 0);
    EXPECT_EQ(y.Total, 250);
    // A reset zeroes the partial value, keeps the total and stamps the clock's current time.
    EXPECT_EQ(y.LastDate, f.now);

    // Read back by a fresh object, as at the next start.
    TMaintenanceCounters next(f.dir.path("Maintenance.ini"), [&] { return f.resolutions; });
    next.readFile();
    next.ReadHistory();
    TMaintenanceRecord readY = next.record(kCounterAxisX + 1);
    EXPECT_EQ(readY.Total, 250);
    // Dates pass through the 15 significant digits of a float key.
    EXPECT_NEAR(readY.LastDate, y.LastDate, 1e-9);
    auto history = next.HistoryData();
    ASSERT_EQ(history.size(), 1u);
    const THistory& h = history[0].data;
    EXPECT_EQ(h.mntnt, 3);
    // Counter index 3 is the one the counter names list as Axis Y.
    EXPECT_EQ(MaintenType[static_cast<size_t>(h.mntnt)], std::string("Axis Y"));
    EXPECT_EQ(h.value, 250);
    EXPECT_EQ(h.Date, f.now);
    EXPECT_EQ(h.comment, "belt");
    EXPECT_EQ(history[0].section, "History" + guidToString(h.guid));

    std::string text = test_support::readFile(f.dir.path("Maintenance.ini"));
    std::string key = "[" + history[0].section + "]\nValue=";
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    // 592 hex digits are the whole 296-byte record.
    std::string hex = text.substr(at + key.size(), 592);
    EXPECT_EQ(hex, toHex(encodeHistory(h)));
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(MaintenanceCounters, AnySectionNamedHistoryIsReadAndCanBeDeleted) {
    Fixture f;
    {
        std::ofstream out(f.dir.path("Maintenance.ini"));
        // The little-endian double in OldHistory's value decodes to 3.0. Only the first of these
        // sections counts as history, because the match on History is case-sensitive.
        out << "[Maintenance]\nTotal0=5\n[OldHistory]\nvalue=0000000000000840\n"
               "[history lower]\nvalue=00\n[Other]\nvalue=00\n";
    }
    TMaintenanceCounters c(f.dir.path("Maintenance.ini"), [&] { return f.resolutions; });
    c.readFile();
    c.ReadHistory();
    auto history = c.HistoryData();
    ASSERT_EQ(history.size(), 1u); // "History" with exact letters only
    EXPECT_EQ(history[0].data.Date, 3.0);

    // An index past the rows is ignored.
    c.DeleteHistItem(5); // no such row: nothing
    // Deleting a row also removes its section from the file.
    c.DeleteHistItem(0);
    EXPECT_TRUE(c.HistoryData().empty());
    EXPECT_EQ(test_support::readFile(f.dir.path("Maintenance.ini")).find("OldHistory"),
              std::string::npos);

    c.resetPartial(0, "a");
    c.resetPartial(1, "b");
    EXPECT_EQ(c.HistoryData().size(), 2u);
    // Clearing the history leaves the counter totals as they were.
    c.ClearHistoryData();
    EXPECT_TRUE(c.HistoryData().empty());
    EXPECT_EQ(c.record(0).Total, 5);
}

TEST(MaintenanceCounters, FeedingFromSeveralThreadsLosesNothing) {
    Fixture f;
    std::vector<std::thread> feeders;
    for (int t = 0; t < 4; ++t)
        feeders.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                f.counters.JogDistance(1, 0);
                if (i % 100 == 0)
                    f.counters.EndScanWork(2, 0, 0, 0, 0, 0, 0);
            }
        });
    for (auto& t : feeders)
        t.join();
    // 4 threads × 500 jogs of 1 mm each make 2000, and 4 threads × 5 scans (i = 0, 100, 200, 300,
    // 400) make 20 works. Anything less would mean updates were lost.
    EXPECT_EQ(f.counters.record(kCounterAxisX).Total, 2000);
    EXPECT_EQ(f.counters.record(kCounterWorks).Total, 20);
}

TEST(MaintenanceCounters, AFailedSaveAfterARunKeepsTheCounters) {
    TempFolder dir;
    TMaintenanceCounters c(dir.path("missing/Maintenance.ini"),
                           [] { return AxisValues{400, 400, 400, 400, 400, 400}; });
    c.NewWork({});
    // The file's folder does not exist, so the save fails and Endwork returns false. The run is
    // still counted in memory.
    EXPECT_FALSE(c.Endwork(false));
    EXPECT_EQ(c.record(kCounterWorks).Total, 1);
    EXPECT_THROW(c.writeFile(), IniWriteError);
}
