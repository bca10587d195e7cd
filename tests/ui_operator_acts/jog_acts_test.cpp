// Jogging without a window: held and step jogs on the simulated board, the
// soft limits, the PC keys, the travel counters and what the window is told.

#include "acts_rig.h"

#include "tests/support/board_trace.h"
#include "ui/operator_acts/jog_acts.h"

#include <Qt>

namespace sparvel::test {
namespace {

using test_support::eventually;

// The window as far as a jog shows in it: what it was told, in order.
class JogWindowDouble final : public JogWindow {
public:
    explicit JogWindowDouble(OperatorSession& session) : session_(session) {}

    void setFeedOverrideEnabled(bool on) override {
        shown.push_back(on ? "override on" : "override off");
    }
    void showJogging(bool on) override { shown.push_back(on ? "jogging" : "not jogging"); }
    void releasePad() override { shown.push_back("pad released"); }
    void rememberDistance() override { shown.push_back("distance kept"); }
    void refuseDistance(const QString& note) override {
        shown.push_back("refused: " + note.toStdString());
    }
    void showVelocityMode() override {
        shown.push_back("velocity mode");
        session_.jogMode = JogMode::Velocity;
    }

    std::vector<std::string> shown;

private:
    OperatorSession& session_;
};

class JogActsTest : public ActsRig {
protected:
    void SetUp() override {
        ActsRig::SetUp();
        board_.setTrace(trace_.sink());
        jog = std::make_unique<JogActs>(*runtime_, session_, dialogs_, window_);
    }
    bool settled() {
        return eventually([&] { return boardIdle(); });
    }
    double travel(int axis) { return runtime_->maintenance().record(kCounterAxisX + axis).Total; }

    test_support::TraceRecorder trace_;
    JogWindowDouble window_{session_};
    std::vector<std::string>& shown = window_.shown;
    std::unique_ptr<JogActs> jog;
};

// A held jog runs until its release, stops where it was released and counts
// the way the axis went; a second press meanwhile starts nothing.
TEST_F(JogActsTest, AHeldJogRunsUntilItsReleaseAndCountsTheTravel) {
    jog->press(0, 1);
    EXPECT_TRUE(session_.Jogging);
    EXPECT_EQ(shown, (std::vector<std::string>{"override off", "jogging", "override on"}));
    ASSERT_TRUE(eventually([&] { return boardSteps()[0] > 0; }));
    jog->press(1, 1);
    EXPECT_EQ(session_.JogAxis, 0) << "a press while a jog is held is ignored";

    // The counters take the way between the positions the read-outs showed
    // at the press and at the release.
    session_.ControllerPosition.set({3, 0, 0, 0, 0, 0});
    jog->JogAxisUp(0, 1);
    EXPECT_FALSE(session_.Jogging);
    EXPECT_EQ(shown.back(), "not jogging");
    EXPECT_DOUBLE_EQ(travel(0), 3);
    ASSERT_TRUE(settled());
    EXPECT_GT(boardSteps()[0], 0);
    EXPECT_EQ(boardSteps()[1], 0);
}

TEST_F(JogActsTest, AStepJogGoesThatFarWithinTheSoftLimitsAndIsRefusedBeyond) {
    runtime_->config().edit([](ConfigSnapshot& s) {
        s.Axis[0].MinLim = 0;
        s.Axis[0].MaxLim = 5;
    });
    session_.jogMode = JogMode::Distance;
    session_.jogDistanceText = "10";
    jog->JogAxisDown(0, 1);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown.back().text, qtr("Distance is out of limit"));
    EXPECT_EQ(shown, (std::vector<std::string>{"override off", "distance kept", "pad released",
                                               "not jogging", "override on"}));
    EXPECT_EQ(travel(0), 0);

    session_.jogDistanceText = "2.5";
    jog->JogAxisDown(0, 1);
    EXPECT_FALSE(session_.Jogging) << "a step jog holds nothing";
    ASSERT_TRUE(eventually([&] { return boardSteps()[0] > 0 && boardIdle(); }));
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(2.5 * resolution(0)));
    EXPECT_DOUBLE_EQ(travel(0), 2.5);
    EXPECT_EQ(dialogs_.shown.size(), 1u);

    // Its release turns the mode back to velocity: the next press jogs held.
    jog->JogAxisUp(0, 1);
    EXPECT_EQ(shown.back(), "velocity mode");
    EXPECT_EQ(session_.jogMode, JogMode::Velocity);
}

