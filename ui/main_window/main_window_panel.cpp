// The operator panel in the main window: the enabling of every command from
// the rules, the status lights, the output buttons bound to their commands,
// and jogging from the pad, the A/B/C buttons and the PC keyboard.

#include "ui/main_window/main_window.h"

#include "ui/config_window/config_window.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/editor/gcode_editor.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/session/run_checks.h"
#include "ui/main_window/status_light.h"
#include "ui/main_window/window_adapters.h"
#include "ui/panel/action_states_view.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/jog_distance_box.h"
#include "ui/panel/jog_distances.h"
#include "ui/panel/held_control.h"
#include "ui/panel/jog_pad.h"
#include "ui/panel/status_lights.h"
#include "ui/sd/sd_page.h"

#include "platform/numbers.h"
#include "platform/qt/catalogue_translator.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <Qsci/qsciscintillabase.h>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace sparvel {
namespace {


ScanPhase scanPhase(TScannerStatus s) {
    return static_cast<ScanPhase>(static_cast<int>(s));
}

// Whether the focus is where the operator types text: there the arrow and
// page keys move the caret, and never an axis. A grid cell being edited has
// a line edit of its own; an editable combo keeps the focus for its edit.
bool takesText(const QWidget* focus) {
    for (const QWidget* w = focus; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
            qobject_cast<const QTextEdit*>(w) != nullptr ||
            qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
            qobject_cast<const QsciScintillaBase*>(w) != nullptr)
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo != nullptr && combo->isEditable())
            return true;
    }
    return false;
}

} // namespace

void MainWindow::buildOperatorPanel() {
    outputPort_ = std::make_unique<ControllerOutputPort>(runtime_->controller(), runtime_->state());
    outputButtons_ = new ControlButtonsPanel(*outputPort_, this);
    outputButtons_->hide(); // the machine tool bar shows them through their commands
    for (std::size_t b = 0; b < kOutputButtonCount; ++b) {
        const auto button = static_cast<OutputButton>(b);
        outputButtons_->bindAction(button, action(ControlButtonsPanel::actionName(button)));
    }

    jogReleaseTimer_ = new QTimer(this);
    jogReleaseTimer_->setSingleShot(true);
    jogReleaseTimer_->setTimerType(Qt::PreciseTimer);
    connect(jogReleaseTimer_, &QTimer::timeout, this, [this] { releaseHeldJogKey(); });

    // The jog page: the pad, the rotary axes' buttons, speed or distance.
    auto* jogLayout = qobject_cast<QVBoxLayout*>(JogPage->layout());
    jog_.jogPad = new JogPad(JogPage);
    jog_.jogPad->setObjectName("JogImage");
    jog_.jogPad->setMinimumSize(180, 180);
    jogLayout->addWidget(jog_.jogPad, 1);
    connect(jog_.jogPad, &JogPad::jogStarted, this,
            [this](int axis, int dir) { jogActs_->press(axis, dir); });
    connect(jog_.jogPad, &JogPad::jogStopped, this,
            [this](int axis, int dir) { jogActs_->JogAxisUp(axis, dir); });
    auto* rotary = new QHBoxLayout();
    const char* names[] = {"btJogAm", "btJogAp", "BtJogBm", "btJogBp", "BtJogCm", "btJogCp"};
    const char* captions[] = {"A-", "A+", "B-", "B+", "C-", "C+"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), JogPage);
        b->setObjectName(names[i]);
        holdToJog(*b);
        const int axis = 3 + i / 2;
        const int dir = i % 2 == 0 ? -1 : 1;
        connect(b, &QPushButton::pressed, this, [this, axis, dir] { jogActs_->press(axis, dir); });
        connect(b, &QPushButton::released, this,
                [this, axis, dir] { jogActs_->JogAxisUp(axis, dir); });
        jog_.rotaryJog_[static_cast<size_t>(i)] = b;
        rotary->addWidget(b);
    }
    jogLayout->addLayout(rotary);

    jog_.jogModePages = new QTabWidget(JogPage);
    jog_.jogModePages->setObjectName("PGJVD");
    auto* velocity = new QWidget(jog_.jogModePages);
    velocity->setObjectName("VelJMode");
    auto* vl = new QVBoxLayout(velocity);
    jog_.jogSpeedSlider = new QSlider(Qt::Horizontal, velocity);
    jog_.jogSpeedSlider->setObjectName("TBJS");
    jog_.jogSpeedSlider->setRange(1, 5);
    jog_.jogSpeedSlider->setPageStep(1);
    jog_.jogSpeedSlider->setTickPosition(QSlider::TicksBelow);
    jog_.jogSpeedLabel = new QLabel(velocity);
    jog_.jogSpeedLabel->setObjectName("LJS");
    vl->addWidget(jog_.jogSpeedSlider);
    vl->addWidget(jog_.jogSpeedLabel);
    connect(jog_.jogSpeedSlider, &QSlider::valueChanged, this, [this](int step) {
        st_.jogSpeedStep = step;
        jogSpeedChange();
    });
    auto* distance = new QWidget(jog_.jogModePages);
    distance->setObjectName("DistJMode");
    auto* dl = new QHBoxLayout(distance);
    jog_.distanceBox = new JogDistanceBox(distance);
    dl->addWidget(jog_.distanceBox, 1);
    connect(jog_.distanceBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { st_.jogDistanceText = text.toStdString(); });
    connect(jog_.distanceBox, &JogDistanceBox::operatorDistancesChanged, this,
            [this](const QList<double>& values) {
                std::array<double, 5> distances{};
                std::copy_n(values.begin(), std::min<qsizetype>(values.size(), 5),
                            distances.begin());
                jogActs_->keepOperatorDistances(distances);
            });
    jog_.distanceUnit_ = new QLabel(QStringLiteral("mm"), distance);
    dl->addWidget(jog_.distanceUnit_);
    jog_.jogModePages->addTab(velocity, QString());
    jog_.jogModePages->addTab(distance, QString());
    jogLayout->addWidget(jog_.jogModePages);
    connect(jog_.jogModePages, &QTabWidget::currentChanged, this,
            [this](int page) { st_.jogMode = page == 1 ? JogMode::Distance : JogMode::Velocity; });
    jog_.jogSpeedSlider->setValue(st_.jogSpeedStep);
}

