// What a poll of the board makes of the read-outs, without a window: the
// program position under an origin and a tool length offset in single
// precision, the figures and colours shown, the board's state text, a program
// the board runs from its card, and when a moving machine's figures go out.

#include "ui/operator_acts/position_readout.h"

#include <gtest/gtest.h>

#include <string>

namespace sparvel {
namespace {

using CS = TControllerStatus;

// Every axis gets this resolution in SetUp, so 2000 steps read as 10 mm and 4000 steps as 20 mm.
constexpr double kStepsPerMm = 200;

// One readout stays bound to one session for a whole test, so offsets, home flags and running
// flags set on the session between polls are what the next poll reads, and what the poll writes
// back shows up there.
class PositionReadoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < 6; ++i)
            config.Axis[i].resolution = kStepsPerMm;
    }

    // Only the position and the board state are filled in; every other field of the record stays
    // value-initialised.
    static MVCInfo recordAt(const std::array<int32_t, 6>& steps, CS status = CS::csIdle) {
        MVCInfo info{};
        info.Position = {steps[0], steps[1], steps[2], steps[3], steps[4], steps[5]};
        info.MStatus = status;
        return info;
    }

    // The clock is always nowMs, and the last field is false: as the pacing test shows, such a
    // caller has its figures shown at once, so no poll made through here is held back.
    PositionFrame poll(const MVCInfo& info, double toolLengthOffset = 0, bool connected = true) {
        return readout.read({info, toolLengthOffset, connected, nowMs, false}, config);
    }

    ConfigSnapshot config;
    OperatorSession session;
    PositionReadout readout{session};
    uint32_t nowMs = 1000;
};