// A distance that is no distance by the rule of typed numbers is refused at
// the box, before anything is kept, counted or sent.
TEST_F(JogActsTest, AStepJogByATextThatIsNoDistanceIsRefusedAtTheBox) {
    session_.jogMode = JogMode::Distance;
    const size_t before = trace_.mark();
    for (const char* text : {"-4,5", "2.5.1", "", "0"}) {
        shown.clear();
        session_.jogDistanceText = text;
        jog->JogAxisDown(0, 1);
        ASSERT_EQ(shown.size(), 5u) << text;
        EXPECT_TRUE(shown[1].starts_with("refused: " + qtr("Distance").toStdString() + ": "))
            << shown[1];
        EXPECT_EQ(shown[2], "pad released");
    }
    session_.jogDistanceText = "2,5";
    shown.clear();
    jog->JogAxisDown(0, 1);
    EXPECT_EQ(shown[1], "distance kept") << "a comma is the point";
    ASSERT_TRUE(eventually([&] { return boardSteps()[0] > 0 && boardIdle(); }));
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(2.5 * resolution(0)));
    EXPECT_EQ(trace_.named("CM_JOG_AXIS", before).size(), 1u);
    EXPECT_DOUBLE_EQ(travel(0), 2.5);
}

// The board unplugged before anybody noticed: neither a step jog, nor a held
// jog, nor its end reaches it, and the operator is told each time without a
// message that waits for an OK. Travel that did not happen is not counted;
// the held jog's release still sends its stop.
TEST_F(JogActsTest, AJogTheBoardDoesNotTakeIsToldAndNotCounted) {
    server_->stop();
    session_.jogMode = JogMode::Distance;
    session_.jogDistanceText = "2.5";
    jog->JogAxisDown(0, 1);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].caption, qtr("Jog"));
    EXPECT_EQ(dialogs_.shown[0].text, qtr("The board did not take the jog."));
    EXPECT_EQ(dialogs_.shown[0].icon, DialogService::Icon::Warning);
    EXPECT_FALSE(dialogs_.shown[0].modal);
    EXPECT_EQ(travel(0), 0);
    EXPECT_FALSE(session_.Jogging);

    jog->JogAxisUp(0, 1);
    jog->press(1, 1);
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].text, qtr("The board did not take the jog."));
    EXPECT_TRUE(session_.Jogging) << "its release must still send the stop";
    jog->JogAxisUp(1, 1);
    ASSERT_EQ(dialogs_.shown.size(), 3u);
    EXPECT_EQ(dialogs_.shown[2].text,
              qtr("The board did not take the end of the jog: if the axis still moves, press Stop."));
    EXPECT_FALSE(session_.Jogging);
}

// A jog never mixes into a program's moves or moves a machine that is off.
TEST_F(JogActsTest, NothingMovesWhileTheMachineIsOffOrAProgramRuns) {
    struct Case {
        bool enabled, running, runningSD;
    };
    for (const Case c :
         {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        session_.MachineEnabled = c.enabled;
        session_.Running = c.running;
        session_.RunningSD = c.runningSD;
        jog->press(0, 1);
        EXPECT_FALSE(session_.Jogging);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(boardSteps()[0], 0);
}

TEST_F(JogActsTest, ThePcKeysJogOnlyOnTheJogPageWhenAllowedAndARepeatChangesNothing) {
    // Not on the JOG page, or keyboard jogging not allowed: the keys keep
    // their own meaning.
    EXPECT_FALSE(jog->key(Qt::Key_Right, true, false));
    session_.controlPage = ControlPage::Jog;
    EXPECT_FALSE(jog->key(Qt::Key_Right, true, false));
    runtime_->config().edit([](ConfigSnapshot& s) { s.cbENAPCKeyJog = true; });
    EXPECT_FALSE(jog->key(Qt::Key_Home, true, false)) << "not a jog key";
    EXPECT_FALSE(session_.Jogging);

    EXPECT_TRUE(jog->key(Qt::Key_Up, true, false));
    EXPECT_TRUE(session_.Jogging);
    EXPECT_EQ(session_.JogAxis, 1);
    EXPECT_EQ(session_.JogDir, 1);
    EXPECT_TRUE(jog->key(Qt::Key_Up, false, true)) << "a repeated release is taken";
    EXPECT_TRUE(jog->key(Qt::Key_Up, true, true)) << "and so is a repeated press";
    EXPECT_TRUE(session_.Jogging) << "neither stops the jog";
    ASSERT_TRUE(eventually([&] { return boardSteps()[1] > 0; }));
    EXPECT_TRUE(jog->key(Qt::Key_Up, false, false));
    EXPECT_FALSE(session_.Jogging);
    ASSERT_TRUE(settled());

    // Losing the keyboard ends a held jog.
    jog->key(Qt::Key_PageUp, true, false);
    ASSERT_TRUE(session_.Jogging);
    EXPECT_EQ(session_.JogAxis, 2);
    EXPECT_EQ(session_.JogDir, 1);
    jog->stopHeldJog();
    EXPECT_FALSE(session_.Jogging);
    ASSERT_TRUE(settled());
}

} // namespace
} // namespace sparvel::test