void MainWindow::retranslatePanel() {
    jog_.jogModePages->setTabText(0, tr("Velocity"));
    jog_.jogModePages->setTabText(1, tr("Distance"));
    position_.coordinatesBox->setTitle(tr("Coordinates"));
    position_.coordinateButtons_[0]->setText(tr("Program"));
    position_.coordinateButtons_[1]->setText(tr("Machine"));
    jogSpeedChange();
}

void MainWindow::loadPanelSettings() {
    const auto config = runtime_->config().snapshot();
    jog_.distanceBox->InitDistCombo(*config);
    jogSpeedChange();
}

// --- the rules ------------------------------------------------------------------------

void MainWindow::updateActions() {
    const auto config = runtime_->config().snapshot();
    const MachineState& state = runtime_->state();
    ActionInputs in;
    in.Running = st_.Running;
    in.Homing = st_.Homing;
    in.RunningSD = st_.RunningSD;
    in.MachineEnabled = st_.MachineEnabled;
    in.CompiledOK = st_.CompiledOK;
    in.programEmpty = st_.programEmpty;
    in.SimON = st_.SimON;
    in.ScannerStatus = scanPhase(st_.ScannerStatus);
    in.boardState = state.CInfo().MStatus;
    in.CommStatus = state.CommStatus;
    in.workPageShown = st_.controlPage == ControlPage::Work;
    in.editor.focused = programEditor->hasFocus();
    in.editor.canCut = programEditor->hasSelectedText() && !programEditor->isReadOnly();
    in.editor.canCopy = programEditor->hasSelectedText();
    in.editor.canPaste = !programEditor->isReadOnly();
    in.editor.canUndo = programEditor->isUndoAvailable();
    in.editor.modified = programEditor->isModified();
    in.editor.lineCount = programEditor->lineCount();
    in.options = ActionOptions::from(*config);
    const ActionStates states = computeActionStates(in);
    applyActionStates(states, *this);
    if (compiling()) {
        // Nothing may touch the program or the toolpath while the compile's
        // thread works on them; Stop cancels it.
        for (auto& [name, a] : actions_)
            a->setEnabled(name == "StopP");
        return;
    }
    action("Checkforupdates1")->setEnabled(adapters_->updates == nullptr ||
                                           !adapters_->updates->checkRunning());
    if (run_.CycleStarted)
        action("CycleA")->setEnabled(false);
    // The card page knows its tree's selection.
    const SdActionStates sd = sdPage_->actionStates();
    action("RefreshSD")->setEnabled(sd.RefreshSD);
    action("NewFolderSD")->setEnabled(sd.NewFolderSD);
    action("DeleteSD")->setEnabled(sd.DeleteSD);
    action("StartSD")->setEnabled(sd.StartSD);
    // Homing must be repeated after an emergency stop with an automatic tool changer.
    if (states.ResetHome)
        forgetHoming();
    // The jog page follows its own rule; a running line also holds the MDI box.
    if (st_.Running)
        MDI->setEnabled(false);
    for (QPushButton* b : jog_.rotaryJog_)
        b->setEnabled(states.JogButtons);
}

