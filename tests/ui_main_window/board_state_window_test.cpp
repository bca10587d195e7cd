// What the operator sees of the board's own state: the output buttons, the
// input LEDs on the configuration page, the 3D tool and the read-outs. The
// board's trace tells what the window asked of it.

#include "board_window.h"

namespace sparvel::test {
namespace {

class BoardStateTest : public RunWindowTest {
protected:
    void SetUp() override {
        RunWindowTest::SetUp();
        traceStart_ = trace.mark();
    }
    // The requests since the window was up whose text begins with `name`.
    int requests(const std::string& name) { return static_cast<int>(trace.count(name, traceStart_)); }
    void mdi(const QString& line) {
        window->mdiBox()->setCurrentText(line);
        QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running && idle(); }));
    }
    const TSpindleButton& output(OutputButton b) {
        return window->findChild<ControlButtonsPanel*>()->model().button(b);
    }
    QWidget& panel() { return *window->findChild<QWidget*>("ReadoutPanel"); }
    QString readout(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    // The tool tip in the scene, where the board stands (mm).
    bool toolAt(double x, double y, double z) {
        const scene::Vec3 tip = window->view()->placement().toolTip;
        return std::abs(tip.x - x) < 1e-3 && std::abs(tip.y - y) < 1e-3 && std::abs(tip.z - z) < 1e-3;
    }
    double resolution(int axis) {
        return window->runtime().config().snapshot()->Axis[static_cast<size_t>(axis)].resolution;
    }

    size_t traceStart_ = 0;
};

TEST_F(BoardStateTest, TheSpindleButtonFollowsTheBoardThroughMdi) {
    ASSERT_FALSE(output(OutputButton::CW).active);
    mdi("M3 S8000");
    ASSERT_TRUE(eventuallyWithEvents([&] { return output(OutputButton::CW).active; }))
        << "the board's spindle output lights the button";
    EXPECT_FALSE(output(OutputButton::CCW).active);
    // Caught on the lit step of its blink.
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return output(OutputButton::CW).shownImage == output(OutputButton::CW).activeImage;
    }));
    screenshot(*window->toolBar("MachineToolBar"), "machine_toolbar_spindle_on");
    mdi("M5");
    ASSERT_TRUE(eventuallyWithEvents([&] { return !output(OutputButton::CW).active; }));
    EXPECT_EQ(output(OutputButton::CW).shownImage, output(OutputButton::CW).InactiveImage)
        << "an idle spindle rests on its dark picture";
}

// What the operator sees of the Spindle CW button, over a few of its blink
// steps after the spindle was switched off by MDI: the same picture throughout,
// the one it had before the spindle ran.
TEST_F(BoardStateTest, AfterM5TheSpindleButtonLooksAsBeforeM3) {
    QWidget* cw = window->toolBar("MachineToolBar")->widgetForAction(window->action("SPCW"));
    ASSERT_NE(cw, nullptr);
    const auto picture = [&] {
        window->updateActions();
        return cw->grab().toImage();
    };
    ASSERT_TRUE(eventuallyWithEvents([&] { return cw->isEnabled(); }));
    const QImage before = picture();
    mdi("M3 S1000");
    ASSERT_TRUE(eventuallyWithEvents([&] { return output(OutputButton::CW).active; }));
    mdi("M5");
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return (board_->withMachine([](board::BoardMachine& m) { return m.status().outputs; }) &
                0x0C) == 0;
    }));
    // Each poll of the board's status is one blink step of the window.
    for (int step = 0; step < 8; ++step) {
        const size_t reads = trace.statusReads();
        ASSERT_TRUE(eventuallyWithEvents([&] { return trace.statusReads() >= reads + 2; }));
        const QImage shown = picture();
        if (shown != before) {
            screenshot(*cw, "spindle_after_m5_step_" + QString::number(step));
            ADD_FAILURE() << "the spindle button changed its picture " << 2 * (step + 1)
                          << " polls after M5 ended";
            break;
        }
    }
}

TEST_F(BoardStateTest, AnInputSwitchedOnTheBoardLightsItsLedOnTheConfigurationPage) {
    ConfigWindow* config = window->configWindow();
    auto* frame = config->findChild<InputFrame*>("Frame11");
    ASSERT_NE(frame, nullptr);
    // A good number of the polling thread's rounds.
    const size_t reads = trace.statusReads();
    ASSERT_TRUE(eventuallyWithEvents([&] { return trace.statusReads() >= reads + 10; }));
    EXPECT_EQ(requests("CM_READ_INPUT"), 0) << "no input is read while the window is closed";

    board_->withMachine([](board::BoardMachine& m) {
        m.setInputs(0x05);
        m.setAnalogInput(0, 1023);
        m.setAnalogInput(2, 512);
    });
    config->onShow();
    config->show();
    ASSERT_TRUE(config->selectPage(12));
    QApplication::setActiveWindow(config);
    ASSERT_TRUE(eventuallyWithEvents([&] {
        return !frame->leds().empty() && frame->leds()[0].image == kLedOn;
    }));
    EXPECT_EQ(frame->leds()[1].image, kLedOff);
    EXPECT_EQ(frame->leds()[2].image, kLedOn);
    EXPECT_GT(requests("CM_READ_INPUT"), 0);
    EXPECT_EQ(config->findChild<QLabel*>("ADReg0")->text(), "5.00V");
    EXPECT_EQ(config->findChild<QLabel*>("ADReg1")->text(), "0.00V");
    EXPECT_EQ(config->findChild<QLabel*>("ADReg2")->text(), "2.50V");
    screenshot(*config, "config_inputs_live");

    // Switched off on the board: the LED goes dark at the next reading.
    board_->withMachine([](board::BoardMachine& m) { m.setInputs(0x04); });
    ASSERT_TRUE(eventuallyWithEvents([&] { return frame->leds()[0].image == kLedOff; }));
    EXPECT_EQ(frame->leds()[2].image, kLedOn);
    config->reject();
}

