// Homing, zero and set position, and jogging, through the window's own menus,
// pad and boxes against the traced board: the requests each act sends, and
// what the read-outs, the status bar, the event log and the travel counters
// show once the board has answered.

#include "traced_window.h"

#include "config/settings/maintenance_counters.h"
#include "machine/event_log.h"
#include "platform/numbers.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/panel/jog_pad.h"
#include "tests/support/qt/board_time.h"
#include "tests/support/qt/typed_refusal.h"

#include <QApplication>
#include <QComboBox>
#include "ui_base/kit/num_edit.h"
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;

class TracedMotionTest : public TracedWindowTest {
protected:
    QAction* homeItem(const QString& text) {
        for (QAction* a : window->findChild<QMenu*>("HomeMenu")->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // One of the read-out's axis menu items (Zero, Zero All, Set position),
    // reached as the operator does: the axis's zero button opens the menu.
    void axisMenu(const char* zeroAction, int item) {
        window->action(zeroAction)->trigger();
        QMenu* menu = window->findChild<QMenu*>("AxisPU");
        menu->close();
        menu->actions()[item]->trigger();
    }
    bool statusPanelHas(const char* text) { return window->statusPanelText(2, 0).contains(text); }
    std::vector<std::string> logLines() { return window->runtime().log().pendingLines(); }
    bool logHas(const std::string& text) {
        for (const std::string& line : logLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(TracedMotionTest, HomingSendsTheProfilesHomingAndShowsTheHomePositions) {
    openWindow();
    struct Case {
        const char* item;
        std::vector<std::string> requests;
        std::array<const char*, 3> readouts;
        const char* logged;
    };
    // X homes towards plus at 30 % of 6000 mm/min, Z towards minus at 15 % of
    // 1200 mm/min; all three together at the slowest of their speeds and back
    // at the slowest maximum speed. Each rests at its switch for the profile's
    // delay and ends on its home position.
    const Case cases[] = {
        {"X",
         {"CM_HOME axisBits=0x01 directionBits=0x01 speed=24000 divider=4 homeDelay=50",
          "CM_MOVE X=-4000 Y=0 Z=0 A=0 B=0 C=0 speed=80000 endSpeed=0 axisFlags=0x00"},
         {"-5.000", "0.000", "0.000"},
         "Comando Home: X"},
        {"Z",
         {"CM_HOME axisBits=0x04 directionBits=0x00 speed=3000 divider=4 homeDelay=50",
          "CM_MOVE X=-4000 Y=0 Z=2000 A=0 B=0 C=0 speed=20000 endSpeed=0 axisFlags=0x00"},
         {"-5.000", "0.000", "2.000"},
         "Comando Home: Z"},
        {"ALL",
         {"CM_HOME axisBits=0x07 directionBits=0x03 speed=3000 divider=4 homeDelay=50",
          "CM_MOVE X=-4000 Y=-6400 Z=2000 A=0 B=0 C=0 speed=20000 endSpeed=0 axisFlags=0x00"},
         {"-5.000", "-10.000", "2.000"},
         "Comando Home: ALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const size_t from = trace.mark();
        QAction* item = homeItem(c.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(settle());
        EXPECT_EQ(trace.acts(from), c.requests);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(readout(axis), c.readouts[size_t(axis)]) << "axis " << axis;
        EXPECT_TRUE(logHas(c.logged)) << c.logged;
    }
}

// Stop pressed while X runs to its switch leaves the board stopped, and the
// board refuses the next homing until Stop is pressed again: it answers, so
// the window says that it is stopped, sends it nothing more and keeps its
// connection. Released, the same Home homes.
TEST_F(TracedMotionTest, AHomingTheStoppedBoardRefusesIsSaidAsSuchAndTheBoardKept) {
    openWindow();
    QAction* x = homeItem("X");
    ASSERT_NE(x, nullptr);
    const auto moving = [&] {
        const TControllerStatus s = state.CInfo().MStatus;
        return s != TControllerStatus::csIdle && s != TControllerStatus::csStop &&
               s != TControllerStatus::csStopPause && s != TControllerStatus::csPause &&
               s != TControllerStatus::csLimit;
    };
    // The homing holds the window's thread, pumping its events, until it ends.
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!stopped && window->session().Homing && moving()) {
            window->action("StopP")->trigger();
            stopped = true;
        }
    });
    stopper.start(5);
    x->trigger();
    stopper.stop();
    ASSERT_TRUE(stopped) << "the homing ended before it could be stopped";
    ASSERT_TRUE(settle());
    ASSERT_EQ(state.CInfo().MStatus, TControllerStatus::csStop);

    const std::string homeX = "CM_HOME axisBits=0x01 directionBits=0x01 speed=24000 divider=4 homeDelay=50";
    size_t from = trace.mark();
    x->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.acts(from), std::vector<std::string>{homeX}) << "no stop, no reconnection";
    EXPECT_EQ(state.CommStatus, TSparvelComm::ccConnected);
    EXPECT_FALSE(window->session().HomeStatus.get().axes[0]);
    const QStringList said = dialogs.texts();
    EXPECT_TRUE(said.contains("Homing refused: the board is stopped. Press Stop to release it, "
                              "then home again; no axis counts as homed."))
        << said.join("|").toStdString();
    for (const QString& text : said)
        EXPECT_FALSE(text.contains("did not answer") || text.contains("stopped answering"))
            << text.toStdString();

    from = trace.mark();
    window->action("StopP")->trigger();
    ASSERT_TRUE(settle());
    x->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.acts(from),
              (std::vector<std::string>{"CM_RESET", homeX,
                                        "CM_MOVE X=-4000 Y=0 Z=0 A=0 B=0 C=0 speed=80000 endSpeed=0 axisFlags=0x00"}));
    EXPECT_TRUE(window->session().HomeStatus.get().axes[0]);
    EXPECT_EQ(readout(0), "-5.000");
}

// Zero and set position move the work origin in the host alone: the board
// hears nothing, the read-outs and the origin in the status bar change, and
// the event log keeps the line that did it.
TEST_F(TracedMotionTest, ZeroAndSetPositionMoveTheOriginWithoutABoardRequest) {
    openWindow();
    homeItem("ALL")->trigger();
    ASSERT_TRUE(settle());

    // Two polls of the board after the act: a request it made would be in the
    // trace before them.
    size_t from = trace.mark();
    axisMenu("ZeroX", 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.acts(from), std::vector<std::string>{});
    EXPECT_EQ(readout(0), "0.000");
    EXPECT_EQ(readout(1), "-10.000") << "the other axes keep their origin";
    EXPECT_TRUE(statusPanelHas("X:-5.000")) << window->statusPanelText(2, 0).toStdString();
    EXPECT_TRUE(logHas(" Azzeramento asse: G10L2P1X-5.00000")) << logLines().back();

    // Set position: the dialog opens on the shown values, with the caret in
    // Y's field; Y is typed as "12,5", the comma being the decimal point.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* y = dialog->findChild<TPBNumEdit*>("EPosY");
        ASSERT_EQ(dialog->focusWidget(), y) << "the caret is in the axis asked for";
        y->selectAll();
        QTest::keyClicks(y, "12,5");
        QTest::keyClick(y, Qt::Key_Return);
    });
    from = trace.mark();
    axisMenu("ZeroY", 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.acts(from), std::vector<std::string>{});
    EXPECT_EQ(readout(1), "12.500");
    EXPECT_EQ(readout(0), "0.000");
    EXPECT_TRUE(statusPanelHas("Y:-22.500")) << window->statusPanelText(2, 0).toStdString();
    EXPECT_TRUE(logHas(" Imposta posizione: G10L2P1X")) << logLines().back();
    EXPECT_TRUE(logHas("Y-22.5")) << logLines().back();
}

