// The operator panel in the main window: the enabling of every command from
// the rules, the status lights, the output buttons bound to their commands,
// and jogging from the pad, the A/B/C buttons and the PC keyboard.

#include "ui/main_window/main_window.h"

#include "ui/config_window/config_window.h"
#include "ui/kit/dialog_service.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/operator_runtime.h"
#include "ui/session/run_checks.h"
#include "ui/main_window/status_light.h"
#include "ui/main_window/window_adapters.h"
#include "ui/panel/action_states_view.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/jog_distance_box.h"
#include "ui/panel/jog_distances.h"
#include "ui/panel/jog_pad.h"
#include "ui/panel/status_lights.h"
#include "ui/sd/sd_page.h"

#include "platform/numbers.h"
#include "platform/qt/catalogue_translator.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QKeyEvent>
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

} // namespace

void MainWindow::buildOperatorPanel() {
    outputPort_ = std::make_unique<ControllerOutputPort>(runtime_->CCom(), runtime_->state());
    outputButtons_ = new ControlButtonsPanel(*outputPort_, this);
    outputButtons_->hide(); // the machine tool bar shows them through their commands
    for (std::size_t b = 0; b < kOutputButtonCount; ++b) {
        const auto button = static_cast<OutputButton>(b);
        outputButtons_->bindAction(button, action(ControlButtonsPanel::actionName(button)));
    }

    // The jog page: the pad, the rotary axes' buttons, speed or distance.
    auto* jogLayout = qobject_cast<QVBoxLayout*>(JogPage->layout());
    jog_.JogImage = new JogPad(JogPage);
    jog_.JogImage->setObjectName("JogImage");
    jog_.JogImage->setMinimumSize(180, 180);
    jogLayout->addWidget(jog_.JogImage, 1);
    connect(jog_.JogImage, &JogPad::jogStarted, this, [this](int axis, int dir) {
        st_.JogAxis = axis;
        st_.JogDir = dir;
        JogAxisDown(axis, dir);
    });
    connect(jog_.JogImage, &JogPad::jogStopped, this, [this](int axis, int dir) { JogAxisUp(axis, dir); });
    auto* rotary = new QHBoxLayout();
    const char* names[] = {"btJogAm", "btJogAp", "BtJogBm", "btJogBp", "BtJogCm", "btJogCp"};
    const char* captions[] = {"A-", "A+", "B-", "B+", "C-", "C+"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), JogPage);
        b->setObjectName(names[i]);
        const int axis = 3 + i / 2;
        const int dir = i % 2 == 0 ? -1 : 1;
        connect(b, &QPushButton::pressed, this, [this, axis, dir] {
            if (st_.Jogging)
                return;
            st_.JogAxis = axis;
            st_.JogDir = dir;
            JogAxisDown(axis, dir);
        });
        connect(b, &QPushButton::released, this, [this, axis, dir] { JogAxisUp(axis, dir); });
        jog_.rotaryJog_[static_cast<size_t>(i)] = b;
        rotary->addWidget(b);
    }
    jogLayout->addLayout(rotary);

    jog_.PGJVD = new QTabWidget(JogPage);
    jog_.PGJVD->setObjectName("PGJVD");
    auto* velocity = new QWidget(jog_.PGJVD);
    velocity->setObjectName("VelJMode");
    auto* vl = new QVBoxLayout(velocity);
    jog_.TBJS = new QSlider(Qt::Horizontal, velocity);
    jog_.TBJS->setObjectName("TBJS");
    jog_.TBJS->setRange(1, 5);
    jog_.TBJS->setPageStep(1);
    jog_.TBJS->setTickPosition(QSlider::TicksBelow);
    jog_.LJS = new QLabel(velocity);
    jog_.LJS->setObjectName("LJS");
    vl->addWidget(jog_.TBJS);
    vl->addWidget(jog_.LJS);
    connect(jog_.TBJS, &QSlider::valueChanged, this, [this](int step) {
        st_.jogSpeedStep = step;
        TBJSChange();
    });
    auto* distance = new QWidget(jog_.PGJVD);
    distance->setObjectName("DistJMode");
    auto* dl = new QHBoxLayout(distance);
    jog_.CBJogDist = new JogDistanceBox(distance);
    dl->addWidget(jog_.CBJogDist, 1);
    connect(jog_.CBJogDist, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { st_.jogDistanceText = text.toStdString(); });
    connect(jog_.CBJogDist, &JogDistanceBox::operatorDistancesChanged, this,
            [this](const QList<double>& values) {
                std::array<double, 5> distances{};
                std::copy_n(values.begin(), std::min<qsizetype>(values.size(), 5),
                            distances.begin());
                try {
                    runtime_->config().WriteOperatorJogDistances(distances);
                } catch (const IniWriteError&) {
                    // The store holds them; the settings written at the close
                    // take them, and report a folder that cannot be written.
                }
            });
    jog_.distanceUnit_ = new QLabel(QStringLiteral("mm"), distance);
    dl->addWidget(jog_.distanceUnit_);
    jog_.PGJVD->addTab(velocity, QString());
    jog_.PGJVD->addTab(distance, QString());
    jogLayout->addWidget(jog_.PGJVD);
    connect(jog_.PGJVD, &QTabWidget::currentChanged, this,
            [this](int page) { st_.jogMode = page == 1 ? JogMode::Distance : JogMode::Velocity; });
    jog_.TBJS->setValue(st_.jogSpeedStep);
}

