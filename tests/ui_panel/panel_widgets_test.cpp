// The panel's widgets offscreen: they show what they are given and forward
// the operator's acts.

#include "tests/ui_panel/panel_test_app.h"
#include "ui/panel/action_states_view.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/input_frame.h"
#include "ui/panel/jog_distance_box.h"
#include "ui/panel/jog_pad.h"
#include "ui/panel/message_bar.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sparvel {
namespace {

class PanelWidgets : public ::testing::Test {
protected:
    PanelWidgets() { test::panelTestApp(); }
};

class RecordingPort : public OutputPort {
public:
    bool isConnected = true;
    std::vector<std::pair<int, bool>> aux;
    std::vector<std::pair<bool, bool>> spindle;
    bool connected() override { return isConnected; }
    bool CWON() override { return false; }
    bool CCWON() override { return false; }
    void SetSpindle(bool cw, bool ccw) override { spindle.emplace_back(cw, ccw); }
    void SetFlood(bool) override {}
    void SetMist(bool) override {}
    void SetAux(int n, bool on) override { aux.emplace_back(n, on); }
    void SetTHC(bool) override {}
};

TEST_F(PanelWidgets, OutputButtonClicksReachThePortAndTheButtonShowsTheRecord) {
    RecordingPort port;
    ControlButtonsPanel panel(port);
    panel.show();
    QToolButton* aux3 = panel.findChild<QToolButton*>("tbaux3");
    ASSERT_NE(aux3, nullptr);
    QTest::mouseClick(aux3, Qt::LeftButton);
    EXPECT_EQ(port.aux, (std::vector<std::pair<int, bool>>{{3, true}}));
    EXPECT_TRUE(aux3->isChecked());
    QTest::mouseClick(aux3, Qt::LeftButton);
    EXPECT_EQ(port.aux.back(), (std::pair<int, bool>{3, false}));
    EXPECT_FALSE(aux3->isChecked());

    // A blinking button never stays down.
    QToolButton* cw = panel.findChild<QToolButton*>("tbcw");
    ASSERT_NE(cw, nullptr);
    QTest::mouseClick(cw, Qt::LeftButton);
    EXPECT_EQ(port.spindle, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_FALSE(cw->isChecked());
}

TEST_F(PanelWidgets, TheMainWindowsActionDrivesItsButton) {
    RecordingPort port;
    ControlButtonsPanel panel(port);
    QAction aux8;
    aux8.setObjectName("Aux8");
    panel.bindAction(auxButton(8), &aux8);
    EXPECT_EQ(panel.button(auxButton(8))->defaultAction(), &aux8);
    aux8.trigger(); // as the action Aux8Execute would
    EXPECT_EQ(port.aux, (std::vector<std::pair<int, bool>>{{8, true}}));
    EXPECT_TRUE(aux8.isChecked());

    // The board disagrees at its next change: the button follows the board.
    BoardOutputs board;
    board.aux[0] = true;
    panel.showBoardState(board);
    EXPECT_FALSE(aux8.isChecked());
    EXPECT_TRUE(panel.action(auxButton(1))->isChecked());

    // The enabled state the rules give the action is the button's.
    aux8.setEnabled(false);
    EXPECT_FALSE(panel.button(auxButton(8))->isEnabled());
}

// While a program runs the output buttons are disabled; a spindle the board
// has on still blinks there, in its own colour, not in the greyed pictures.
TEST_F(PanelWidgets, ADisabledSpindleButtonStillBlinksWhileTheBoardHasItOn) {
    RecordingPort port;
    ControlButtonsPanel panel(port);
    BoardOutputs board;
    board.cw = true;
    panel.showBoardState(board);
    panel.action(OutputButton::CW)->setEnabled(false);
    ASSERT_FALSE(panel.button(OutputButton::CW)->isEnabled());
    const auto shownLit = [&] {
        const QImage picture =
            panel.button(OutputButton::CW)->icon().pixmap(32, QIcon::Disabled).toImage();
        const QColor face = picture.pixelColor(6, 16);
        return face.green() > face.red() + 60;
    };
    std::vector<bool> frames;
    for (int i = 0; i < 4; ++i) {
        panel.ButtonsTimer();
        frames.push_back(shownLit());
    }
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_EQ(frames[1], frames[3]);
    EXPECT_NE(frames[0], frames[1]) << "the disabled button does not blink";
}

TEST_F(PanelWidgets, InputFrameDrawsLitAndDarkLeds) {
    InputFrame frame;
    frame.resize(frame.sizeHint());
    frame.setInputs({0b00000001, 0, 0}, 0, 0, true);
    QImage image = frame.grab().toImage();
    // Centre of UI0 (lit) and UI1 (off).
    const QColor lit = image.pixelColor(34 + 8, 15 + 8);
    const QColor dark = image.pixelColor(34 + 8, 39 + 8);
    EXPECT_GT(lit.green(), 150);
    EXPECT_LT(dark.green(), 120);

    frame.setInputs({0xFF, 0xFF, 0xFF}, 0, 0, false);
    for (const InputLed& led : frame.leds())
        EXPECT_NE(led.image, kLedOn) << led.label;
}

TEST_F(PanelWidgets, MessageBarTextAndBackground) {
    MessageBar bar;
    bar.showError("The toolpath is out of limits");
    EXPECT_EQ(bar.text(), "The toolpath is out of limits");
    EXPECT_EQ(bar.palette().color(QPalette::Window), QColor(Qt::red));
    bar.showInfo("Machine mode");
    EXPECT_EQ(bar.background(), bar.buttonFaceColour());
    EXPECT_EQ(bar.palette().color(QPalette::Window), bar.buttonFaceColour());
}

// A board's error holds while that board stays; once it is lost and a board
// is connected again it goes, unless another message took its place.
TEST_F(PanelWidgets, ABoardErrorGoesWhenABoardIsFoundAfterALoss) {
    MessageBar bar;
    bar.showBoardError("stopped");
    bar.boardConnection(true);
    EXPECT_EQ(bar.text(), "stopped") << "the board it is about is still there";
    bar.boardConnection(false);
    EXPECT_EQ(bar.text(), "stopped");
    bar.boardConnection(true);
    EXPECT_EQ(bar.text(), "");
    EXPECT_EQ(bar.background(), bar.buttonFaceColour());

    bar.showBoardError("stopped");
    bar.boardConnection(false);
    bar.showError("The toolpath is out of limits");
    bar.boardConnection(true);
    EXPECT_EQ(bar.text(), "The toolpath is out of limits") << "a later message stays";
}

TEST_F(PanelWidgets, JogPadStartsAndStopsJogsOfTheKeyPressed) {
    JogPad pad;
    pad.resize(215, 215); // 20 pixels of correction
    pad.show();
    QSignalSpy started(&pad, &JogPad::jogStarted);
    QSignalSpy stopped(&pad, &JogPad::jogStopped);

    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(106, 50)); // Y+
    EXPECT_EQ(pad.keys().picture(), JogPicture::YPlus);
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(106, 50));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), 1);
    EXPECT_EQ(started.at(0).at(1).toInt(), 1);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 1);
    pad.releasePad();
    EXPECT_EQ(pad.keys().picture(), JogPicture::AllUp);

    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(106, 106)); // between the keys
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(106, 106));
    QTest::mousePress(&pad, Qt::RightButton, {}, QPoint(45, 108)); // X-, right button
    QTest::mouseRelease(&pad, Qt::RightButton, {}, QPoint(45, 108));
    pad.setJogging(true);
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(45, 108)); // a jog is held
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(45, 108));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);

    pad.setJogging(false);
    QTest::mouseMove(&pad, QPoint(170, 107)); // hover over X+
    EXPECT_EQ(pad.keys().picture(), JogPicture::AllUp2);
}