class TracedJogTest : public TracedMotionTest {
protected:
    void SetUp() override {
        TracedMotionTest::SetUp();
        openWindow("", profile_);
        window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
        pad = window->findChild<JogPad*>("JogImage");
        ASSERT_TRUE(eventuallyWithEvents([&] { return pad->isVisible(); }));
    }
    // A point of the pad's key for `axis` and `dir`.
    QPoint keyPoint(int axis, int dir) {
        for (int y = 0; y < pad->height(); y += 2)
            for (int x = 0; x < pad->width(); x += 2) {
                const int key = pad->keys().GetHitTest(x, y);
                if (key >= 0 && jogMotionOf(key).axis == axis && jogMotionOf(key).dir == dir)
                    return {x, y};
            }
        ADD_FAILURE() << "no key for axis " << axis << " dir " << dir;
        return {};
    }
    double travel(int axis) {
        return window->runtime().maintenance().record(kCounterAxisX + axis).Total;
    }
    JogPad* pad = nullptr;
    std::string profile_ = kBenchProfile;
};

// The profile with a fourth axis, A, whose buttons show beside the pad.
class TracedRotaryJogTest : public TracedJogTest {
protected:
    TracedRotaryJogTest() { profile_ += "AxisSystem=2\n"; }
};

// A held key jogs towards the soft limit at the chosen speed and its release
// stops the axis; the travel counter grows by the way the axis went.
TEST_F(TracedJogTest, TheVelocityPadJogsAtEachSpeedAndCountsTheTravel) {
    struct Case {
        int speed; // the slider's place 1..5
        int axis;
        int dir;
        std::vector<std::string> start; // the requests of the press
    };
    // 300 .. 2400 mm/min at 800, 640 and 1000 steps per mm; the distance is
    // the way to the limit from 0 (X +600 mm, Y -20 mm, Z +5 mm). X has
    // backlash: its first jog the plus way takes up 0.05 mm at its maximum speed.
    const Case cases[] = {
        {1,
         0,
         1,
         {"CM_JOG_AXIS axis=0 frequency=4000 distance=480000",
          "CM_MOVE_BACKLASH X=40 Y=0 Z=0 A=0 B=0 C=0 speed=80000"}},
        {3, 1, -1, {"CM_JOG_AXIS axis=1 frequency=9600 distance=-12800"}},
        {5, 2, 1, {"CM_JOG_AXIS axis=2 frequency=40000 distance=5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.front());
        window->findChild<QSlider*>("TBJS")->setValue(c.speed);
        const double before = travel(c.axis);
        const size_t from = trace.mark();
        const QPoint at = keyPoint(c.axis, c.dir);
        QTest::mousePress(pad, Qt::LeftButton, {}, at);
        // Released once the window shows the axis moving: the counter takes
        // the way between the positions the window knew at press and release.
        ASSERT_TRUE(eventuallyWithEvents([&] { return readout(c.axis).toDouble() != 0; }));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, at);
        ASSERT_TRUE(settle());
        std::vector<std::string> expected = c.start;
        expected.push_back("CM_JOG_AXIS axis=" + std::to_string(c.axis) +
                           " frequency=0 distance=0");
        EXPECT_EQ(trace.acts(from), expected);
        const double moved = std::abs(boardSteps()[size_t(c.axis)]) /
                             window->runtime().config().snapshot()->Axis[size_t(c.axis)].resolution;
        EXPECT_GT(travel(c.axis) - before, 0.0);
        EXPECT_LE(travel(c.axis) - before, moved + 1e-9);
        EXPECT_NEAR(readout(c.axis).toDouble(), c.dir * moved, 0.0005);
    }
}

// Each of the profile's distances, chosen in the box and jogged with the pad,
// moves the axis exactly that far and adds it to the travel counter.
TEST_F(TracedJogTest, EachDistanceOfTheProfileJogsThatFar) {
    window->findChild<QSlider*>("TBJS")->setValue(4);
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    const char* distances[] = {"0.2", "0.4", "2", "5", "25"};
    int32_t at = 0;
    std::vector<double> counted;
    for (const char* d : distances) {
        SCOPED_TRACE(d);
        modes->setCurrentIndex(1);
        int item = -1;
        for (int i = 0; i < box->count() && item < 0; ++i)
            if (box->itemText(i).toDouble() == std::stod(d))
                item = i;
        ASSERT_GE(item, 0) << "the profile's distance is listed";
        box->setCurrentIndex(item);
        const double before = travel(0);
        const size_t from = trace.mark();
        const QPoint key = keyPoint(0, 1);
        QTest::mousePress(pad, Qt::LeftButton, {}, key);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, key);
        ASSERT_TRUE(settle());
        const int32_t steps = static_cast<int32_t>(std::lround(std::stod(d) * 800));
        at += steps;
        std::vector<std::string> expected = {"CM_JOG_AXIS axis=0 frequency=24000 distance=" +
                                             std::to_string(steps)};
        if (at == steps) // the first jog the plus way takes up X's backlash
            expected.push_back("CM_MOVE_BACKLASH X=40 Y=0 Z=0 A=0 B=0 C=0 speed=80000");
        EXPECT_EQ(trace.acts(from), expected);
        EXPECT_EQ(boardSteps()[0], at);
        EXPECT_EQ(readout(0).toStdString(), formatFixed(at / 800.0, 3));
        counted.push_back(travel(0) - before);
    }
    for (size_t i = 0; i < counted.size(); ++i)
        EXPECT_NEAR(counted[i], std::stod(distances[i]), 1e-9) << distances[i];
}