// Worked case: Z at 4000 steps is 20 mm; less origin 5 and tool offset 3.0015 it is 11.9985, which
// lands on 11.998.
TEST_F(PositionReadoutTest,
       ProgramPositionIsTheMachinesLessOriginAndZLessToolOffsetInSinglePrecision) {
    // Each origin and offset ends on a half thousandth: the same sums in
    // double precision round the other way (7.999, 18.998, 21.002, 11.999).
    const struct {
        const char* what;
        size_t axis;
        int32_t steps;
        double origin;
        double toolLengthOffset;
        double program;
        const char* figure;
    } cases[] = {
        {"origin on X", 0, 2000, 2.0015, 0, 7.998, "7.998"},
        {"negative origin on Y", 1, 2000, -2.5, 0, 12.5, "12.500"},
        {"positive tool offset on Z", 2, 4000, 0, 1.0025, 18.997, "18.997"},
        {"negative tool offset on Z", 2, 4000, 0, -1.0015, 21.001, "21.001"},
        {"origin and tool offset on Z", 2, 4000, 5, 3.0015, 11.998, "11.998"},
        {"the tool offset is not taken off X", 0, 2000, 0, 3, 10, "10.000"},
        {"the tool offset is not taken off A", 3, -2000, 1, 3, -11, "-11.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case's own axis gets steps and an origin; the rest stay zero, which lets one
        // case show that a tool offset leaves X and A untouched.
        std::array<int32_t, 6> steps{};
        steps[c.axis] = c.steps;
        TNCPosition origin;
        // Pointers into the position map an axis index to its member, because the position is set
        // field by field.
        std::array<double*, 6> originAxes = {&origin.x, &origin.y, &origin.z,
                                             &origin.a, &origin.b, &origin.c};
        *originAxes[c.axis] = c.origin;
        session.CurrentOffset.set(origin);

        const PositionFrame frame = poll(recordAt(steps), c.toolLengthOffset);

        // Exact equality: the stored program position must be the very value the figure shows, not
        // a sum that differs in its last bits.
        EXPECT_EQ(session.ProgramPosition.get()[c.axis], c.program);
        EXPECT_EQ(frame.figures[c.axis], c.figure);
        // The frame carries the machine position in single precision, while the session keeps it
        // in double, as the next check demands.
        EXPECT_EQ(frame.machine[c.axis], static_cast<float>(c.steps / kStepsPerMm));
        const TNCPosition machine = session.ControllerPosition.get();
        const std::array<double, 6> machineAxes = {machine.x, machine.y, machine.z,
                                                   machine.a, machine.b, machine.c};
        EXPECT_EQ(machineAxes[c.axis], c.steps / kStepsPerMm);
    }
}

// With origin 1, 2, 3 and tool offset 0.5, 10 mm on each axis reads 9, 8 and 6.5 in program
// coordinates and 10 in machine coordinates; the program position on Z is 6.5 either way.
TEST_F(PositionReadoutTest, FiguresFollowTheCoordinatesChosenWhileTheProgramPositionStaysProgram) {
    session.CurrentOffset.set({1, 2, 3, 0, 0, 0});
    const MVCInfo info = recordAt({2000, 2000, 2000, 0, 0, 0});
    for (const bool machineShown : {false, true}) {
        SCOPED_TRACE(machineShown ? "machine coordinates" : "program coordinates");
        session.MachineCoordinates = machineShown;
        const PositionFrame frame = poll(info, 0.5);
        const std::array<std::string, 3> expected =
            machineShown ? std::array<std::string, 3>{"10.000", "10.000", "10.000"}
                         : std::array<std::string, 3>{"9.000", "8.000", "6.500"};
        EXPECT_EQ(frame.figures[0], expected[0]);
        EXPECT_EQ(frame.figures[1], expected[1]);
        EXPECT_EQ(frame.figures[2], expected[2]);
        EXPECT_EQ(session.ProgramPosition.get()[2], 6.5);
    }
}

// Homed flags are set on X and Z only; a limit state colours all six read-outs Limit whatever is
// homed, while execute colours by homing just as idle does.
TEST_F(PositionReadoutTest, AReadOutIsLimitColouredOnALimitElseByItsAxisHomed) {
    THomeStatus homed;
    homed.axes = {true, false, true, false, false, false};
    session.HomeStatus.set(homed);
    using RC = ReadoutColour;
    const struct {
        CS status;
        std::array<RC, 6> colours;
    } cases[] = {
        {CS::csIdle,
         {RC::Homed, RC::NotHomed, RC::Homed, RC::NotHomed, RC::NotHomed, RC::NotHomed}},
        {CS::csExecute,
         {RC::Homed, RC::NotHomed, RC::Homed, RC::NotHomed, RC::NotHomed, RC::NotHomed}},
        {CS::csLimit, {RC::Limit, RC::Limit, RC::Limit, RC::Limit, RC::Limit, RC::Limit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StatusText[static_cast<size_t>(c.status)]);
        EXPECT_EQ(poll(recordAt({}, c.status)).colours, c.colours);
    }
}

TEST_F(PositionReadoutTest, TheCardRunStartsOnExecuteSdAndEndsOnIdleOnly) {
    // Every state in the text table is tried, with the card run flag both off and on beforehand.
    for (uint8_t s = 0; s < std::size(StatusText); ++s) {
        const auto status = static_cast<CS>(s);
        for (const bool runningBefore : {false, true}) {
            SCOPED_TRACE(std::string(StatusText[s]) + (runningBefore ? ", card run on" : ""));
            session.RunningSD = runningBefore;
            const CardRunChange change = poll(recordAt({}, status)).cardRun;
            const bool starts = status == CS::csExecuteSD && !runningBefore;
            const bool ends = status == CS::csIdle && runningBefore;
            EXPECT_EQ(change, starts ? CardRunChange::Started
                              : ends ? CardRunChange::Ended
                                     : CardRunChange::None);
            // The flag afterwards follows the change, e.g. execute-from-card while already on
            // gives no change and stays on; idle while on ends it.
            EXPECT_EQ(session.RunningSD.load(), (runningBefore || starts) && !ends);
        }
    }
}

// A state is named only while connected; a disconnected board, or a state past the end of the
// table, gives no index at all.
TEST_F(PositionReadoutTest, TheStateTextIsTheBoardsOnlyWhileItIsConnected) {
    for (const CS status : {CS::csIdle, CS::csLimit, CS::csExecuteSD}) {
        SCOPED_TRACE(StatusText[static_cast<size_t>(status)]);
        EXPECT_EQ(poll(recordAt({}, status), 0, true).statusTextIndex, static_cast<size_t>(status));
        EXPECT_EQ(poll(recordAt({}, status), 0, false).statusTextIndex, std::nullopt);
    }
    MVCInfo unknown = recordAt({});
    unknown.MStatus = static_cast<CS>(std::size(StatusText));
    EXPECT_EQ(poll(unknown).statusTextIndex, std::nullopt);
}

TEST_F(PositionReadoutTest, AMovingMachinesFiguresGoOutAtTheRunDisplaysRateAndAtRestAtOnce) {
    // Unlike poll, these reads pass their own time and true in the last field, so the figures of a
    // moving machine may be held back.
    const auto pacedPoll = [this](const std::array<int32_t, 6>& steps, CS status, uint32_t atMs) {
        return readout.read({recordAt(steps, status), 0, true, atMs, true}, config);
    };
    constexpr uint32_t kInterval = PositionReadout::kRunDisplayIntervalMs;
    // The first poll is always shown.
    EXPECT_TRUE(pacedPoll({0}, CS::csJogging, 0).figuresShown);
    // Moving: held back until the interval has passed.
    PositionFrame frame = pacedPoll({10}, CS::csJogging, 10);
    EXPECT_FALSE(frame.figuresShown);
    EXPECT_FALSE(frame.runShown);
    // paced reports that a frame is being held back; the unpaced read that follows shows its
    // figures but leaves this set.
    EXPECT_TRUE(readout.paced());
    // A caller other than the polling thread shows them at once.
    EXPECT_TRUE(
        readout.read({recordAt({20}, CS::csJogging), 0, true, 20, false}, config).figuresShown);
    EXPECT_TRUE(readout.paced());
    // The same position outside a program's run: the machine stands.
    EXPECT_TRUE(pacedPoll({10}, CS::csJogging, 30).figuresShown);
    EXPECT_FALSE(readout.paced());
    // A program running counts as moving though the record did not change.
    session.Running = true;
    EXPECT_FALSE(pacedPoll({10}, CS::csExecute, 40).figuresShown);
    // An idle board's figures are never held back.
    EXPECT_TRUE(pacedPoll({10}, CS::csIdle, 50).figuresShown);
    EXPECT_FALSE(pacedPoll({10}, CS::csExecute, 60).figuresShown);
    // Once the interval is reached the figures go out, together with the run display.
    frame = pacedPoll({10}, CS::csExecute, kInterval);
    EXPECT_TRUE(frame.figuresShown);
    EXPECT_TRUE(frame.runShown);
}

} // namespace
} // namespace sparvel
