// The form of the main window: its commands, menus, tool bars, panels and
// status bars. Which command goes where comes from the placement table.

#include "ui/main_window/action_icons.h"
#include "ui/main_window/action_table.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/status_light.h"
#include "ui/panel/message_bar.h"

#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/run_acts.h"

#include <QAction>
#include <QSignalBlocker>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include "ui/editor/gcode_editor.h"
#include <QProgressBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <Qsci/qscilexer.h>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace sparvel {
namespace {

// Passes a source string through the catalogue translator; retranslateUi uses it for command
// captions, hints and menu titles.
QString text(std::string_view source) {
    return qtr(source);
}

// Builds the text from the view's pointer and size, so a string_view that is not NUL-terminated is
// read correctly.
QString latin(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

// Makes one QAction per command, owned by the window and found by name through actions_; place(),
// the tool bars and the panels look actions up by name, so this runs before them.
void MainWindow::buildActions() {
    for (const Command& command : commands()) {
        auto* a = new QAction(this);
        a->setObjectName(latin(command.name));
        a->setCheckable(command.checkable);
        a->setIcon(actionIcon(command.name));
        if (!command.shortcut.empty()) {
            a->setShortcut(QKeySequence(latin(command.shortcut)));
            // WindowShortcut makes the key work while any widget of this window has the focus,
            // even for a command on no visible menu or bar, because the action is also added to
            // the window below.
            a->setShortcutContext(Qt::WindowShortcut);
        }
        actions_.emplace(std::string(command.name), a);
        addAction(a);
    }
    // The rules enable the commands they govern; the others are always there.
    for (const auto& [name, a] : actions_)
        a->setEnabled(false);
    for (const char* ready : {"Exit1", "About1", "changelog", "ShowContouringNodes",
                              "ShowWorkExtents", "FollowTool", "EnableMachine", "ViewButton",
                              "OpenNC", "NewFile", "SaveAs", "Reopen", "Select_all", "Help1",
                              "ProductWeb1", "Checkforupdates1", "ToolButton14", "ToolButton35"})
        action(ready)->setEnabled(true);
    // FollowTool starts checked, and ToolButton35 is enabled but kept hidden.
    action("FollowTool")->setChecked(true);
    action("ToolButton35")->setVisible(false);

    connect(action("Exit1"), &QAction::triggered, this, &QWidget::close);
    connect(action("About1"), &QAction::triggered, this, [this] { showAbout(); });
    connect(action("changelog"), &QAction::triggered, this, [this] { showChangeLog(); });
    connect(action("EnableMachine"), &QAction::triggered, this, [this] { toggleMachineEnabled(); });
    // The check mark shows the machine's mode alone: a toggle by any path but
    // the command itself (the accessibility interface, a script) goes back. A
    // click toggles first and then runs the command, which sets the mark.
    connect(action("EnableMachine"), &QAction::toggled, this, [this](bool checked) {
        // Example: the machine is disabled and a script toggles the mark on; checked (true)
        // differs from MachineEnabled (false), so the mark is reset to false, and the blocker
        // keeps that reset from running this handler again.
        if (checked != st_.MachineEnabled) {
            const QSignalBlocker quiet(action("EnableMachine"));
            action("EnableMachine")->setChecked(st_.MachineEnabled);
        }
    });
    connect(action("Compile"), &QAction::triggered, this, [this] {
        // An empty editor is never compiled.
        if (programEditor->lineCount() > 0)
            compileEditorProgram();
    });
    // The run request is built by run_.request() at the moment of the click, not when the
    // connection is made.
    connect(action("RunP"), &QAction::triggered, this, [this] { run_.acts_->run(run_.request()); });
    connect(action("PauseP"), &QAction::triggered, this, [this] { run_.acts_->pause(); });
    connect(action("StopP"), &QAction::triggered, this, [this] { stop(); });
    connect(action("OpenNC"), &QAction::triggered, this, [this] { chooseProgram(); });
    connect(action("NewFile"), &QAction::triggered, this, [this] { newProgram(); });
    connect(action("Save"), &QAction::triggered, this,
            [this] { st_.IsNewFile ? saveProgramFileAs() : saveProgramFile(); });
    connect(action("SaveAs"), &QAction::triggered, this, [this] { saveProgramFileAs(); });
    connect(action("StartHere"), &QAction::triggered, this, [this] { startFromCursor(); });
    // Turns a QsciScintilla member-function pointer into a handler that does nothing while a
    // simulation runs, as Select all does below.
    auto guarded = [this](void (QsciScintilla::*edit)()) {
        return [this, edit] {
            if (!st_.SimON)
                (programEditor->*edit)();
        };
    };
    connect(action("Cut"), &QAction::triggered, this, guarded(&QsciScintilla::cut));
    connect(action("Copytext"), &QAction::triggered, this, guarded(&QsciScintilla::copy));
    connect(action("Paste"), &QAction::triggered, this, guarded(&QsciScintilla::paste));
    connect(action("Undo"), &QAction::triggered, this, guarded(&QsciScintilla::undo));
    connect(action("Select_all"), &QAction::triggered, this, [this] {
        if (!st_.SimON)
            programEditor->selectAll(true);
    });
    // Index i ties each macro command to its state field (MacroA to MacroButA through MacroD to
    // MacroButD); the number is loaded from the atomic at the click, so a value set meanwhile is
    // the one used.
    const char* macros[] = {"MacroA", "MacroB", "MacroC", "MacroD"};
    for (int i = 0; i < 4; ++i)
        connect(action(macros[i]), &QAction::triggered, this, [this, i] {
            const MachineState& s = runtime_->state();
            const std::atomic<int32_t>* numbers[] = {&s.MacroButA, &s.MacroButB, &s.MacroButC,
                                                     &s.MacroButD};
            run_.acts_->macro(numbers[i]->load());
        });
    // The axis popup's three entries are added without text; retranslateUi sets their texts by
    // position, so the order here (zero, zero all, set position) must match its list.
    ownMenus_.axisMenu_ = new QMenu(this);
    ownMenus_.axisMenu_->setObjectName("AxisPU");
    connect(ownMenus_.axisMenu_->addAction(QString()), &QAction::triggered, this,
            [this] { originActs_->zero(position_.AxisButton); });
    connect(ownMenus_.axisMenu_->addAction(QString()), &QAction::triggered, this,
            [this] { originActs_->zeroAll(); });
    connect(ownMenus_.axisMenu_->addAction(QString()), &QAction::triggered, this,
            [this] { originActs_->setPosition(position_.AxisButton); });
    const char* zeros[] = {"ZeroX", "ZeroY", "ZeroZ", "ZeroA", "ZeroB", "ZeroC"};
    // Zero commands map to zeroButton(0) for X through zeroButton(5) for C.
    for (int i = 0; i < 6; ++i)
        connect(action(zeros[i]), &QAction::triggered, this, [this, i] { originActs_->zeroButton(i); });
}

// A menu-bar menu is made for each titled placement, and for HelpMenu whatever its title; each is
// recorded under its placement name so menu() and retranslateUi find it.
void MainWindow::buildMenus() {
    for (const Placement& p : placements()) {
        // Placements without a title are tool bars, panels or popups, placed elsewhere; HelpMenu
        // is kept because retranslateUi gives it the title "?".
        if (p.title.empty() && p.place != "HelpMenu")
            continue;
        QMenu* m = menuBar()->addMenu(QString());
        m->setObjectName(latin(p.place));
        menus_.emplace(std::string(p.place), m);
        place(p.place, m);
    }
    // The reopen menu is empty here and is filled by rebuildRecentMenu.
    ownMenus_.reopenMenu_ = new QMenu(this);
    ownMenus_.reopenMenu_->setObjectName("MRU");
    action("Reopen")->setMenu(ownMenus_.reopenMenu_);

    ownMenus_.editorPopup_ = new QMenu(this);
    ownMenus_.editorPopup_->setObjectName("EditorPopup");
    place("EditorPopup", ownMenus_.editorPopup_);

    // The tool bar's "View" button drops down the View menu's items.
    auto* viewDrop = new QMenu(this);
    viewDrop->setObjectName("ViewDropDown");
    // Copies the View menu's actions as they are now; an action added to that menu later does not
    // reach this drop-down.
    viewDrop->addActions(menu("ViewMenu")->actions());
    action("ViewButton")->setMenu(viewDrop);
    ownMenus_.homeMenu_ = new QMenu(this);
    ownMenus_.homeMenu_->setObjectName("HomeMenu");
    action("HomeBt")->setMenu(ownMenus_.homeMenu_);
}

// Adds a placement's items in their listed order; an unknown placement adds nothing.
void MainWindow::place(std::string_view placement, QWidget* into) {
    const Placement* p = findPlacement(placement);
    if (p == nullptr)
        return;
    for (std::string_view item : p->items) {
        if (item == kSeparator) {
            // A separator goes only into a menu or a tool bar; any other widget skips it.
            if (auto* m = qobject_cast<QMenu*>(into))
                m->addSeparator();
            else if (auto* t = qobject_cast<QToolBar*>(into))
                t->addSeparator();
            continue;
        }
        // One QAction may sit in several places, so its enabled and checked state is the same
        // wherever it shows.
        into->addAction(action(item));
    }
}

// Both top tool bars get 28-pixel icons without text and are recorded under their names for
// toolBar().
void MainWindow::buildToolBars() {
    for (const char* name : {"ToolBar1", "MachineToolBar"}) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(name);
        bar->setIconSize(QSize(28, 28));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        place(name, bar);
        addToolBar(Qt::TopToolBarArea, bar);
        toolBars_.emplace(name, bar);
    }
    // Drop-down buttons open their menu at once.
    for (const char* name : {"ViewButton", "HomeBt"}) {
        for (QToolBar* bar : {toolBar("ToolBar1"), toolBar("MachineToolBar")}) {
            // widgetForAction gives null on a bar that does not hold the action, and that bar is
            // skipped.
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action(name))))
                b->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

// Builds the left dock (run panel and operator pages), the read-out dock and the right dock
// (editor and SD pages), filling the window members that the adapters and other methods use later.
void MainWindow::buildPanels() {
    setDockNestingEnabled(true);


    // Left panel: run panel and the pages Work, Jog and MDI.
    leftDock_ = new QDockWidget(this);
    leftDock_->setObjectName("Panel2");
    leftDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty title-bar widget hides the dock's title and its buttons.
    leftDock_->setTitleBarWidget(new QWidget(leftDock_));
    auto* left = new QWidget(leftDock_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);

    auto* runPanel = new QFrame(left);
    runPanel->setObjectName("RunPanel");
    runPanel->setFrameShape(QFrame::StyledPanel);
    auto* runLayout = new QHBoxLayout(runPanel);
    auto addRunButton = [&](const char* name) {
        auto* b = new QToolButton(runPanel);
        b->setDefaultAction(action(name));
        b->setIconSize(QSize(36, 36));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(false);
        runLayout->addWidget(b);
        return b;
    };
    // The run-panel buttons follow the RunPanel placement; the Pause and Stop buttons are kept,
    // and the stop button is one of the few targets still taking input while a large program is
    // being read.
    for (std::string_view item : findPlacement("RunPanel")->items) {
        // The copy gives action() a NUL-terminated name.
        QToolButton* b = addRunButton(std::string(item).c_str());
        if (item == "PauseP")
            lightsPanel_.pauseButton_ = b;
        else if (item == "StopP")
            lightsPanel_.stopButton_ = b;
    }
    runLayout->addStretch();
    auto* lightsBox = new QVBoxLayout();
    const char* lightNames[] = {"RedLedPaint", "OrangeLedPaint", "GreenLEDPaint"};
    for (size_t i = 0; i < lightsPanel_.lights_.size(); ++i) {
        lightsPanel_.lights_[i] = new StatusLight(runPanel);
        lightsPanel_.lights_[i]->setObjectName(lightNames[i]);
        lightsBox->addWidget(lightsPanel_.lights_[i]);
    }
    runLayout->addLayout(lightsBox);
    leftLayout->addWidget(runPanel);

    // The tab order Work, Jog, MDI matters: the index is cast to ControlPage when the page
    // changes, and retranslateUi names the tabs by index.
    operatorPages = new QTabWidget(left);
    operatorPages->setObjectName("PGControl");
    WorkPage = new QWidget(operatorPages);
    WorkPage->setObjectName("WorkPage");
    JogPage = new QWidget(operatorPages);
    JogPage->setObjectName("JogPage");
    MDIPage = new QWidget(operatorPages);
    MDIPage->setObjectName("MDIPage");
    operatorPages->addTab(WorkPage, QString());
    operatorPages->addTab(JogPage, QString());
    operatorPages->addTab(MDIPage, QString());

    auto* workLayout = new QVBoxLayout(WorkPage);
    // Each override gets a frame with a label, a focus LED and a horizontal slider from 0 to 150
    // starting at 100, with ticks every 10; the new widgets are written back through the reference
    // parameters.
    auto addOverride = [&](const char* panelName, QSlider*& slider, QLabel*& label, QLabel*& led,
                           const char* ledName) {
        auto* box = new QFrame(WorkPage);
        box->setObjectName(panelName);
        auto* l = new QVBoxLayout(box);
        auto* head = new QHBoxLayout();
        label = new QLabel(box);
        // Lit while its slider has the focus: the wheel moves that slider then.
        led = new QLabel(box);
        led->setObjectName(ledName);
        led->setFixedSize(10, 10);
        led->setStyleSheet(QStringLiteral("background: #30d030; border-radius: 5px;"));
        // The LED starts hidden.
        led->setVisible(false);
        head->addWidget(label, 1);
        head->addWidget(led);
        slider = new QSlider(Qt::Horizontal, box);
        slider->setRange(0, 150);
        slider->setValue(100);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        l->addLayout(head);
        l->addWidget(slider);
        workLayout->addWidget(box);
    };
    addOverride("FOVPanel", overrides_.feedOverrideSlider, overrides_.feedOverrideLabel, overrides_.feedOverrideFocus, "LEDFOVR");
    // The lambda names only the panel and the LED, so the slider and label are named here.
    overrides_.feedOverrideSlider->setObjectName("TBFOV");
    overrides_.feedOverrideLabel->setObjectName("LFeedOvr");
    addOverride("SOVPanel", overrides_.spindleOverrideSlider, overrides_.spindleOverrideLabel, overrides_.spindleOverrideFocus, "LEDSOVR");
    overrides_.spindleOverrideSlider->setObjectName("TBSOV");
    overrides_.spindleOverrideLabel->setObjectName("LSOV");
    runDisplays_.timeToEnd = new QLabel(WorkPage);
    runDisplays_.timeToEnd->setObjectName("LTimeToEnd");
    QFont timeFont = runDisplays_.timeToEnd->font();
    timeFont.setPixelSize(20);
    runDisplays_.timeToEnd->setFont(timeFont);
    runDisplays_.timeToEnd->setAlignment(Qt::AlignCenter);
    // Of fixed size, the label takes each new second without asking the Work
    // page for a new layout; it holds up to 999 hours.
    runDisplays_.timeToEnd->setText(QStringLiteral("000:00:00"));
    runDisplays_.timeToEnd->setFixedSize(runDisplays_.timeToEnd->sizeHint());
    // Cleared after sizing, so the label starts blank but keeps the width of the longest time.
    runDisplays_.timeToEnd->clear();
    workLayout->addWidget(runDisplays_.timeToEnd, 0, Qt::AlignHCenter);
    // The program's time and distance, each under its caption: the panel is
    // too narrow for the longer captions and a value side by side.
    const struct {
        QLabel** caption;
        const char* captionName;
        QLabel** value;
        const char* valueName;
    } figures[] = {
        {&codes_.estimatedTimeCaption, "LEstTimeCaption", &codes_.estimatedTimeLabel, "LEstTime"},
        {&codes_.pathLengthCaption, "LTotalLengthCaption", &codes_.pathLengthLabel,
         "LTotalLength"}};
    for (const auto& f : figures) {
        *f.caption = new QLabel(WorkPage);
        (*f.caption)->setObjectName(f.captionName);
        (*f.caption)->setAlignment(Qt::AlignCenter);
        *f.value = new QLabel(WorkPage);
        (*f.value)->setObjectName(f.valueName);
        (*f.value)->setAlignment(Qt::AlignCenter);
        workLayout->addWidget(*f.caption);
        workLayout->addWidget(*f.value);
    }
    workLayout->addStretch();

    auto* mdiLayout = new QVBoxLayout(MDIPage);
    MDI = new QComboBox(MDIPage);
    MDI->setObjectName("MDI");
    MDI->setEditable(true);
    // NoInsert keeps Enter from adding the typed line to the drop-down list.
    MDI->setInsertPolicy(QComboBox::NoInsert);
    // The toolkit would complete a typed prefix from the history, and Enter
    // would run the whole line nobody typed: the history stays on the arrow
    // keys and the drop-down.
    MDI->setCompleter(nullptr);
    // The MDI line starts disabled.
    MDI->setEnabled(false);
    connect(MDI, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { st_.setMdiLine(text.toStdString()); });
    connect(MDI->lineEdit(), &QLineEdit::returnPressed, this, [this] { run_.acts_->runMdiLine(); });
    mdiLayout->addWidget(MDI);
    // The modal-code labels are selectable by mouse, so their text can be copied.
    for (auto [label, name] : {std::pair{&codes_.gCodesFirstLine, "LGCode1"}, std::pair{&codes_.gCodesSecondLine, "LGCode2"},
                               std::pair{&codes_.LMCode, "LMCode"}, std::pair{&codes_.LFS, "LFS"}}) {
        *label = new QLabel(MDIPage);
        (*label)->setObjectName(name);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        mdiLayout->addWidget(*label);
    }
    mdiLayout->addStretch();
    connect(operatorPages, &QTabWidget::currentChanged, this,
            [this](int page) { st_.controlPage = static_cast<ControlPage>(page); });
    // The Jog page gets only an empty layout here.
    new QVBoxLayout(JogPage);

    // Stretch 1 lets the operator pages take the left panel's spare height.
    leftLayout->addWidget(operatorPages, 1);
    leftDock_->setWidget(left);
    addDockWidget(Qt::LeftDockWidgetArea, leftDock_);

    // The read-out panel, above the left panel unless the operator moved it.
    readoutDock_ = new QDockWidget(this);
    readoutDock_->setObjectName("Panel7");
    // Unlike the fixed left and right docks, the read-out can be moved and floated, though not
    // closed, and docks only left or right.
    readoutDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    readoutDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* readout = new QFrame(readoutDock_);
    readout->setObjectName("ReadoutPanel");
    readout->setAutoFillBackground(true);
    QPalette dro = readout->palette();
    dro.setColor(QPalette::Window, QColor(30, 30, 34));
    dro.setColor(QPalette::WindowText, QColor(120, 255, 120));
    readout->setPalette(dro);
    auto* grid = new QGridLayout(readout);
    grid->setContentsMargins(6, 6, 6, 6);
    // Zero buttons come from the ReadoutPanel placement by index, so it must list at least as many
    // items as there are read-outs, in X, Y, Z, A, B, C order.
    const auto& zeroButtons = findPlacement("ReadoutPanel")->items;
    const char* labelNames[] = {"drux", "druy", "druz", "drua", "drub", "druc"};
    for (size_t i = 0; i < readouts_.size(); ++i) {
        auto* zero = new QToolButton(readout);
        position_.zeroButtons_[i] = zero;
        zero->setDefaultAction(action(zeroButtons[i]));
        zero->setToolButtonStyle(Qt::ToolButtonTextOnly);
        zero->setMinimumWidth(32);
        readouts_[i] = new QLabel(QStringLiteral("0.000"), readout);
        readouts_[i]->setObjectName(labelNames[i]);
        readouts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f("Monospace");
        f.setStyleHint(QFont::TypeWriter);
        f.setPixelSize(22);
        f.setBold(true);
        readouts_[i]->setFont(f);
        readouts_[i]->setMinimumWidth(150);
        // The first three axes show millimetres and the rest degrees; "XYZABC"[i] gives names
        // LUnitX to LUnitC.
        position_.unitLabels_[i] = new QLabel(QString::fromUtf8(i < 3 ? "mm" : "\u00b0"), readout);
        position_.unitLabels_[i]->setObjectName(QStringLiteral("LUnit") + QChar::fromLatin1("XYZABC"[i]));
        grid->addWidget(zero, static_cast<int>(i), 0);
        grid->addWidget(readouts_[i], static_cast<int>(i), 1);
        grid->addWidget(position_.unitLabels_[i], static_cast<int>(i), 2);
    }
    position_.coordinatesBox = new QGroupBox(readout);
    position_.coordinatesBox->setObjectName("RGMachPr");
    auto* coordinates = new QHBoxLayout(position_.coordinatesBox);
    for (size_t i = 0; i < position_.coordinateButtons_.size(); ++i) {
        auto* b = new QRadioButton(position_.coordinatesBox);
        // Button 0 shows program coordinates and any other shows machine coordinates; a click sets
        // MachineCoordinates only for index 1 and redraws the position.
        b->setObjectName(i == 0 ? "RBProgram" : "RBMachine");
        // Taken by a click alone: with the focus, an arrow key meant for
        // something else would switch the coordinates shown unnoticed.
        b->setFocusPolicy(Qt::NoFocus);
        coordinates->addWidget(b);
        position_.coordinateButtons_[i] = b;
        connect(b, &QRadioButton::clicked, this, [this, i] {
            st_.MachineCoordinates = i == 1;
            showPosition();
        });
    }
    // Program coordinates are selected at the start.
    position_.coordinateButtons_[0]->setChecked(true);
    // The coordinates box takes the row after the last read-out across all three columns, and the
    // row below it takes any spare height.
    grid->addWidget(position_.coordinatesBox, static_cast<int>(readouts_.size()), 0, 1, 3);
    grid->setRowStretch(static_cast<int>(readouts_.size()) + 1, 1);
    readoutDock_->setWidget(readout);
    addDockWidget(Qt::LeftDockWidgetArea, readoutDock_);
    // Splitting vertically puts the read-out above the left panel.
    splitDockWidget(readoutDock_, leftDock_, Qt::Vertical);
    connect(readoutDock_, &QDockWidget::dockLocationChanged, this, [this] { readoutDocked(); });
    // A dock that becomes floating is ignored; readoutDocked runs only when the dock lands again.
    connect(readoutDock_, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (!floating)
            readoutDocked();
    });

