#pragma once
// SimPanel: the simulation controls of the main window. "Animate" runs the
// replay on the 100 ms SimTimer at the speed of the slider tbSimSpeed; "Reset
// simulation", "FWD one", "Back one" and "Simulate to end" step it. The main
// window's Simulate, SimFW, SimBW and SimToHere actions call the ...Execute
// functions; the panel tells the window what to show through SimPanelHost.

#include "toolpath/model/simulation_replay.h"

#include <QFrame>

#include <memory>

class QSlider;
class QTimer;
class QToolButton;

namespace sparvel {

class SimPanelHost;

class SimPanel final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSimTimerMs = 100;
    static constexpr int kSpeedStart = 4;
    static constexpr int kWheelSpeedStep = 5;

    explicit SimPanel(SimPanelHost& host, QWidget* parent = nullptr);
    ~SimPanel() override;

    bool SimON() const;
    bool animating() const;

    // The Simulate action: starts a simulation of the compiled toolpath, or
    // stops the one that runs.
    void SimulateExecute();
    // Ends a running simulation (also before the toolpath is compiled again).
    void StopSimulation();
    void SimFWExecute();
    void SimBWExecute();
    // Replays up to the editor's caret line.
    void SimToHereExecute();
    void simulateToEnd();   // "Simulate to end"
    void resetSimulation(); // "Reset simulation"
    void animateClick();    // "Animate": the timer on or off
    void SimTimerTimer();   // one animation step of the timer's interval
    // A wheel turn over the panel: the speed by 5 a notch.
    void wheelOverSpeed(int angleDelta);

    QSlider* speedSlider() const { return tbSimSpeed; }
    const SimulationReplay* replay() const { return replay_.get(); }

protected:
    void changeEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void retranslate();
    void setAnimating(bool on);
    // The replay of the toolpath the host holds now.
    bool startReplay();

    SimPanelHost& host_;
    std::unique_ptr<SimulationReplay> replay_;
    QTimer* SimTimer;
    QToolButton* animateButton;
    QToolButton* resetButton;
    QToolButton* backButton;
    QToolButton* forwardButton;
    QToolButton* toEndButton;
    QSlider* tbSimSpeed;
};

} // namespace sparvel
