/*
 * Drives a SimulationReplay from the panel's buttons, its animation timer and the main window's
 * actions, and reports start and end through SimPanelHost. A new replay object is created on each
 * start. SimON needs it to exist and be active, and every step command checks SimON first.
 * Animation is simply the QTimer running: each tick advances the replay by the interval in seconds
 * at the slider's speed. setAnimating keeps the Animate button's checked state and icon in step
 * with the timer. Wheel turns over the panel or the slider move the speed in fixed steps unless
 * the host's OverrideWheel holds.
 */
#include "ui_base/scene/sim_panel.h"

#include "toolpath/model/gcode_lines.h"
#include "ui_base/scene/sim_panel_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace sparvel {

namespace {

QToolButton* makeButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // The icon comes from the parent's style, so parent must not be null.
    b->setIcon(parent->style()->standardIcon(icon));
    // Pictures only, the caption as the hint: the row of five fits the left
    // panel's width, and the panel never widens when the simulation starts.
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

SimPanel::SimPanel(SimPanelHost& host, QWidget* parent) : QFrame(parent), host_(host) {
    setObjectName("SimPanel");
    setFrameShape(QFrame::StyledPanel);
    SimTimer = new QTimer(this);
    SimTimer->setObjectName("SimTimer");
    SimTimer->setInterval(kSimTimerMs);
    // Each timeout runs one animation step; the timer only runs between setAnimating(true) and
    // setAnimating(false).
    connect(SimTimer, &QTimer::timeout, this, [this] { SimTimerTimer(); });

    animateButton = makeButton(this, "btSimAnim", QStyle::SP_MediaPlay);
    // The button is checkable so it can show as pressed while the timer runs.
    animateButton->setCheckable(true);
    resetButton = makeButton(this, "btSimReset", QStyle::SP_MediaSkipBackward);
    backButton = makeButton(this, "btSimBack", QStyle::SP_MediaSeekBackward);
    forwardButton = makeButton(this, "btSimForward", QStyle::SP_MediaSeekForward);
    toEndButton = makeButton(this, "btSimToEnd", QStyle::SP_MediaSkipForward);
    tbSimSpeed = new QSlider(Qt::Horizontal, this);
    tbSimSpeed->setObjectName("tbSimSpeed");
    tbSimSpeed->setRange(0, 100);
    tbSimSpeed->setValue(kSpeedStart);
    tbSimSpeed->setMinimumWidth(60);
    // The filter routes the slider's own wheel events to the panel's wheel handling (see
    // eventFilter).
    tbSimSpeed->installEventFilter(this);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QToolButton* b : {animateButton, resetButton, backButton, forwardButton, toEndButton})
        row->addWidget(b);
    row->addStretch();
    rows->addLayout(row);
    rows->addWidget(tbSimSpeed);

    // clicked, not toggled: the picture follows the timer, not the press.
    connect(animateButton, &QToolButton::clicked, this, [this] { animateClick(); });
    connect(resetButton, &QToolButton::clicked, this, [this] { resetSimulation(); });
    connect(backButton, &QToolButton::clicked, this, [this] { SimBWExecute(); });
    connect(forwardButton, &QToolButton::clicked, this, [this] { SimFWExecute(); });
    connect(toEndButton, &QToolButton::clicked, this, [this] { simulateToEnd(); });
    // Sets the captions and tooltips now; changeEvent calls it again on every language change.
    retranslate();
}

SimPanel::~SimPanel() = default;

bool SimPanel::SimON() const {
    // False before any start, and also when a replay exists but is no longer active.
    return replay_ && replay_->active();
}

bool SimPanel::animating() const {
    return SimTimer->isActive();
}

void SimPanel::retranslate() {
    const std::pair<QToolButton*, QString> captions[] = {
        {animateButton, tr("Animate")},       {resetButton, tr("Reset simulation")},
        {backButton, tr("Back one")},         {forwardButton, tr("FWD one")},
        {toEndButton, tr("Simulate to end")},
    };
    for (const auto& [button, caption] : captions) {
        button->setText(caption);
        button->setToolTip(caption);
    }
}

void SimPanel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(e);
}

