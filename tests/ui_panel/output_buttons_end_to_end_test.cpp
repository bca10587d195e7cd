// The output buttons against the simulated board, through the controller
// object and the controller library: a click switches the board's output, and
// the button follows what the board then reports.

#include "tests/machine/simulated_controller_rig.h"
#include "tests/ui_panel/panel_test_app.h"

#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/input_frame.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

namespace sparvel::test {
namespace {

class OutputButtonsEndToEnd : public ::testing::Test, protected SimulatedControllerRig {
protected:
    OutputButtonsEndToEnd() : SimulatedControllerRig("panel-e2e") {
        config_.edit([](ConfigSnapshot& c) {
            // Aux1 on output 4, Aux2 without an output.
            c.OutBitsCombo = {1, 2, 3, 4, 5, 0, 7, 8, 0, 0, 0, 0, 0};
            c.HomeXIT = 1; // the X home switch is normally closed
            GetInOptions(c);
        });
    }
    void SetUp() override {
        ASSERT_TRUE(plugIn("PANEL01"));
        connectAndConfigure();
        state_.CommStatus = TSparvelComm::ccConnected; // as the connection handler leaves it
    }
    void TearDown() override { unplug(); }

    // One polling pass: the status read, then the main window's position update.
    void pollingPass() {
        ASSERT_TRUE(com_.GetUpdatePosition());
        panel_.showBoardState(boardOutputs(com_));
    }
    uint8_t boardOutputBits() {
        return board_.withMachine([](board::BoardMachine& m) { return m.status().outputs; });
    }
    QToolButton* button(const char* name) { return panel_.findChild<QToolButton*>(name); }

    QApplication& app_ = panelTestApp(); // before the first widget
    ControllerOutputPort port_{com_, state_};
    ControlButtonsPanel panel_{port_};
};

TEST_F(OutputButtonsEndToEnd, AClickSwitchesTheBoardsOutputAndTheButtonFollowsTheBoard) {
    QToolButton* aux1 = button("tbaux1");
    ASSERT_NE(aux1, nullptr);
    QTest::mouseClick(aux1, Qt::LeftButton);
    EXPECT_EQ(boardOutputBits(), 0b10000);
    pollingPass();
    EXPECT_TRUE(aux1->isChecked());

    // Switched off on the board by someone else: the button comes up.
    board_.withMachine([](board::BoardMachine& m) { m.setOutputsNow(0, 0xFF); });
    pollingPass();
    EXPECT_FALSE(aux1->isChecked());
    EXPECT_FALSE(panel_.model().button(OutputButton::Aux1).active);
}

TEST_F(OutputButtonsEndToEnd, SpindleButtonSwitchesTheSpindleOnAndOff) {
    QToolButton* cw = button("tbcw");
    QToolButton* ccw = button("tbccw");
    QTest::mouseClick(cw, Qt::LeftButton);
    EXPECT_EQ(boardOutputBits() & 0b11, 0b01);
    pollingPass();
    EXPECT_TRUE(panel_.model().button(OutputButton::CW).active);

    // Counter-clockwise switches clockwise off in the same command.
    QTest::mouseClick(ccw, Qt::LeftButton);
    EXPECT_EQ(boardOutputBits() & 0b11, 0b10);
    pollingPass();
    EXPECT_FALSE(panel_.model().button(OutputButton::CW).active);
    EXPECT_TRUE(panel_.model().button(OutputButton::CCW).active);

    // A click on the running direction stops the spindle.
    QTest::mouseClick(ccw, Qt::LeftButton);
    EXPECT_EQ(boardOutputBits() & 0b11, 0);
    pollingPass();
    EXPECT_FALSE(panel_.model().button(OutputButton::CCW).active);
}

TEST_F(OutputButtonsEndToEnd, AnAuxWithoutOutputChangesNothingOnTheBoard) {
    QToolButton* aux2 = button("tbaux2");
    QTest::mouseClick(aux2, Qt::LeftButton);
    EXPECT_EQ(boardOutputBits(), 0);
    EXPECT_TRUE(aux2->isChecked()); // the board's state did not change: it stays
    pollingPass();
    EXPECT_TRUE(aux2->isChecked());
}

TEST_F(OutputButtonsEndToEnd, InputLightsShowTheBoardsInputsWithNormallyClosedSwitches) {
    InputFrame frame;
    auto litAfterRead = [&] {
        {
            BoardCall call(state_);
            com_.ReadInputs();
        }
        const MVCInfo info = state_.CInfo();
        const auto config = config_.snapshot();
        frame.setInputs({info.inbits, info.homebits, info.ctrlbits}, config->HomeOpt,
                        config->CtrlInOpt, state_.CommStatus == TSparvelComm::ccConnected);
        std::vector<std::string> lit;
        for (const InputLed& led : frame.leds())
            if (led.image == kLedOn)
                lit.emplace_back(led.label);
        return lit;
    };
    // The X home switch is wired normally closed: at rest its contact is
    // closed, and its LED is dark like the others.
    board_.withMachine([](board::BoardMachine& m) { m.setInputs(0b100); });
    EXPECT_EQ(litAfterRead(), std::vector<std::string>{"UI2"});
    // Reached, its contact opens: lit.
    board_.withMachine([](board::BoardMachine& m) {
        m.setHomeInputsActive(0b10000);
        m.setControlInputsActive(0b10000); // the emergency stop pressed
    });
    EXPECT_EQ(litAfterRead(), (std::vector<std::string>{"UI2", "HMX", "EST"}));
}

} // namespace
} // namespace sparvel::test