    // Right panel: the work tree above the editor and card pages.
    rightDock_ = new QDockWidget(this);
    rightDock_->setObjectName("Panel4");
    rightDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    rightDock_->setTitleBarWidget(new QWidget(rightDock_));
    auto* right = new QSplitter(Qt::Vertical, rightDock_);
    right->setObjectName("Splitter2");
    // The splitter is kept as the holder into which the work tree goes.
    workTreeHolder_ = right;
    mainPages = new QTabWidget(right);
    mainPages->setObjectName("PageControl1");
    auto* editorPage = new QWidget(mainPages);
    editorPage->setObjectName("EditorPage");
    auto* editorLayout = new QVBoxLayout(editorPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    auto* editorBar = new QToolBar(editorPage);
    editorBar->setObjectName("EditorToolBar");
    editorBar->setIconSize(QSize(20, 20));
    place("EditorToolBar", editorBar);
    toolBars_.emplace("EditorToolBar", editorBar);
    editorLayout->addWidget(editorBar);
    // The panel is never narrower than the editor's commands: none of them
    // hides behind the tool bar's overflow button.
    editorPage->setMinimumWidth(editorBar->sizeHint().width());
    programEditor = new GCodeEditor(editorPage);
    programEditor->setObjectName("IsoEdit");
    connect(programEditor, &QsciScintilla::textChanged, this, [this] {
        // Edits are ignored during a simulation, so the compiled state holds while it shows.
        if (st_.SimON)
            return;
        // An edited program must be compiled again before it runs.
        st_.CompiledOK = false;
        st_.programEmpty = false;
        updateActions();
    });
    connect(programEditor, &QsciScintilla::modificationChanged, this, [this] { updateActions(); });
    // An edit refused by the editor is explained to the operator.
    programEditor->onRefusedEdit = [this] { dialogs_->information(QString(), tr("Stop Simulation to edit.")); };
    programEditor->onFilesDropped = [this](const std::vector<std::string>& paths) {
        // Files dropped while a compile is under way are ignored.
        if (!compiling())
            dropFiles(paths);
    };
    // The editor's own menu is replaced by the EditorPopup placement's menu, shown where the click
    // was.
    programEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(programEditor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ownMenus_.editorPopup_->popup(programEditor->mapToGlobal(at)); });
    editorLayout->addWidget(programEditor, 1);
    // Nor narrower than a line of 36 characters beside the line numbers, so
    // that a program's comments can be read (on a 1280 x 800 screen too).
    const QFontMetrics editorFont(programEditor->lexer() != nullptr ? programEditor->lexer()->defaultFont()
                                                              : programEditor->font());
    const int readableLine = editorFont.horizontalAdvance(QString(36, QLatin1Char('0'))) +
                             programEditor->marginWidth(0) + programEditor->marginWidth(1) +
                             programEditor->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // The larger of the tool-bar width and the readable-line width wins.
    editorPage->setMinimumWidth(std::max(editorPage->minimumWidth(), readableLine));
    auto* sdPage = new QWidget(mainPages);
    sdPage->setObjectName("TabSheet6");
    auto* sdLayout = new QVBoxLayout(sdPage);
    sdLayout->setContentsMargins(0, 0, 0, 0);
    auto* sdBar = new QToolBar(sdPage);
    sdBar->setObjectName("SDToolBar");
    place("SDToolBar", sdBar);
    toolBars_.emplace("SDToolBar", sdBar);
    sdLayout->addWidget(sdBar);
    // Tab 0 is the editor and tab 1 the SD disk; retranslateUi names them by index.
    mainPages->addTab(editorPage, QString());
    mainPages->addTab(sdPage, QString());
    right->addWidget(mainPages);
    right->setStretchFactor(1, 1);
    rightDock_->setWidget(right);
    addDockWidget(Qt::RightDockWidgetArea, rightDock_);
}