TEST_F(PanelWidgets, AJogStartedOnThePadEndsWhenThePadIsDisabledOrHidden) {
    JogPad pad;
    pad.show();
    QSignalSpy stopped(&pad, &JogPad::jogStopped);
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(86, 100)); // Z-
    pad.setEnabled(false); // the rules take the pad away while the button is held
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 2);
    EXPECT_EQ(stopped.at(0).at(1).toInt(), -1);
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(86, 100));
    EXPECT_EQ(stopped.count(), 1); // stopped once

    pad.setEnabled(true);
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(150, 87)); // X+
    pad.hide();
    ASSERT_EQ(stopped.count(), 2);
    EXPECT_EQ(stopped.at(1).at(0).toInt(), 0);
}

TEST_F(PanelWidgets, JogDistanceBoxShowsTheDistanceAsTypedAndRemembers) {
    ConfigSnapshot config;
    config.MaxJogDist = 50;
    config.IniJogDistValues = {2.5, 12.75, 0, 0, 0};
    JogDistanceBox box;
    box.InitDistCombo(config);
    box.show();
    ASSERT_EQ(box.count(), 7);
    EXPECT_EQ(box.itemText(5), "2.500");
    EXPECT_EQ(box.currentText(), "0.100");

    // A comma is the point; nothing is completed from the list, clamped to
    // the maximum or dropped: the jog refuses what is no distance, so a
    // letter never leaves the distance before it to be jogged by.
    QLineEdit* edit = box.lineEdit();
    const std::pair<const char*, const char*> typed[] = {
        {"1,25", "1.25"}, {"2", "2"},     {"12", "12"},   {"1.2.5", "1.2.5"},
        {"75", "75"},     {"7a5", "7a5"}, {"abc", "abc"},
    };
    for (const auto& [keys, shown] : typed) {
        edit->clear();
        QTest::keyClicks(edit, keys);
        EXPECT_EQ(box.currentText().toStdString(), shown) << keys;
        EXPECT_EQ(edit->selectedText(), QString()) << keys;
    }

    QSignalSpy changed(&box, &JogDistanceBox::operatorDistancesChanged);
    edit->setText("0.3");
    box.AddJogDistance();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QList<double>>(), (QList<double>{2.5, 12.75, 0.3, 0, 0}));
    EXPECT_EQ(box.count(), 8);
    EXPECT_EQ(box.currentText(), "0.3"); // the text typed stays
    box.AddJogDistance();                // the same again: nothing
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PanelWidgets, PauseAndStopButtonsFollowTheLights) {
    StatusLights lights;
    QAction stop, pause;
    const StatusLightFrame stopped = lights.showLightsAndButtons(TControllerStatus::csStop, true);
    applyButtonPosition(stop, stopped.stop);
    applyButtonPosition(pause, stopped.pause);
    EXPECT_TRUE(stop.isChecked());
    EXPECT_FALSE(pause.isCheckable()); // left as it was
    applyButtonPosition(stop, lights.showLightsAndButtons(TControllerStatus::csIdle, true).stop);
    EXPECT_FALSE(stop.isChecked());
}

TEST_F(PanelWidgets, ActionStatesReachTheWindowsActionsAndControlsByName) {
    QWidget window;
    auto* run = new QAction(&window);
    run->setObjectName("RunP");
    auto* stop = new QAction(&window);
    stop->setObjectName("StopP");
    auto* jog = new JogPad(&window); // object name jogPad
    auto* simPanel = new QWidget(&window);
    simPanel->setObjectName("SimPanel");
    window.show();

    ActionInputs in;
    in.CommStatus = TSparvelComm::ccConnected; // safe mode, connected, nothing compiled
    in.SimON = true;
    applyActionStates(computeActionStates(in), window);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(jog->isEnabled());
    EXPECT_TRUE(simPanel->isVisible());
    EXPECT_TRUE(simPanel->isEnabled());

    in.SimON = false;
    in.MachineEnabled = true;
    applyActionStates(computeActionStates(in), window);
    EXPECT_TRUE(jog->isEnabled());
    EXPECT_FALSE(simPanel->isVisible());
}

} // namespace
} // namespace sparvel
