// The keypad file on the simulated board's card, through the card's file
// manager: the folder made on the first save, the old file replaced, the
// board held and marked busy only while a session is open, and no card.

#include "tests/machine_sd/sd_card_rig.h"
#include "ui/config_window/keypad_file.h"
#include "ui/sd/sd_keypad_card.h"

#include <gtest/gtest.h>

using namespace sparvel;
using namespace sparvel::test_support;
namespace fs = std::filesystem;

namespace {

// Turns the file's bytes into a string one for one, so the CRLF line endings are compared exactly
// as written on the card.
std::string fileText(const fs::path& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(SdKeypadCardTest, TheFileIsWrittenIntoANewWorkFolderReplacedAndReadBack) {
    SdCardRig rig;
    ASSERT_TRUE(rig.opened);
    SdKeypadCard card(rig.files, rig.state, rig.controller);
    // Before any save the file is not there, and reading reports NotFound rather than an error.
    EXPECT_EQ(readKeypadFile(card).status, KeypadStatus::NotFound);

    ASSERT_EQ(writeKeypadFile(card, {"JOB1", "", "AUX3_5", ""}), KeypadStatus::Saved);
    const KeypadFields fields{"DRILL", "CUT-2", "", "AUX4_7"};
    // The second save must replace the first file. The expected text shows each of the four fields
    // on its own CRLF line, with an empty field giving an empty line, and no Keypad.new left
    // beside it.
    ASSERT_EQ(writeKeypadFile(card, fields), KeypadStatus::Saved);

    const fs::path work = rig.cardFolder() / "Sparvel" / "Work";
    EXPECT_EQ(fileText(work / "Keypad.ini"), "DRILL\r\nCUT-2\r\n\r\nAUX4_7\r\n");
    EXPECT_FALSE(fs::exists(work / "Keypad.new"));
    const KeypadReadResult read = readKeypadFile(card);
    EXPECT_EQ(read.status, KeypadStatus::Read);
    EXPECT_EQ(read.fields, fields);
    EXPECT_TRUE(read.refused.empty());
}

TEST(SdKeypadCardTest, ASessionHoldsTheBoardUntilItEnds) {
    SdCardRig rig;
    ASSERT_TRUE(rig.opened);
    SdKeypadCard card(rig.files, rig.state, rig.controller);
    {
        // While the session object lives, coCCom's recursion count stays above zero and the board
        // reads as busy. Both checks after the closing brace depend on the session being destroyed
        // there.
        const auto session = card.open();
        EXPECT_GT(rig.state.coCCom.RecursionCount(), 0);
        EXPECT_TRUE(rig.controller.USBBusy());
        EXPECT_TRUE(session->readTree());
    }
    EXPECT_EQ(rig.state.coCCom.RecursionCount(), 0);
    EXPECT_FALSE(rig.controller.USBBusy());
}

TEST(SdKeypadCardTest, ABoardWithoutACardIsToldAsSuch) {
    // The false builds a rig whose board has no card. Reading and writing both report NoCard, and
    // the board is not left marked busy.
    SdCardRig rig("0049", false);
    ASSERT_TRUE(rig.opened);
    SdKeypadCard card(rig.files, rig.state, rig.controller);
    EXPECT_EQ(readKeypadFile(card).status, KeypadStatus::NoCard);
    EXPECT_EQ(writeKeypadFile(card, {"JOB1", "", "", ""}), KeypadStatus::NoCard);
    EXPECT_FALSE(rig.controller.USBBusy());
}

} // namespace