TEST_F(BoardStateTest, ARunMovesTheToolAndTheCameraFollowsIt) {
    ASSERT_TRUE(window->action("FollowTool")->isChecked());
    dialogs.fileNames = {QString::fromStdString(writeProgram(
        "G21 G90\nG1 X40 Y20 F600\nG0 Z10\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->view()->placement().toolTip.x > 1.0; }))
        << "the tool moves with the board during the run";
    ASSERT_TRUE(eventuallyWithEvents([&] {
        const scene::Vec3 target = window->view()->camera().target;
        const scene::Vec3 tip = window->view()->placement().toolTip;
        return !idle() && tip.x > 1.0 && target.x == tip.x && target.y == tip.y &&
               target.z == tip.z;
    })) << "the camera looks at the moving tool from start-up on";
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return toolAt(40, 20, 10); }));
}

TEST_F(BoardStateTest, AJogMovesTheToolToTheMachinePosition) {
    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    ASSERT_NE(pad, nullptr);
    // Y+ on the pad's picture, centred in the pad.
    const int correction = (pad->width() - 175) / 2;
    const QPoint yPlus(86 + correction, 30 + correction);
    QTest::mousePress(pad, Qt::LeftButton, {}, yPlus);
    ASSERT_TRUE(window->isJogging());
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[1] > 0; }));
    // Held for two more polls of the moving board.
    const int polls = requests("CM_GETPOS");
    ASSERT_TRUE(eventuallyWithEvents([&] { return requests("CM_GETPOS") >= polls + 2; }));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, yPlus);
    ASSERT_TRUE(eventuallyWithEvents([&] { return idle(); }));
    const double y = boardSteps()[1] / resolution(1);
    ASSERT_TRUE(eventuallyWithEvents([&] { return toolAt(0, y, 0); }))
        << "tool at y " << window->view()->placement().toolTip.y << ", board at " << y;
}

TEST_F(BoardStateTest, MachineCoordinatesAreShownAndRefuseZeroing) {
    mdi("G0 X12.5");
    // On a loaded machine the line may not have started when mdi() saw the board idle.
    ASSERT_TRUE(eventuallyWithEvents([&] { return readout("drux") == "12.500" && idle(); }));
    // A click on the X figure zeroes X as its zero button does: the axis menu.
    auto* axisMenu = window->findChild<QMenu*>("AxisPU");
    QTest::mouseClick(window->findChild<QLabel*>("drux"), Qt::LeftButton);
    ASSERT_TRUE(axisMenu->isVisible());
    axisMenu->actions().at(0)->trigger(); // "Zero"
    axisMenu->close();
    ASSERT_TRUE(eventuallyWithEvents([&] { return readout("drux") == "0.000"; }));
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500"));
    EXPECT_EQ(window->findChild<QLabel*>("LUnitX")->text(), "mm");
    EXPECT_EQ(window->findChild<QLabel*>("LUnitA")->text(), QString::fromUtf8("\u00b0"));
    screenshot(panel(), "readouts_program_en");

    QTest::mouseClick(window->findChild<QRadioButton*>("RBMachine"), Qt::LeftButton);
    EXPECT_EQ(readout("drux"), "12.500") << "the machine position, without the origin";
    screenshot(panel(), "readouts_machine_en");
    const size_t before = dialogs.shown.size();
    window->action("ZeroX")->trigger();
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().text, "Use Home to zero machine coordinates");
    EXPECT_FALSE(axisMenu->isVisible());
    // A click on the figure takes the same way.
    QTest::mouseClick(window->findChild<QLabel*>("drux"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.size(), before + 2);
    EXPECT_FALSE(axisMenu->isVisible());
    EXPECT_TRUE(window->statusPanelText(2, 0).contains("X:12.500")) << "the origin stays";

    window->configWindow()->languageChange(0);
    eventuallyWithEvents(
        [&] { return window->findChild<QRadioButton*>("RBMachine")->text() == "Macchina"; }, 5000);
    EXPECT_EQ(window->findChild<QRadioButton*>("RBMachine")->text(), "Macchina");
    screenshot(panel(), "readouts_machine_it");
    QTest::mouseClick(window->findChild<QRadioButton*>("RBProgram"), Qt::LeftButton);
    EXPECT_EQ(readout("drux"), "0.000");
    screenshot(panel(), "readouts_program_it");
    window->configWindow()->languageChange(1);
}

} // namespace
} // namespace sparvel::test