// A distance the operator types into the box jogs that far, joins the list
// and is kept with the profile for the next start.
TEST_F(TracedJogTest, ATypedDistanceJogsThatFarAndIsKeptWithTheProfile) {
    window->findChild<QSlider*>("TBJS")->setValue(2);
    window->findChild<QTabWidget*>("PGJVD")->setCurrentIndex(1);
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "1.5");
    const size_t from = trace.mark();
    const QPoint key = keyPoint(1, -1);
    QTest::mousePress(pad, Qt::LeftButton, {}, key);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, key);
    ASSERT_TRUE(settle());
    // Y at 640 steps/mm and 600 mm/min.
    EXPECT_EQ(trace.acts(from),
              std::vector<std::string>{"CM_JOG_AXIS axis=1 frequency=6400 distance=-960"});
    EXPECT_EQ(readout(1), "-1.500");
    EXPECT_NEAR(travel(1), 1.5, 1e-9);
    bool listed = false;
    for (int i = 0; i < box->count(); ++i)
        listed = listed || box->itemText(i).toDouble() == 1.5;
    EXPECT_TRUE(listed);
    std::ifstream machines(folder.path() / "Machines.ini");
    const std::string text{std::istreambuf_iterator<char>(machines), {}};
    EXPECT_NE(text.find("UJogDist0=1.5"), std::string::npos) << text;
}

