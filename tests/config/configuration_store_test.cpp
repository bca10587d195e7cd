/*
 * Checks the two sides of ConfigurationStore. edit applies a change and publishes it as a new
 * snapshot, while snapshot hands out a fixed copy: readers on other threads never see an edit half
 * applied, and a copy already taken never changes. WriteMachineData turns the editable choices
 * into their stored fields and writes the profile into the store's folder. ReadMachineData reloads
 * that profile and drops unsaved edits, and a write into a folder that does not exist throws
 * IniWriteError.
 */
#include "config/configuration_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sparvel {
namespace {

TEST(ConfigurationStore, ReadersSeeWholeEditsFromAnyThread) {
    test::TempFolder folder;
    ConfigurationStore config(folder.path());
    // Every edit sets these three fields to one value, so a reader that sees them differ has
    // caught an edit half applied.
    auto sameValue = [](ConfigSnapshot& s, double v) {
        s.Axis[0].resolution = v;
        s.Axis[1].resolution = v;
        s.SpindleSpeedMax = v;
    };
    config.edit([&](ConfigSnapshot& s) { sameValue(s, -1); });
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                auto s = config.snapshot();
                // The writer keeps these three equal in every edit.
                if (s->Axis[0].resolution != s->Axis[1].resolution ||
                    s->Axis[0].resolution != s->SpindleSpeedMax)
                    ++torn;
                ++reads;
            }
        });
    for (int k = 0; k < 2000; ++k)
        config.edit([&](ConfigSnapshot& s) { sameValue(s, k); });
    // This waits until the readers have made at least 100 reads in all, so the check cannot pass
    // with readers that never ran.
    while (reads < 100)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(torn, 0);
    // The last edit wrote k = 1999.
    EXPECT_EQ(config.snapshot()->SpindleSpeedMax, 1999);
}

TEST(ConfigurationStore, ASnapshotStaysAsItWasTaken) {
    test::TempFolder folder;
    ConfigurationStore config(folder.path());
    auto before = config.snapshot();
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    EXPECT_EQ(before->toolChangeMode, 0);
    EXPECT_EQ(config.snapshot()->toolChangeMode, 2);
}

TEST(ConfigurationStore, SaveTakesTheChoicesIntoTheirFields) {
    test::TempFolder folder;
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) {
        s.OutBitsCombo[8] = 4; // acceleration on output 3
        s.homeFilterStep = 3;
        s.EnableCarriage = true;
    });
    config.WriteMachineData(0);
    auto s = config.snapshot();
    // Choice 4 is stored as bit 3 in both AccelOutputBit and OutputBits[8], and a filter step of 3
    // is stored as the value 12.
    EXPECT_EQ(s->AccelOutputBit, 3);
    EXPECT_EQ(s->OutputBits[8], 3);
    EXPECT_EQ(s->HomeFilterValue, 12);
    EXPECT_EQ(s->Carriage, 1);

    // Cancel: the unsaved carriage box goes back to what the file holds.
    config.edit([](ConfigSnapshot& c) { c.EnableCarriage = false; });
    // Reloading restores what WriteMachineData wrote, and accelOutputChoice maps bit 3 back to
    // choice 4.
    config.ReadMachineData();
    EXPECT_TRUE(config.snapshot()->EnableCarriage);
    EXPECT_EQ(config.snapshot()->AccelOutputBit, 3);
    EXPECT_EQ(config.snapshot()->accelOutputChoice(), 4);
}

TEST(ConfigurationStore, AFailedProfileWriteIsReported) {
    test::TempFolder folder;
    // A folder below the temporary one that was never created, so writing the profile fails.
    ConfigurationStore config(folder.path() + "missing/");
    EXPECT_THROW(config.WriteMachineData(0), IniWriteError);
}

} // namespace
} // namespace sparvel