// Builds two stacked rows in the status bar: origin, feed, messages and compile progress above,
// status panels and the clock below.
void MainWindow::buildStatusBars() {
    auto* bars = new QWidget(statusBar());
    auto* rows = new QVBoxLayout(bars);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    auto* statusRow = new QHBoxLayout();
    auto* originRow = new QHBoxLayout();
    // Every status panel is a sunken, framed label with a minimum width and 4-pixel side margins.
    auto panel = [](QWidget* parent, const char* name, int minWidth) {
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(minWidth);
        l->setContentsMargins(4, 0, 4, 0);
        return l;
    };
    const int widths[] = {70, 300, 90, 100, 100, 90, 110, 50};
    for (size_t i = 0; i < statusPanels.size(); ++i) {
        statusPanels[i] = panel(bars, ("SB1_" + std::to_string(i)).c_str(), widths[i]);
        // Panel 1 alone stretches; the others keep their minimum widths. The widths table has
        // eight entries, one per panel index.
        statusRow->addWidget(statusPanels[i], i == 1 ? 1 : 0);
    }
    // The clock at the end of the first row; its right click with Ctrl, Alt
    // and Shift is the service way into the firmware update.
    clockLabel = panel(bars, "dxfClock1", 70);
    clockLabel->setAlignment(Qt::AlignCenter);
    statusRow->addWidget(clockLabel);
    auto* clockTimer = new QTimer(clockLabel);
    // tick writes the current time; it runs once at once, so the clock is not blank during the
    // first second.
    auto tick = [this] {
        clockLabel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    };
    // The timer is a child of the label and the connection uses the label as context, so both go
    // when the label does.
    connect(clockTimer, &QTimer::timeout, clockLabel, tick);
    // A label of fixed size takes a new text without asking the status bars
    // for a new layout, which would repaint them all every second.
    clockLabel->setText(QStringLiteral("00:00:00"));
    // The fixed size is the larger of the sample text's size hint and the 70-pixel minimum.
    clockLabel->setFixedSize(clockLabel->sizeHint().expandedTo(clockLabel->minimumSize()));
    tick();
    clockTimer->start(1000);
    // Panels 3 and 4 hold the board-buffer and program-progress meters.
    bufferMeter = new QProgressBar(statusPanels[3]);
    bufferMeter->setObjectName("BufProgress");
    runDisplays_.programProgress = new QProgressBar(statusPanels[4]);
    runDisplays_.programProgress->setObjectName("ProgProgress");
    // Each meter fills its host panel through the panel's own layout, with range 0 to 100 and its
    // percentage shown.
    for (auto [meter, host] : {std::pair{bufferMeter, statusPanels[3]}, std::pair{runDisplays_.programProgress, statusPanels[4]}}) {
        auto* l = new QHBoxLayout(host);
        l->setContentsMargins(2, 2, 2, 2);
        meter->setRange(0, 100);
        meter->setValue(0);
        meter->setTextVisible(true);
        l->addWidget(meter);
    }
    for (size_t i = 0; i < originFeedPanels.size(); ++i) {
        // Panel 0 is 420 pixels wide and any other 240; panel 0 is the one bound to the
        // origin-window adapter.
        originFeedPanels[i] = panel(bars, ("SB2_" + std::to_string(i)).c_str(), i == 0 ? 420 : 240);
        originRow->addWidget(originFeedPanels[i]);
    }
    messageBar = new MessageBar(bars);
    messageBar->setMinimumWidth(200);
    // The message bar takes the origin row's spare width.
    originRow->addWidget(messageBar, 1);
    compileProgress = new QProgressBar(bars);
    compileProgress->setObjectName("PB1");
    compileProgress->setMaximumWidth(200);
    // The compile progress bar starts hidden.
    compileProgress->hide();
    originRow->addWidget(compileProgress);
    rows->addLayout(originRow);
    // The origin row is added first, so it shows above the status row.
    rows->addLayout(statusRow);
    statusBar()->addWidget(bars, 1);
    statusBar()->setSizeGripEnabled(true);
}

