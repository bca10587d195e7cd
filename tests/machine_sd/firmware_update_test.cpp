// The firmware update against the simulated board: the image goes into the
// card's Sparvel folder (older images removed), the board reprograms itself
// from it, and the update succeeds only when the board comes back with the
// required version.

#include "machine/firmware_update.h"
#include "tests/machine_sd/sd_card_rig.h"

#include <gtest/gtest.h>

using namespace sparvel;
using namespace sparvel::test_support;
namespace fs = std::filesystem;

namespace {

// Keeps every status text in order, the last progress range and position, and a count of message
// pumps, so tests can check what the update showed without a window.
class RecordingObserver final : public FirmwareUpdateObserver {
public:
    std::vector<std::string> statuses;
    int maximum = 0, position = 0, pumps = 0;
    void status(const std::string& text) override { statuses.push_back(text); }
    void progressRange(int m) override { maximum = m; }
    void progressPosition(int p) override { position = p; }
    void processMessages() override { ++pumps; }
};

class FirmwareUpdate : public ::testing::Test {
protected:
    // The board starts at version "0048". `FirmwareUpdateWithoutCard` passes `false` to build the
    // rig with no card folder.
    explicit FirmwareUpdate(bool cardPresent = true) : rig("0048", cardPresent) {}
    void SetUp() override {
        // Stops the test in setup if the controller library did not open the board. The sleep hook
        // moves the board's time forward by `sleepStepMs` for each wait of the update, so the
        // board can restart during those waits.
        ASSERT_TRUE(rig.opened);
        // The board's time runs with the update's waits.
        rig.clock.onSleep = [this](uint32_t) { rig.board->advance(sleepStepMs); };
    }
    std::vector<std::string> messages(FirmwareUpdater& u) {
        std::vector<std::string> texts;
        for (const auto& m : u.takeMessages())
            texts.push_back(m.text);
        return texts;
    }
    FirmwareUpdater updater(std::vector<uint8_t> image) {
        return FirmwareUpdater(FirmwareUpdateContext{rig.state, rig.controller, rig.files, rig.log,
                                                     rig.clock, rig.tempDir(), std::move(image),
                                                     observer});
    }
    // Only the version text is used; the status out-value is ignored.
    std::string boardVersion() {
        int32_t status = 0;
        std::string found;
        rig.controller.CheckVersion(status, found);
        return found;
    }

    SdCardRig rig;
    RecordingObserver observer;
    uint32_t sleepStepMs = 1000;
};

TEST_F(FirmwareUpdate, TheBoardComesBackWithTheRequiredVersionAndOldImagesAreGone) {
    // Afterwards `SparvelFW0048.ROM` must be gone, `OTHERFW.ROM` must be kept, and
    // `SparvelFW0049.rom` must hold the new image.
    for (const char* old : {"SparvelFW0049.rom", "SparvelFW0048.ROM", "OTHERFW.ROM"})
        writeBytes(rig.cardFolder() / "Sparvel" / old, bytePattern(100));
    const auto image = bytePattern(3000, 4);
    auto u = updater(image);
    ASSERT_TRUE(u.run());
    EXPECT_EQ(messages(u), std::vector<std::string>{"Firmware updated with success"});
    EXPECT_EQ(boardVersion(), "0.049");
    EXPECT_EQ(readBytes(rig.cardFolder() / "Sparvel/SparvelFW0049.rom"), image);
    EXPECT_EQ(readBytes(rig.tempFolder() / "SparvelFW0049.rom"), image);
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Sparvel/SparvelFW0048.ROM"));
    EXPECT_TRUE(fs::exists(rig.cardFolder() / "Sparvel/OTHERFW.ROM"));
    EXPECT_EQ(observer.statuses,
              (std::vector<std::string>{"Reading Disk structure", "Writing firmware to SD disk",
                                        "Updating to new firmware. Please wait."}));
    // The position must reach the range maximum, meaning the progress ran to its end.
    EXPECT_EQ(observer.maximum, 26);
    EXPECT_EQ(observer.position, 26);
    EXPECT_FALSE(rig.controller.USBBusy());
    EXPECT_EQ(logTexts(rig.log).back(), " Firmware aggiornato con successo.");
    // A count of zero shows the update left no nested controller calls open.
    EXPECT_EQ(rig.state.coCCom.RecursionCount(), 0);
}

TEST_F(FirmwareUpdate, TheSparvelFolderIsMadeWhenTheCardHasNone) {
    auto u = updater(bytePattern(600));
    ASSERT_TRUE(u.run());
    EXPECT_TRUE(fs::exists(rig.cardFolder() / "Sparvel/SparvelFW0049.rom"));
}

TEST_F(FirmwareUpdate, ABoardThatNeverReportsTheVersionFailsAfterElevenChecks) {
    // An empty image gives the board nothing to load: it keeps its old version.
    auto u = updater({});
    const uint64_t sleepsBefore = rig.clock.sleepCount();
    EXPECT_FALSE(u.run());
    EXPECT_EQ(messages(u),
              std::vector<std::string>{"A problem occurred while programming the firmware."});
    EXPECT_EQ(logTexts(rig.log).back(), " Errore in aggiornamento Firmware.");
    // 26 waits, then eleven checks a second apart (a check the restarting
    // board leaves unanswered tries once more after 200 ms).
    const uint64_t sleeps = rig.clock.sleepCount() - sleepsBefore;
    // The lower bound is 26 + 11 = 37 sleeps when each check is answered. The upper bound is 26 +
    // 22 = 48 sleeps if every check needs its retry.
    EXPECT_GE(sleeps, 26u + 11u);
    EXPECT_LE(sleeps, 26u + 2u * 11u);
    EXPECT_EQ(boardVersion(), "0.048");
}

TEST_F(FirmwareUpdate, AFailedImageCopyFailsTheUpdateWithoutReprogramming) {
    // `shortWrite` makes the card's writes come up short, so the image copy fails. It is cleared
    // again before the version is read.
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = true; });
    auto u = updater(bytePattern(40000));
    EXPECT_FALSE(u.run());
    EXPECT_EQ(messages(u), std::vector<std::string>{"An error occurred while writing the file"});
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = false; });
    EXPECT_EQ(boardVersion(), "0.048");
    // The progress position stayed at 0, so the reprogramming stage was never reached.
    EXPECT_EQ(observer.position, 0);
}

class FirmwareUpdateWithoutCard : public FirmwareUpdate {
protected:
    FirmwareUpdateWithoutCard() : FirmwareUpdate(false) {}
};

TEST_F(FirmwareUpdateWithoutCard, IsReportedAsFailedWithNothingSent) {
    auto u = updater(bytePattern(600));
    EXPECT_FALSE(u.run());
    const auto shown = u.takeMessages();
    // Exactly one message is shown, with the "Error" caption, and the board keeps its old version.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "SD disk is not present.");
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(boardVersion(), "0.048");
}

} // namespace
