// The simulation panel driving the 3D view under Xvfb (Mesa), the way the main
// window wires it: a compiled program is replayed on the panel's timer and the
// tool moves through the view; "FWD one" and "Back one" step it move by move
// with the moves greyed ahead of the tool. Screenshots go to build/screenshots.
// Skipped only where no OpenGL 3.3 core context can be made.

#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/sim_panel.h"
#include "ui_base/scene/sim_panel_host.h"

#include "tests/support/qt/pixels.h"
#include "tests/support/qt/wait.h"
#include "tests/toolpath_model/model_fixture.h"
#include "tests/toolpath_model/program_preview.h"
#include "toolpath/model/gcode_lines.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sparvel {
namespace {

using test_support::countColour;
using test_support::eventuallyWithEvents;

// A pocket outline with the first tool and a ring of arcs with the second.
std::vector<std::string> sampleProgram() {
    return {"G21 G90 G17",
            "T1",
            "F800",
            "G0 X0 Y0 Z5",
            "G1 Z-1",
            "G1 X120",
            "G1 Y80",
            "G1 X0",
            "G1 Y0",
            "G0 Z5",
            "T2",
            "F600",
            "G0 X20 Y40",
            "G1 Z-2",
            "G2 X100 Y40 I40 J0",
            "G2 X20 Y40 I-40 J0",
            "G0 Z20",
            "M2"};
}

// The main window's side of the wiring, on a bare view.
class Window final : public scene::MainView3DHost, public SimPanelHost {
public:
    Window() : preview(config_()) {
        frame.resize(1000, 760);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new scene::MainView3D(*this, &frame);
        panel = new SimPanel(*this, &frame);
        layout->addWidget(view, 1);
        layout->addWidget(panel);
    }

    // --- MainView3DHost ---
    std::shared_ptr<const ConfigSnapshot> config() const override { return snapshot; }
    TGCodeLines* model() override { return &preview.model(); }
    bool CompiledOK() const override { return compiled; }
    bool toolMoving() const override { return SimON; }

    // --- SimPanelHost ---
    void showRow(int32_t row) override { rows.push_back(row); }
    void placeTool(const TNCPosition& machine) override { view->UpdateToolPosition(machine, 0); }
    void placeOrigin(const TNCPosition&, TVector3f centre, double) override {
        view->setWorkOrigin({centre.x, centre.y, centre.z, 0, 0, 0});
    }
    void pathColoursChanged() override { view->refreshPathColours(); }
    void simulationStarted(const QString& text) override {
        SimON = true;
        message = text;
        view->Followtool();
    }
    void simulationEnded() override {
        SimON = false;
        message.clear();
        view->StopFollowTool();
        view->UpdateToolPosition(machine, 0);
    }
    int32_t editorCursorRow() override { return cursorRow; }
    bool OverrideWheel() override { return overrideWheel; }

    void compile(std::vector<std::string> lines) {
        compiled = preview.run(std::move(lines)) == interp::RS274NGC_EXIT;
        view->SetContainer();
    }

    testing::ProgramPreview preview;
    std::shared_ptr<const ConfigSnapshot> snapshot =
        std::make_shared<const ConfigSnapshot>(preview.session->config());
    QWidget frame;
    scene::MainView3D* view;
    SimPanel* panel;
    bool compiled = false;
    bool SimON = false;
    QString message;
    std::vector<int32_t> rows;
    int32_t cursorRow = 0;
    bool overrideWheel = false;
    TNCPosition machine{60, 40, 30, 0, 0, 0};

private:
    static ConfigSnapshot config_() {
        ConfigSnapshot c = testing::roomyConfig();
        c.Axis[0].MinLim = -20;
        c.Axis[0].MaxLim = 200;
        c.Axis[1].MinLim = -20;
        c.Axis[1].MaxLim = 150;
        // Tool and tip apart from the grey of the moves not yet passed.
        c.clTool = RGBToInt(200, 0, 200);
        c.clToolTip = RGBToInt(0, 255, 255);
        return c;
    }
};

int greyPixels(const QImage& img) {
    return countColour(img, 128, 128, 128);
}
int yellowPixels(const QImage& img) {
    return countColour(img, 255, 255, 0);
}

void save(const QImage& img, const char* name) {
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(img.save(QString(SCREENSHOT_DIR) + "/" + name + ".png"));
}

QToolButton* button(SimPanel& panel, const char* name) {
    auto* b = panel.findChild<QToolButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

class SimPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.frame));
        w.view->grabFramebuffer(); // makes the context
        if (!w.view->glReady())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        w.compile(sampleProgram());
        ASSERT_TRUE(w.compiled);
        w.view->SetView(scene::StandardView::Top);
        w.view->UpdateToolPosition(w.machine, 0);
    }
    TGCodeLines& model() { return w.preview.model(); }
    scene::Vec3 tip() const { return w.view->placement().toolTip; }
    void expectTipAt(const TNCPosition& p) const {
        EXPECT_NEAR(tip().x, p.x, 1e-4);
        EXPECT_NEAR(tip().y, p.y, 1e-4);
        EXPECT_NEAR(tip().z, p.z, 1e-4);
    }
    void click(const char* name) { QTest::mouseClick(button(*w.panel, name), Qt::LeftButton); }

    Window w;
};