void MainWindow::retranslatePanel() {
    jog_.PGJVD->setTabText(0, tr("Velocity"));
    jog_.PGJVD->setTabText(1, tr("Distance"));
    position_.RGMachPr->setTitle(tr("Coordinates"));
    position_.coordinateButtons_[0]->setText(tr("Program"));
    position_.coordinateButtons_[1]->setText(tr("Machine"));
    TBJSChange();
}

void MainWindow::loadPanelSettings() {
    const auto config = runtime_->config().snapshot();
    jog_.CBJogDist->InitDistCombo(*config);
    TBJSChange();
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
    in.IsoEmpty = st_.IsoEmpty;
    in.SimON = st_.SimON;
    in.ScannerStatus = scanPhase(st_.ScannerStatus);
    in.boardState = state.CInfo().MStatus;
    in.CommStatus = state.CommStatus;
    in.workPageShown = st_.controlPage == ControlPage::Work;
    in.editor.focused = IsoEdit->hasFocus();
    in.editor.canCut = IsoEdit->hasSelectedText() && !IsoEdit->isReadOnly();
    in.editor.canCopy = IsoEdit->hasSelectedText();
    in.editor.canPaste = !IsoEdit->isReadOnly();
    in.editor.canUndo = IsoEdit->isUndoAvailable();
    in.editor.modified = IsoEdit->isModified();
    in.editor.lineCount = IsoEdit->lineCount();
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
        ResetHome();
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

void MainWindow::DrawLedAndButtons() {
    const MachineState& state = runtime_->state();
    const StatusLightFrame f = lightsPanel_.lightsModel_.DrawLedAndButtons(
        state.CInfo().MStatus, state.CommStatus == TSparvelComm::ccConnected);
    st_.RedLED = f.RedLED;
    st_.OrangeLED = f.OrangeLED;
    st_.GreenLed = f.GreenLed;
    if (readoutsPaced_)
        lightsPanel_.unshown_ = f;
    else
        showLights(f);
    applyButtonPosition(*action("PauseP"), f.pause);
    applyButtonPosition(*action("StopP"), f.stop);
    // The operator wiring or checking inputs sees them live on the
    // configuration's inputs page.
    if (windows_.Fconfig_ != nullptr && windows_.Fconfig_->isActiveWindow()) {
        runtime_->CCom().ReadInputs();
        const MVCInfo info = state.CInfo();
        windows_.Fconfig_->showBoardInputs({info.inbits, info.homebits, info.ctrlbits},
                                  {info.ADReg0, info.ADReg1, info.ADReg2, info.ADReg3},
                                  state.CommStatus == TSparvelComm::ccConnected);
    }
}

// --- jogging ---------------------------------------------------------------------------

void MainWindow::TBJSChange() {
    const double speed = st_.jogSpeedMmPerMin(*runtime_->config().snapshot());
    jog_.LJS->setText(QString::fromStdString(formatFixed(speed, 2)) + QStringLiteral(" mm/min"));
}

void MainWindow::JogAxisDown(int axis, int dir) {
    // A jog pressed while a program moves the machine would mix its moves
    // into the run's.
    if (axis < 0 || axis > 5 || !st_.MachineEnabled || st_.Running || st_.RunningSD)
        return;
    const auto config = runtime_->config().snapshot();
    const double resolution = config->Axis[static_cast<size_t>(axis)].resolution;
    st_.OverrideChanged = false;
    overrides_.TBFOV->setEnabled(false);
    const int32_t speed = roundSingle(st_.jogSpeedMmPerMin(*config) / 60.0 * resolution);
    const TNCPosition p = st_.ControllerPosition.get();
    const AxisValues at = {p.x, p.y, p.z, p.a, p.b, p.c};
    if (st_.jogMode == JogMode::Velocity) {
        runtime_->maintenance().StartJog(at);
        BoardCall lock(runtime_->state());
        st_.Jogging = true;
        const int32_t steps =
            GetJogDistance(axis, dir, runtime_->state().CInfo().Position, *config);
        runtime_->CCom().JOGAxis(static_cast<uint8_t>(axis), speed, steps);
    } else {
        jog_.CBJogDist->AddJogDistance();
        st_.Jogging = true;
        const auto d = jogDistanceValue(st_.jogDistanceText);
        const MVCInfo info = runtime_->state().CInfo();
        if (!d || !CheckJogDist(axis, dir, *d, info.Position, info.MStatus, *config)) {
            dialogs_->warning(tr("Jog"), tr("Distance is out of limit"));
        } else {
            runtime_->maintenance().JogDistance(*d, axis);
            BoardCall lock(runtime_->state());
            runtime_->CCom().JOGAxis(static_cast<uint8_t>(axis), speed,
                                     roundSingle(dir * *d * resolution));
        }
        jog_.JogImage->releasePad();
        st_.Jogging = false;
    }
    jog_.JogImage->setJogging(st_.Jogging);
    overrides_.TBFOV->setEnabled(!config->UseADFOverride);
}

void MainWindow::JogAxisUp(int axis, int /*dir*/) {
    if (st_.jogMode == JogMode::Velocity) {
        if (st_.Jogging) {
            {
                BoardCall lock(runtime_->state());
                runtime_->CCom().JOGAxis(static_cast<uint8_t>(axis), 0, 0);
            }
            const TNCPosition p = st_.ControllerPosition.get();
            runtime_->maintenance().Endjog({p.x, p.y, p.z, p.a, p.b, p.c});
        }
        st_.Jogging = false;
        jog_.JogImage->releasePad();
        jog_.JogImage->setJogging(false);
    } else {
        jog_.PGJVD->setCurrentIndex(0);
    }
}

bool MainWindow::leftPageChangeRefused(QObject* watched, QEvent* event) const {
    if (PGControl == nullptr)
        return false;
    bool changing = false;
    if (watched == PGControl->tabBar()) {
        const QEvent::Type t = event->type();
        changing = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
                   t == QEvent::Wheel || t == QEvent::KeyPress;
    } else if (watched == PGControl && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        changing = (key->modifiers() & Qt::ControlModifier) &&
                   (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                    key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
    }
    return changing &&
           !PGControlChanging(st_.SimON, runtime_->state().CInfo().MStatus, st_.Jogging);
}

bool MainWindow::keyboardMayJog() const {
    return st_.controlPage == ControlPage::Jog && !st_.Running && st_.MachineEnabled &&
           runtime_->config().snapshot()->cbENAPCKeyJog;
}

bool MainWindow::jogKey(int key, int& axis, int& dir) {
    switch (key) {
    case Qt::Key_PageUp: axis = 2, dir = 1; return true;
    case Qt::Key_PageDown: axis = 2, dir = -1; return true;
    case Qt::Key_Up: axis = 1, dir = 1; return true;
    case Qt::Key_Down: axis = 1, dir = -1; return true;
    case Qt::Key_Right: axis = 0, dir = 1; return true;
    case Qt::Key_Left: axis = 0, dir = -1; return true;
    default: return false;
    }
}

bool MainWindow::handleJogKey(QKeyEvent* event) {
    int axis = 0;
    int dir = 0;
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F5) {
        if (!event->isAutoRepeat())
            AppendPositionToFile();
        return true;
    }
    if (!jogKey(event->key(), axis, dir) || !keyboardMayJog())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (!event->isAutoRepeat() && !st_.Jogging) {
            st_.JogAxis = axis;
            st_.JogDir = dir;
            JogAxisDown(axis, dir);
        }
        return true;
    }
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat()) {
        JogAxisUp(st_.JogAxis, st_.JogDir);
        return true;
    }
    return true;
}

void MainWindow::stopKeyboardJog() {
    // A jog never runs on with no key held: losing the keyboard ends it.
    if (st_.Jogging && st_.jogMode == JogMode::Velocity)
        JogAxisUp(st_.JogAxis, st_.JogDir);
}

void MainWindow::AppendPositionToFile() {
    // The compile or the run reads the editor's very bytes meanwhile.
    if (IsoEdit->held()) {
        showMessage(tr("The program cannot change while it is compiled or run."), true);
        return;
    }
    const TNCPosition m = st_.ControllerPosition.get();
    const TNCPosition o = st_.CurrentOffset.get();
    const std::string line = positionLine({m.x, m.y, m.z, m.a, m.b, m.c}, {o.x, o.y, o.z, o.a, o.b, o.c},
                                          runtime_->state().ToolOffsetValue);
    IsoEdit->appendLines(QString::fromStdString(line));
}

} // namespace sparvel