// The operator clicks into the distance box, types (a comma for the point, as
// an Italian desktop has it) and clicks X+ on the pad. The board goes exactly
// the distance typed: nothing completed from the list (12.75 listed once
// jogged by; "12" and "1" stay 12 and 1), nothing clamped to the maximum
// (100 mm) and no letter dropped for the distance before it to be jogged by;
// what is no distance is refused with a note at the box, shown as typed, and
// nothing is sent.
TEST_F(TracedJogTest, ADistanceTypedIntoTheBoxJogsExactlyThatOrIsRefused) {
    window->findChild<QSlider*>("TBJS")->setValue(4);
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    struct Case {
        const char* typed;
        const char* shown;
        int32_t steps; // 0: refused
        const char* note;
    };
    const Case cases[] = {
        {"2,5", "2.5", 2000, ""},
        {"0,25", "0.25", 200, ""},
        {"12,75", "12.75", 10200, ""},
        {"12", "12", 9600, ""},
        {"1", "1", 800, ""},
        {"abc", "abc", 0, "Distance: \"abc\" is not a number."},
        {"2,5,1", "2.5.1", 0, "Distance: \"2.5.1\" is not a number."},
        {"-4,5", "-4.5", 0, "Distance: the value must lie between 0.001 and 100.000."},
        {"0,0001", "0.0001", 0, "Distance: at most 3 decimals."},
        {"150", "150", 0, "Distance: the value must lie between 0.001 and 100.000."},
        {"1400", "1400", 0, "Distance: the value must lie between 0.001 and 100.000."},
    };
    const QPoint key = keyPoint(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modes->setCurrentIndex(1);
        box->setFocus(Qt::MouseFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(box->currentText().toStdString(), c.shown);
        const int32_t before = boardSteps()[0];
        const size_t from = trace.mark();
        QTest::mousePress(pad, Qt::LeftButton, {}, key);
        const QString note = test_support::refusalShown(*window);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, key);
        ASSERT_TRUE(settle());
        EXPECT_EQ(note.toStdString(), c.note);
        const auto jogs = trace.named("CM_JOG_AXIS", from);
        if (c.steps == 0) {
            EXPECT_EQ(jogs, std::vector<std::string>{});
            EXPECT_EQ(boardSteps()[0], before);
            continue;
        }
        EXPECT_EQ(jogs, std::vector<std::string>{"CM_JOG_AXIS axis=0 frequency=24000 distance=" +
                                                 std::to_string(c.steps)});
        EXPECT_EQ(boardSteps()[0], before + c.steps);
    }
}