TEST_F(SimPanelTest, TheAnimationMovesTheToolThroughTheView) {
    const QImage before = w.view->grabFramebuffer();
    ASSERT_GT(yellowPixels(before), 100);

    w.panel->SimulateExecute();
    ASSERT_TRUE(w.panel->SimON());
    EXPECT_TRUE(w.SimON);
    EXPECT_EQ(w.message, "Press Simulate to stop simulation");
    const QImage greyed = w.view->grabFramebuffer();
    EXPECT_GT(greyPixels(greyed), 100);
    EXPECT_LT(yellowPixels(greyed), yellowPixels(before) / 4);

    // About 36 m/min: 60 mm a timer step.
    w.panel->speedSlider()->setValue(82);
    click("btSimAnim");
    ASSERT_TRUE(w.panel->animating());
    EXPECT_TRUE(button(*w.panel, "btSimAnim")->isChecked());
    std::vector<scene::Vec3> tips;
    ASSERT_TRUE(eventuallyWithEvents(
        [&] {
            if (tips.empty() || !(tip() == tips.back()))
                tips.push_back(tip());
            return tips.size() >= 4;
        },
        5000));
    // The tool went round the pocket outline: it has stood at several places.
    const QImage moving = w.frame.grab().toImage();
    save(moving, "sim_panel_animating");
    EXPECT_GT(yellowPixels(w.view->grabFramebuffer()), 20);

    // At the end the timer stops, the button says so and the tool rests at the
    // end of the last move.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !w.panel->animating(); }, 20000));
    EXPECT_FALSE(button(*w.panel, "btSimAnim")->isChecked());
    int32_t lastMove = model().BlockCount() - 1;
    while (model().Blocks(lastMove).OType() != TObjectType::otMove)
        --lastMove;
    const TNCPosition end = model().Blocks(lastMove).GetToPosition();
    EXPECT_NEAR(end.z, 20, 1e-9);
    expectTipAt(end);
    const QImage done = w.view->grabFramebuffer();
    save(done, "sim_panel_end");
    EXPECT_LT(greyPixels(done), greyPixels(greyed) / 10);

    // Simulate again ends it: the colours come back, the tool to the machine.
    w.panel->SimulateExecute();
    EXPECT_FALSE(w.panel->SimON());
    EXPECT_FALSE(w.SimON);
    EXPECT_TRUE(w.message.isEmpty());
    EXPECT_NEAR(tip().x, w.machine.x, 1e-9);
    EXPECT_GT(yellowPixels(w.view->grabFramebuffer()), yellowPixels(before) / 2);
}