// The one place that switches the timer; the button's checked state and play/pause icon are set
// from the same flag, so they cannot disagree with it.
void SimPanel::setAnimating(bool on) {
    if (on)
        SimTimer->start();
    else
        SimTimer->stop();
    animateButton->setChecked(on);
    animateButton->setIcon(
        style()->standardIcon(on ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

// Without a model it returns false and leaves any previous replay untouched. Otherwise it replaces
// the replay, stops the animation, and reports whether the new replay could start.
bool SimPanel::startReplay() {
    TGCodeLines* model = host_.model();
    if (!model)
        return false;
    replay_ = std::make_unique<SimulationReplay>(*model, host_);
    setAnimating(false);
    return replay_->StartSimulation();
}

void SimPanel::SimulateExecute() {
    if (SimON()) {
        StopSimulation();
        return;
    }
    // Nothing to replay: no simulation at all rather than an empty one.
    if (!startReplay())
        return;
    host_.simulationStarted(tr("Press Simulate to stop simulation"));
}

// Does nothing when no simulation runs, so it can be called before every recompile. The timer
// stops first, then the replay ends, then the host is told.
void SimPanel::StopSimulation() {
    if (!SimON())
        return;
    setAnimating(false);
    replay_->EndSimulation();
    host_.simulationEnded();
}

void SimPanel::SimFWExecute() {
    if (SimON())
        replay_->SimulateFWD();
}

void SimPanel::SimBWExecute() {
    if (SimON())
        replay_->SimulateBWD();
}

void SimPanel::SimToHereExecute() {
    // The caret's row is line row + 1 of the program.
    if (SimON())
        replay_->SimulateToLine(host_.editorCursorRow() + 1);
}

void SimPanel::simulateToEnd() {
    if (SimON())
        replay_->SimulateToEnd();
}

void SimPanel::resetSimulation() {
    if (!SimON())
        return;
    // Starting again also stops the animation, so the button never shows it
    // running while it stands.
    setAnimating(false);
    replay_->EndSimulation();
    // The replay is restarted in place on the same object rather than rebuilt from the host's
    // current model.
    if (!replay_->StartSimulation()) {
        // The toolpath went away under the simulation: nothing left to show.
        host_.simulationEnded();
    }
}

void SimPanel::animateClick() {
    // A click on a checkable button flips its checked state itself; this sets state, icon and
    // timer from the timer instead. Without a simulation, animation is always forced off.
    setAnimating(SimON() && !SimTimer->isActive());
}

void SimPanel::SimTimerTimer() {
    if (!SimON()) {
        setAnimating(false);
        return;
    }
    // With the 100 ms interval, each tick passes 0.1 s of replay time; the slider's raw value, 0
    // to 100 and starting at kSpeedStart, goes in as the speed.
    const auto step = replay_->ProgressSim(static_cast<float>(SimTimer->interval() / 1000.0),
                                           tbSimSpeed->value());
    // At the end of the toolpath the animation stops, and its button says so.
    if (step == SimulationReplay::Step::End)
        setAnimating(false);
}

void SimPanel::wheelOverSpeed(int angleDelta) {
    if (angleDelta == 0 || host_.OverrideWheel())
        return;
    // Each event moves the speed by one step whatever the size of the delta, and QSlider clamps
    // the result to its 0 to 100 range: 98 plus 5 gives 100.
    tbSimSpeed->setValue(tbSimSpeed->value() +
                         (angleDelta > 0 ? kWheelSpeedStep : -kWheelSpeedStep));
}

void SimPanel::wheelEvent(QWheelEvent* e) {
    wheelOverSpeed(e->angleDelta().y());
    // The event is accepted even when the speed did not change, so it does not reach the parent
    // widget.
    e->accept();
}

bool SimPanel::eventFilter(QObject* watched, QEvent* e) {
    // The slider's own wheel steps would differ from the panel's.
    if (watched == tbSimSpeed && e->type() == QEvent::Wheel) {
        // Returning true keeps the slider from handling the wheel itself, so a wheel turn over the
        // slider changes the speed exactly as one over the panel does.
        wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

} // namespace sparvel