void MainWindow::showLights(const StatusLightFrame& f) {
    lightsPanel_.lights_[0]->setImage(f.RedLED);
    lightsPanel_.lights_[1]->setImage(f.OrangeLED);
    lightsPanel_.lights_[2]->setImage(f.GreenLed);
    lightsPanel_.unshown_.reset();
}

void MainWindow::showLightsAndButtons() {
    const MachineState& state = runtime_->state();
    const StatusLightFrame f = lightsPanel_.lightsModel_.showLightsAndButtons(
        state.CInfo().MStatus, state.CommStatus == TSparvelComm::ccConnected);
    st_.RedLED = f.RedLED;
    st_.OrangeLED = f.OrangeLED;
    st_.GreenLed = f.GreenLed;
    if (positionReadout_.paced())
        lightsPanel_.unshown_ = f;
    else
        showLights(f);
    applyButtonPosition(*action("PauseP"), f.pause);
    applyButtonPosition(*action("StopP"), f.stop);
    // The operator wiring or checking inputs sees them live on the
    // configuration's inputs page.
    if (windows_.configWindow_ != nullptr && windows_.configWindow_->isActiveWindow())
        windows_.configWindow_->readBoardInputs();
}

// --- jogging ---------------------------------------------------------------------------

void MainWindow::jogSpeedChange() {
    const double speed = jogActs_->speedMmPerMin();
    jog_.jogSpeedLabel->setText(QString::fromStdString(formatFixed(speed, 2)) + QStringLiteral(" mm/min"));
}

bool MainWindow::leftPageChangeRefused(QObject* watched, QEvent* event) const {
    if (operatorPages == nullptr)
        return false;
    bool changing = false;
    if (watched == operatorPages->tabBar()) {
        const QEvent::Type t = event->type();
        changing = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
                   t == QEvent::Wheel || t == QEvent::KeyPress;
    } else if (watched == operatorPages && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        changing = (key->modifiers() & Qt::ControlModifier) &&
                   (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                    key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
    }
    return changing &&
           !operatorPageMayChange(st_.SimON, runtime_->state().CInfo().MStatus, st_.Jogging);
}

// Under X11 the desktop repeats a held key as a release and a press with one
// timestamp, and the toolkit marks the two as repeats only when it finds the
// press already queued behind the release; otherwise they come unmarked, and
// every repeat would stop the jog and start it again. A jog key's release is
// therefore held back a few milliseconds: a press of that key with the
// release's timestamp is the repeat's, and neither reaches the jog.
bool MainWindow::handleJogKey(QKeyEvent* event) {
    const bool pressed = event->type() == QEvent::KeyPress;
    if (heldJogRelease_) {
        // A made-up event has no time to tell a repeat by.
        if (pressed && event->key() == heldJogRelease_->key && event->timestamp() != 0 &&
            event->timestamp() == heldJogRelease_->timestamp) {
            heldJogRelease_.reset();
            jogReleaseTimer_->stop();
            return jogActs_->key(event->key(), true, true);
        }
        // Any other key comes after the release it follows.
        releaseHeldJogKey();
    }
    if (pressed && event->key() == Qt::Key_F5) {
        if (!event->isAutoRepeat())
            appendPositionLine();
        return true;
    }
    // A key held to jog still ends its jog when the focus has gone into a
    // text meanwhile.
    if (takesText(QApplication::focusWidget()) && (pressed || !st_.Jogging))
        return false;
    if (!pressed && !event->isAutoRepeat() && jogActs_->takesKey(event->key())) {
        heldJogRelease_ = HeldJogRelease{event->key(), event->timestamp()};
        jogReleaseTimer_->start(kJogReleaseHoldMs);
        return true;
    }
    return jogActs_->key(event->key(), pressed, event->isAutoRepeat());
}

void MainWindow::releaseHeldJogKey() {
    if (!heldJogRelease_)
        return;
    const int key = heldJogRelease_->key;
    heldJogRelease_.reset();
    jogReleaseTimer_->stop();
    jogActs_->key(key, false, false);
}

void MainWindow::appendPositionLine() {
    // The compile or the run reads the editor's very bytes meanwhile.
    if (programEditor->held()) {
        showMessage(tr("The program cannot change while it is compiled or run."), true);
        return;
    }
    const TNCPosition m = st_.ControllerPosition.get();
    const TNCPosition o = st_.CurrentOffset.get();
    const std::string line = positionLine({m.x, m.y, m.z, m.a, m.b, m.c}, {o.x, o.y, o.z, o.a, o.b, o.c},
                                          runtime_->state().ToolOffsetValue);
    programEditor->appendLines(QString::fromStdString(line));
}

} // namespace sparvel