TEST_F(SimPanelTest, SteppingGoesBlockByBlock) {
    w.panel->SimulateExecute();
    ASSERT_TRUE(w.panel->SimON());
    // Past the tool objects the tool stands at the end of each move in turn,
    // and each step colours one more move.
    int greyBefore = greyPixels(w.view->grabFramebuffer());
    int movesSeen = 0;
    for (int32_t i = 0; i < model().BlockCount(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        w.rows.clear();
        click("btSimForward");
        EXPECT_EQ(w.panel->replay()->CurrentBlock(), i + 1);
        const TNCGraphObject o = model().Blocks(i);
        if (o.OType() != TObjectType::otMove)
            continue;
        expectTipAt(o.GetToPosition());
        if (i + 1 < model().BlockCount()) {
            EXPECT_EQ(w.rows, std::vector<int32_t>{model().Blocks(i + 1).NCLine() - 1});
        }
        if (++movesSeen == 4) {
            // Half the outline coloured, the rest grey.
            const QImage half = w.frame.grab().toImage();
            save(half, "sim_panel_stepped");
            const int grey = greyPixels(w.view->grabFramebuffer());
            EXPECT_LT(grey, greyBefore);
            EXPECT_GT(grey, 100);
            EXPECT_GT(yellowPixels(half), 100);
            greyBefore = grey;
        }
    }
    // And back: each step greys one move and puts the tool at its start.
    for (int32_t i = model().BlockCount() - 1; i >= 0; --i) {
        SCOPED_TRACE("back to object " + std::to_string(i));
        click("btSimBack");
        EXPECT_EQ(w.panel->replay()->CurrentBlock(), i);
        const TNCGraphObject o = model().Blocks(i);
        if (o.OType() != TObjectType::otMove)
            continue;
        expectTipAt(o.GetFromPosition());
    }
    EXPECT_LT(yellowPixels(w.view->grabFramebuffer()), 60);
    click("btSimBack");
    EXPECT_EQ(w.panel->replay()->CurrentBlock(), 0);
}

TEST_F(SimPanelTest, ToTheEndToHereAndReset) {
    w.panel->SimulateExecute();
    click("btSimToEnd");
    EXPECT_TRUE(w.panel->replay()->atEnd());
    const QImage all = w.view->grabFramebuffer();
    EXPECT_LT(greyPixels(all), 50);

    // The caret on row 6 ("G1 Y80"): the outline up to that move.
    w.cursorRow = 6;
    w.panel->SimToHereExecute();
    EXPECT_NEAR(tip().x, 120, 1e-4);
    EXPECT_NEAR(tip().y, 80, 1e-4);
    EXPECT_EQ(w.rows.back(), 7);

    // Reset while animating: back to the start, the animation stopped.
    w.panel->animateClick();
    ASSERT_TRUE(w.panel->animating());
    click("btSimReset");
    EXPECT_FALSE(w.panel->animating());
    EXPECT_FALSE(button(*w.panel, "btSimAnim")->isChecked());
    EXPECT_TRUE(w.panel->SimON());
    EXPECT_EQ(w.panel->replay()->CurrentBlock(), 0);
    EXPECT_GT(greyPixels(w.view->grabFramebuffer()), greyPixels(all) + 100);
    w.panel->StopSimulation();
    EXPECT_FALSE(w.SimON);
}

TEST_F(SimPanelTest, NothingStartsWithoutMovesAndTheButtonsWaitForASimulation) {
    model().ClearWork();
    w.panel->SimulateExecute();
    EXPECT_FALSE(w.panel->SimON());
    EXPECT_FALSE(w.SimON);
    click("btSimAnim");
    EXPECT_FALSE(w.panel->animating());
    EXPECT_FALSE(button(*w.panel, "btSimAnim")->isChecked());
    click("btSimForward");
    click("btSimToEnd");
    EXPECT_TRUE(w.rows.empty());
}

TEST_F(SimPanelTest, TheWheelOverThePanelStepsTheSpeedByFive) {
    QSlider* speed = w.panel->speedSlider();
    EXPECT_EQ(speed->value(), SimPanel::kSpeedStart);
    const auto turn = [&](QWidget* over, int delta) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent e(at, over->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    const struct {
        QWidget* over;
        int delta;
        bool overrideWheel;
        int expected;
    } cases[] = {
        {speed, 120, false, 9},    {w.panel, 120, false, 14},
        {speed, -120, false, 9},   {w.panel, -240, false, 4}, // one step a turn
        {w.panel, -120, false, 0}, {w.panel, -120, false, 0}, // never below 0
        {w.panel, 120, true, 0},                              // OverrideWheel: the wheel leaves it
    };
    for (const auto& c : cases) {
        w.overrideWheel = c.overrideWheel;
        turn(c.over, c.delta);
        EXPECT_EQ(speed->value(), c.expected);
    }
}

} // namespace
} // namespace sparvel
