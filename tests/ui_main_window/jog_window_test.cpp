// Jogging from the window: the PC keys, a distance jog, the soft limits.

#include "board_window.h"

namespace sparvel::test {
namespace {

class JogWindowTest : public RunWindowTest {
protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n", /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    }
};

TEST_F(JogWindowTest, AHeldArrowKeyJogsOnceAndItsReleaseStops) {
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    QTest::keyPress(focus, Qt::Key_Right);
    ASSERT_TRUE(window->isJogging());
    // The X server repeats a held key: more presses and releases marked as
    // repeats, none of which starts another jog or stops this one.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeatRelease);
        QApplication::sendEvent(focus, &repeatPress);
        EXPECT_TRUE(window->isJogging()) << "a repeat never stops the jog";
    }
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    QTest::keyRelease(focus, Qt::Key_Right);
    EXPECT_FALSE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const int32_t stoppedAt = boardSteps()[0];
    const size_t from = trace.mark();
    ASSERT_TRUE(test_support::boardTimePasses(rig_, 2000));
    EXPECT_EQ(boardSteps()[0], stoppedAt) << "the axis stays where the release stopped it";
    EXPECT_TRUE(trace.named("CM_JOG_AXIS", from).empty()) << "a jog after the release";
}

TEST_F(JogWindowTest, LosingTheWindowStopsAKeyboardJog) {
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    QTest::keyPress(focus, Qt::Key_Up);
    ASSERT_TRUE(window->isJogging());
    QEvent deactivate(QEvent::ActivationChange);
    QApplication::setActiveWindow(nullptr);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_FALSE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
}

TEST_F(JogWindowTest, ADistanceJogPastTheSoftLimitIsRefusedAndNothingMoves) {
    window->runtime().config().edit([](ConfigSnapshot& s) {
        s.Axis[0].MinLim = 0;
        s.Axis[0].MaxLim = 5;
    });
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    modes->setCurrentIndex(1);
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    box->setEditText("10");
    const size_t from = trace.mark();
    window->JogAxisDown(0, 1);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Distance is out of limit");
    // The jog is refused before anything goes to the board.
    EXPECT_EQ(trace.acts(from), std::vector<std::string>{});
    EXPECT_EQ(boardSteps()[0], 0);
    // Within the limit it moves exactly that far.
    box->setEditText("2");
    window->JogAxisDown(0, 1);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(2 * resolution));
}

// A jog by a typed distance counts its travel for maintenance, and the
// distance is written to the machine profile at once.
TEST_F(JogWindowTest, ATypedDistanceJogIsCountedAndItsDistanceKept) {
    window->findChild<QTabWidget*>("PGJVD")->setCurrentIndex(1);
    window->findChild<QComboBox*>("CBJogDist")->setEditText("3.5");
    const double before = window->runtime().maintenance().record(kCounterAxisX).Partial;
    QTest::keyPress(window->findChild<QWidget*>("JogImage"), Qt::Key_Right);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(3.5 * resolution));
    EXPECT_DOUBLE_EQ(window->runtime().maintenance().record(kCounterAxisX).Partial - before, 3.5);

    const IniFile profile((folder.path() / "Machines.ini").string());
    EXPECT_EQ(profile.ReadFloat("Default", "UJogDist0", 0), 3.5);
    EXPECT_EQ(window->runtime().config().snapshot()->IniJogDistValues[0], 3.5);
}

} // namespace
} // namespace sparvel::test
