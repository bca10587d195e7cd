// Jogging from the window: the PC keys, a distance jog, the soft limits.

#include "board_window.h"

#include "tests/support/qt/typed_refusal.h"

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
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isJogging(); }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const int32_t stoppedAt = boardSteps()[0];
    const size_t from = trace.mark();
    ASSERT_TRUE(test_support::boardTimePasses(rig_, 2000));
    EXPECT_EQ(boardSteps()[0], stoppedAt) << "the axis stays where the release stopped it";
    EXPECT_TRUE(trace.named("CM_JOG_AXIS", from).empty()) << "a jog after the release";
}

// A held arrow key as an X11 desktop delivers it to the window with the
// focus on the pad: one press, then every 40 ms a release and a press of one
// timestamp, which the toolkit marks as repeats only when it finds them queued
// together, and often does not; then the release. Whether marked or not, the
// board hears one jog start and one stop.
TEST_F(JogWindowTest, AKeyHeldUnderTheDesktopsRepeatStartsOneJogAndStopsOnce) {
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    pad->setFocus(Qt::OtherFocusReason);
    const auto send = [&](QEvent::Type type, quint64 timestamp, bool marked) {
        QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier, QString(), marked);
        key.setTimestamp(timestamp);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    };
    const size_t from = trace.mark();
    send(QEvent::KeyPress, 1000, false);
    ASSERT_TRUE(window->isJogging());
    quint64 at = 1660;
    for (int i = 0; i < 24; ++i, at += 40) {
        // Each repeat comes while the axis runs on, further than at the last.
        const int32_t reached = boardSteps()[0];
        ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > reached; }))
            << "the axis stopped before repeat " << i;
        const bool marked = i % 3 == 0;
        send(QEvent::KeyRelease, at, marked);
        send(QEvent::KeyPress, at, marked);
        EXPECT_TRUE(window->isJogging()) << "a repeat stopped the jog at " << i;
    }
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    send(QEvent::KeyRelease, at + 25, false);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isJogging(); }))
        << "the release never stopped the jog";
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const auto jogs = trace.named("CM_JOG_AXIS", from);
    ASSERT_EQ(jogs.size(), 2u) << ::testing::PrintToString(jogs);
    EXPECT_FALSE(jogs[0].ends_with(" distance=0")) << jogs[0];
    EXPECT_TRUE(jogs[1].ends_with(" distance=0")) << jogs[1];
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
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    pad->setFocus(Qt::OtherFocusReason);
    const size_t from = trace.mark();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Distance is out of limit");
    // The jog is refused before anything goes to the board.
    EXPECT_EQ(trace.acts(from), std::vector<std::string>{});
    EXPECT_EQ(boardSteps()[0], 0);
    // Within the limit it moves exactly that far (the release of the key
    // turned the mode back to velocity).
    ASSERT_TRUE(eventuallyWithEvents([&] { return modes->currentIndex() == 0; }));
    modes->setCurrentIndex(1);
    box->setEditText("2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    EXPECT_EQ(boardSteps()[0], static_cast<int32_t>(2 * resolution));
}

// The operator clicks into the distance box and types, as an Italian desktop
// has it, a comma for the point; the keys reach the box itself, which has the
// focus. X+ then jogs by exactly the number written, and a text that is no
// distance is refused with a note at the box and nothing goes to the board.
TEST_F(JogWindowTest, ADistanceTypedIntoTheFocusedBoxJogsByTheNumberWritten) {
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    const double resolution = window->runtime().config().snapshot()->Axis[0].resolution;
    struct Case {
        const char* typed;
        const char* shown;
        double mm; // 0: refused
        const char* note;
    };
    const Case cases[] = {
        {"2,5", "2.5", 2.5, ""},
        {"1,5", "1.5", 1.5, ""},
        {"0,25", "0.25", 0.25, ""},
        {"-4,5", "-4.5", 0, "Distance: the value must lie between 0.001 and 100.000."},
        {"2,5,1", "2.5.1", 0, "Distance: \"2.5.1\" is not a number."},
        {"0,0001", "0.0001", 0, "Distance: at most 3 decimals."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modes->setCurrentIndex(1);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box->hasFocus());
        box->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(box->currentText().toStdString(), c.shown);

        const int32_t before = boardSteps()[0];
        const size_t from = trace.mark();
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Right);
        const QString note = test_support::refusalShown(*window);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Right);
        // The release of a step jog's key turns the mode back to velocity.
        ASSERT_TRUE(eventuallyWithEvents([&] { return modes->currentIndex() == 0; }));
        if (c.mm == 0) {
            EXPECT_EQ(note.toStdString(), c.note);
            ASSERT_TRUE(test_support::boardTimePasses(rig_, 500));
            EXPECT_TRUE(trace.named("CM_JOG_AXIS", from).empty()) << "a refused distance jogs";
            EXPECT_EQ(boardSteps()[0], before);
            continue;
        }
        EXPECT_EQ(note, QString()) << "a distance taken is refused";
        ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] != before && idle(); }));
        const int32_t steps = static_cast<int32_t>(std::lround(c.mm * resolution));
        const auto jogs = trace.named("CM_JOG_AXIS", from);
        ASSERT_EQ(jogs.size(), 1u);
        EXPECT_TRUE(jogs[0].ends_with(" distance=" + std::to_string(steps))) << jogs[0];
        EXPECT_EQ(boardSteps()[0], before + steps);
    }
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