// A double-click is two presses close together. In distance mode the first
// click's release turns the jog back to velocity, and the second press would
// start a jog held up to the soft limit: the double-click jogs by its first
// click only, on the pad as on the rotary axes' buttons, both clicks sent as
// the desktop sends them to the window.
TEST_F(TracedRotaryJogTest, ADoubleClickInDistanceModeJogsOneStep) {
    window->findChild<QSlider*>("TBJS")->setValue(4);
    auto* modes = window->findChild<QTabWidget*>("PGJVD");
    auto* box = window->findChild<QComboBox*>("CBJogDist");
    auto* aPlus = window->findChild<QWidget*>("btJogAp");
    struct Case {
        QWidget* control;
        QPoint at;
        const char* jog;
    };
    const Case cases[] = {
        {pad, keyPoint(0, 1), "CM_JOG_AXIS axis=0 frequency=24000 distance=2000"},
        {aPlus, aPlus->rect().center(), "CM_JOG_AXIS axis=3 frequency=12000 distance=1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        modes->setCurrentIndex(1);
        box->setEditText("2.5");
        const auto before = boardSteps();
        const size_t from = trace.mark();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           c.control->mapTo(window.get(), c.at));
        ASSERT_TRUE(test_support::boardTimePasses(rig_, 1000));
        ASSERT_TRUE(settle());
        EXPECT_EQ(trace.named("CM_JOG_AXIS", from), std::vector<std::string>{c.jog});
        EXPECT_EQ(modes->currentIndex(), 0) << "the step's release turns the mode to velocity";
        EXPECT_FALSE(window->isJogging());
        EXPECT_NE(boardSteps(), before);
    }
}

// The board held in its stop takes a jog and does nothing with it: the jog is
// refused and said, and nothing is sent, until Stop releases the board.
TEST_F(TracedJogTest, AJogWhileTheBoardIsStoppedIsRefusedAndSaid) {
    window->action("StopP")->trigger();
    ASSERT_TRUE(settle());
    ASSERT_EQ(state.CInfo().MStatus, TControllerStatus::csStop);
    const QString refusal =
        "Jog refused: the board is stopped. Press Stop to release it, then jog again.";
    const size_t from = trace.mark();
    const QPoint key = keyPoint(0, 1);
    QTest::mousePress(pad, Qt::LeftButton, {}, key);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, key);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.named("CM_JOG_AXIS", from), std::vector<std::string>{});
    EXPECT_TRUE(dialogs.texts().contains(refusal)) << dialogs.texts().join("|").toStdString();
    EXPECT_FALSE(window->isJogging());

    window->action("StopP")->trigger();
    ASSERT_TRUE(settle());
    ASSERT_EQ(state.CInfo().MStatus, TControllerStatus::csIdle);
    QTest::mousePress(pad, Qt::LeftButton, {}, key);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 0; }));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, key);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trace.named("CM_JOG_AXIS", from).size(), 2u) << "the released board jogs";
}

} // namespace
} // namespace sparvel::test
