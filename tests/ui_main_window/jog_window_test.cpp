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

// With the PC keyboard jogging on the JOG page, the arrow keys typed where
// the operator writes (the program editor, the distance box)
// move the caret there and jog nothing; with the focus back on the pad they
// jog again.
TEST_F(JogWindowTest, ArrowKeysInATextMoveTheCaretAndJogNothing) {
    GCodeEditor* editor = window->editor();
    editor->setText("G0 X10\n");
    editor->setCursorPosition(0, 2);
    window->findChild<QTabWidget*>("PGJVD")->setCurrentIndex(1);
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    box->setEditText("10");
    box->lineEdit()->setCursorPosition(2);
    const auto caret = [&](QWidget* w) {
        if (w == editor) {
            int line = 0, index = 0;
            editor->getCursorPosition(&line, &index);
            return line * 100 + index;
        }
        return box->lineEdit()->cursorPosition();
    };
    const struct {
        QWidget* focus;
        Qt::Key key;
        int caretAfter;
    } cases[] = {
        {editor, Qt::Key_Right, 3}, {editor, Qt::Key_Left, 2}, {editor, Qt::Key_Down, 100},
        {editor, Qt::Key_Up, 2},    {box, Qt::Key_Left, 1},    {box, Qt::Key_Right, 2},
    };
    const size_t from = trace.mark();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus->objectName().toStdString() + " " + std::to_string(c.key));
        c.focus->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(c.focus->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(caret(c.focus), c.caretAfter);
        EXPECT_FALSE(window->isJogging());
    }
    ASSERT_TRUE(test_support::boardTimePasses(rig_, 500));
    EXPECT_EQ(trace.named("CM_JOG_AXIS", from), std::vector<std::string>{});
    EXPECT_EQ(boardSteps()[0], 0);
    EXPECT_EQ(window->findChild<QTabWidget*>("PGJVD")->currentIndex(), 1)
        << "a key's release in a text leaves the jog mode";

    window->findChild<QWidget*>("JogImage")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0 && idle(); }));
    EXPECT_EQ(trace.named("CM_JOG_AXIS", from).size(), 1u);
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
