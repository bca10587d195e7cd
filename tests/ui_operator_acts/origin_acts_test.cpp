// The work origin without a window: each act is a G10 L2 line the
// interpreter runs, from the machine position, the interpreter's units, G92
// offsets and active system; the board hears nothing of it.

#include "acts_rig.h"

#include "config/offsets.h"
#include "origin_window_double.h"

namespace sparvel::test {
namespace {

class OriginActsTest : public ActsRig {
protected:
    void SetUp() override {
        ActsRig::SetUp();
        if (HasFatalFailure())
            return;
        // Every zero starts from where the board stands, as its record says.
        boardStandsAt({12.5, -4, 20, 0, 0, 0});
        origin = std::make_unique<OriginActs>(*runtime_, session_, dialogs_, window);
    }
    double parameter(int index) { return runtime_->frontEnd().GetRS274Parameter(index); }

    OriginWindowDouble window{session_};
    std::unique_ptr<OriginActs> origin;
};

TEST_F(OriginActsTest, ZeroSetsTheActiveSystemsOriginAndShowsIt) {
    origin->zero(0);
    EXPECT_EQ(parameter(workOffsetParameter(1, 0)), 12.5);
    EXPECT_EQ(parameter(workOffsetParameter(1, 1)), 0) << "the other axes keep their origin";
    EXPECT_TRUE(logged("G10L2P1X12.50000"));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"compile again", "mdi", "offsets",
                                                      "position", "actions"}));
    EXPECT_EQ(session_.CurrentOffset.get().x, 12.5);
    EXPECT_NE(window.shownText.find("G54"), std::string::npos) << window.shownText;
    EXPECT_NE(window.shownText.find("X:12.500"), std::string::npos) << window.shownText;
    EXPECT_EQ(window.shownRed, true);
    EXPECT_EQ(window.shownAt.x, 12.5);
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(12.5 * resolution(0)))
        << "the board hears nothing";
    EXPECT_EQ(session_.ControllerPosition.get().y, -4) << "the position the zero started from";
}

TEST_F(OriginActsTest, ZeroUnderG20TakesInchesInTheActiveSystem) {
    ASSERT_TRUE(runtime_->frontEnd().InterpretLine("G55", true));
    runtime_->frontEnd().Active_G[5] = 200; // as the MDI read-outs take it after G20
    boardStandsAt({25.4, 0, 0, 0, 0, 0});
    origin->zero(0);
    EXPECT_TRUE(logged("G10L2P2X1.00000"));
}

// Set position takes off the G92 offset the interpreter holds and the tool
// length offset on Z, whatever the configuration once read from the file.
TEST_F(OriginActsTest, SetPositionTakesTheInterpretersG92AndTheToolOffset) {
    runtime_->frontEnd().SetRS274Parameter(g92Parameter(2), 5);
    state_.ToolOffsetValue = 2;
    window.entered = std::array<double, 6>{1, 2, 0, 0, 0, 0};
    origin->setPosition(2);
    EXPECT_EQ(window.calls.front(), "compile again");
    EXPECT_EQ(window.calls[1], "ask 2");
    EXPECT_TRUE(logged("X11.50000Y-6.00000Z13.00000")); // Z: 20 - 0 - 5 - 2

    // A cancelled dialog interprets nothing, yet the program must be compiled again.
    window.calls.clear();
    window.entered.reset();
    origin->setPosition(0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"compile again", "ask 0"}));
}

TEST_F(OriginActsTest, WhatIsRefusedOrIgnoredChangesNoOrigin) {
    // Machine coordinates: no menu, only the hint to home.
    session_.MachineCoordinates = true;
    origin->zeroButton(1);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, qtr("Use Home to zero machine coordinates"));
    session_.MachineCoordinates = false;
    origin->zeroButton(1);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"menu 1"}));

    // Zero All answered No.
    window.calls.clear();
    origin->zeroAll();
    EXPECT_TRUE(window.calls.empty());
    // A zero while the program compiles leaves the interpreter alone.
    window.compilingNow = true;
    origin->zero(0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"compile again", "actions"}));
    window.compilingNow = false;

    // The board's zero input on an axis not homed, or with the machine off.
    window.calls.clear();
    origin->externalZero(0);
    session_.HomeStatus.set({{true, false, false, false, false, false}});
    session_.MachineEnabled = false;
    origin->externalZero(0);
    origin->externalZero(7);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(parameter(workOffsetParameter(1, 0)), 0);
}

// While the compile's thread holds the interpreter no zero is run: the event
// log and the screen say nothing of one, the program is not compiled again
// for it, and the origin stays.
TEST_F(OriginActsTest, AZeroTheBusyInterpreterNeverRanIsNeitherLoggedNorShown) {
    window.compilingNow = true;
    dialogs_.answers = {QMessageBox::Yes};
    window.entered = std::array<double, 6>{1, 2, 3, 0, 0, 0};
    session_.HomeStatus.set({{true, false, false, false, false, false}});
    session_.programEmpty = false;
    origin->zero(0);
    origin->zeroAll();
    origin->setPosition(0);
    origin->externalZero(0);
    EXPECT_FALSE(logged("Azzeramento asse")) << "a zero logged that never happened";
    EXPECT_FALSE(logged("G10L2")) << "a line logged that never ran";
    EXPECT_TRUE(window.shownText.empty()) << window.shownText;
    for (const char* never : {"mdi", "offsets", "position", "compile"})
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), never), 0) << never;
    EXPECT_EQ(parameter(workOffsetParameter(1, 0)), 0);

    // Once the compile has ended the same zero runs, and is logged.
    window.compilingNow = false;
    origin->zero(0);
    EXPECT_TRUE(logged("Azzeramento asse: G10L2P1X12.50000"));
    EXPECT_EQ(parameter(workOffsetParameter(1, 0)), 12.5);
}

TEST_F(OriginActsTest, TheBoardsZeroInputZeroesAHomedAxisAndCompilesTheProgramAgain) {
    session_.HomeStatus.set({{false, true, false, false, false, false}});
    session_.programEmpty = false;
    origin->externalZero(1);
    EXPECT_EQ(parameter(workOffsetParameter(1, 1)), -4);
    EXPECT_EQ(window.calls.back(), "compile");
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "compile again"), 0);
}

TEST_F(OriginActsTest, ZeroAllConfirmedSetsAllSixAxes) {
    dialogs_.answers = {QMessageBox::Yes};
    boardStandsAt({1, 2, 3, 4, 5, 6});
    origin->zeroAll();
    EXPECT_EQ(dialogs_.shown.back().caption, qtr("Referencing all axis"));
    for (int a = 0; a < 6; ++a)
        EXPECT_EQ(parameter(workOffsetParameter(1, a)), a + 1) << a;
}

TEST_F(OriginActsTest, AnOriginFromTheBoardShowsItsSystemAndLeavesTheColour) {
    origin->updateFromBoard({1, 2, 3, 0, 0, 0}, 0);
    EXPECT_NE(window.shownText.find("G54"), std::string::npos) << "system 0 is taken as G54";
    EXPECT_EQ(window.shownRed, std::nullopt);
    origin->updateFromBoard({1, 2, 3, 0, 0, 0}, 3);
    EXPECT_NE(window.shownText.find("G56"), std::string::npos) << window.shownText;
}

} // namespace
} // namespace sparvel::test