// Sets every visible text: command captions, hints (falling back to the caption when a hint is
// empty), menu titles, tab names by index and the axis popup's entries by position; the widgets it
// touches must already be built.
void MainWindow::retranslateUi() {
    for (const Command& command : commands()) {
        QAction* a = action(command.name);
        a->setText(text(command.caption));
        a->setToolTip(text(command.hint.empty() ? command.caption : command.hint));
    }
    for (const Placement& p : placements()) {
        // Placements with no menu are skipped; HelpMenu is always titled "?".
        if (QMenu* m = menu(p.place))
            m->setTitle(p.place == "HelpMenu" ? QStringLiteral("?") : text(p.title));
    }
    operatorPages->setTabText(0, tr("Work"));
    operatorPages->setTabText(1, tr("JOG"));
    operatorPages->setTabText(2, tr("MDI"));
    mainPages->setTabText(0, tr("Editor"));
    mainPages->setTabText(1, tr("SD Disk"));
    showOverrides();
    retranslatePanel();
    retranslateView();
    readoutDock_->setWindowTitle(QString());
    toolBar("ToolBar1")->setWindowTitle(tr("File"));
    // These three texts follow the order in which buildActions added the axis popup's entries.
    const QStringList axisItems = {tr("Zero"), tr("Zero All"), tr("Set position")};
    for (int i = 0; i < axisItems.size(); ++i)
        ownMenus_.axisMenu_->actions()[i]->setText(axisItems[i]);
    toolBar("MachineToolBar")->setWindowTitle(tr("Machine"));
}

} // namespace sparvel
