// The 3D view and the work tree in the main window, and the editor's small
// windows: find and replace, the feed finder, the position dialog and the log.

#include "ui/main_window/main_window.h"

#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/feed_finder_window.h"
#include "ui_base/kit/window_placement.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/position_dialog.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "wizards/scanner/scanner_window.h"
#include "ui/editor/find_replace.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/window_adapters.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/tool_tree.h"
#include "ui_base/scene/sim_panel.h"
#include "ui_base/scene/work_extents.h"

#include "platform/qt/catalogue_translator.h"

#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QSplitter>
#include <QLabel>
#include <QMenu>

namespace sparvel {

// Dereferences programEditor, workTreeHolder_, WorkPage, operatorPages, messageBar, dialogs_ and
// the named actions, so all of them must exist before this runs. The view adapter is created
// before MainView3D because the view is given it by reference.
void MainWindow::buildView() {
    // The compiling state is passed as a lambda, so the adapter asks for it at each call instead
    // of keeping a value from build time.
    adapters_->view = std::make_unique<ViewAdapter>(st_, runtime_->config(), runtime_->session().model(),
                                                 [this] { return compiling(); });
    mainView = new scene::MainView3D(*adapters_->view, this);
    mainView->setObjectName("GLScene");
    mainView->setMinimumSize(320, 240);
    setCentralWidget(mainView);

    toolTree = new scene::ToolTree(this);
    toolTree->setToolpathModel(&runtime_->session().model());
    workTreeHolder_->addWidget(toolTree);
    connect(toolTree, &scene::ToolTree::toolVisibilityChanged, mainView,
            [this] { mainView->refreshToolVisibility(); });
    connect(toolTree, &scene::ToolTree::toolLineSelected, this, [this](int line) {
        programEditor->setCursorPosition(line, 0);
        // A line chosen in the tool tree is scrolled to the top of the editor.
        programEditor->setFirstVisibleLine(line);
    });
    connect(mainView, &scene::MainView3D::linePicked, this, [this](int line) {
        programEditor->setCursorPosition(line, 0);
        // A line picked in the 3D view is only scrolled into sight, so the editor does not jump
        // when the line is already visible.
        programEditor->ensureLineVisible(line);
    });

    connect(action("FollowTool"), &QAction::toggled, mainView,
            &scene::MainView3D::setFollowToolChecked);
    // The item was ticked before the view was there to hear it.
    mainView->setFollowToolChecked(action("FollowTool")->isChecked());
    connect(action("ShowWorkExtents"), &QAction::toggled, mainView,
            &scene::MainView3D::setShowWorkExtents);
    connect(action("ShowContouringNodes"), &QAction::toggled, this, [this](bool on) {
        mainView->setShowContourNodes(on);
        // Contour nodes are both drawn by the view and flagged in the toolpath model, so both must
        // be told.
        runtime_->session().model().SetContourVisible(on);
    });
    // The views: a drop-down of the "View" button.
    ownMenus_.viewsMenu_ = new QMenu(this);
    ownMenus_.viewsMenu_->setObjectName("ViewsMenu");
    // The four actions start with empty text and receive their names in retranslateView. Action v
    // selects StandardView v and is labelled with names[v], so the two orders must match.
    for (int v = 0; v < 4; ++v)
        connect(ownMenus_.viewsMenu_->addAction(QString()), &QAction::triggered, this,
                [this, v] { mainView->SetView(static_cast<scene::StandardView>(v)); });
    action("ViewButton")->menu()->addSeparator();
    // The View button's menu receives the same QAction objects after a separator. Text set in
    // retranslateView therefore shows in both menus.
    action("ViewButton")->menu()->addActions(ownMenus_.viewsMenu_->actions());

    // The editor's small windows.
    windows_.findReplace_ = std::make_unique<FindReplace>(*programEditor, *dialogs_, this);
    // Find and replace asks this at each use and refuses edits while the simulation is on.
    windows_.findReplace_->editAllowed = [this] { return !st_.SimON; };
    connect(action("MyFind"), &QAction::triggered, this, [this] { windows_.findReplace_->MyFindExecute(); });
    connect(action("MyReplace"), &QAction::triggered, this,
            [this] { windows_.findReplace_->MyReplaceExecute(); });
    windows_.feedFinderWindow = new FeedFinderWindow(
        *programEditor,
        [this]() -> const TGCodeLines* {
            // Until a compile has succeeded, the feed finder gets a null model instead of a stale
            // one.
            return st_.CompiledOK ? &runtime_->session().model() : nullptr;
        },
        this);
    connect(action("ToolButton14"), &QAction::triggered, this, [this] {
        // The window is centred only when it is hidden, so a window the operator has moved keeps
        // its place while it stays open.
        if (!windows_.feedFinderWindow->isVisible())
            centreOnWindow(*windows_.feedFinderWindow, *this);
        windows_.feedFinderWindow->show();
        windows_.feedFinderWindow->raise();
    });
    windows_.positionDialog = new PositionDialog(this);

    // The simulation: its panel under the run panel, shown while it runs.
    adapters_->simPanel = std::make_unique<SimPanelAdapter>(
        *runtime_, st_,
        SimPanelAdapter::Widgets{programEditor, mainView, operatorPages, messageBar, action("Simulate")},
        SimPanelAdapter::Acts{[this] { return compiling(); }, [this] { showPosition(); },
                              [this] { updateActions(); }});
    windows_.SimPanel_ = new SimPanel(*adapters_->simPanel, WorkPage);
    // Binding happens after construction because the adapter and the panel each need the other.
    adapters_->simPanel->bind(*windows_.SimPanel_);
    windows_.SimPanel_->setObjectName("SimPanel");
    windows_.SimPanel_->hide();
    // WorkPage's layout must be a QVBoxLayout, otherwise the cast yields null. Index 0 puts the
    // panel above everything else on the page.
    qobject_cast<QVBoxLayout*>(WorkPage->layout())->insertWidget(0, windows_.SimPanel_);
    // The panel is the context object, so these connections drop when the panel is destroyed.
    connect(action("Simulate"), &QAction::triggered, windows_.SimPanel_, [this] {
        windows_.SimPanel_->SimulateExecute();
    });
    connect(action("SimFW"), &QAction::triggered, windows_.SimPanel_, [this] { windows_.SimPanel_->SimFWExecute(); });
    connect(action("SimBW"), &QAction::triggered, windows_.SimPanel_, [this] { windows_.SimPanel_->SimBWExecute(); });
    connect(action("SimToHere"), &QAction::triggered, windows_.SimPanel_,
            [this] { windows_.SimPanel_->SimToHereExecute(); });
    windows_.logWindow = new LogWindow(*dialogs_, this);
}

void MainWindow::retranslateView() {
    // QT_TR_NOOP only marks the names for extraction, and tr() translates them at call time.
    // Calling this again after a language change relabels the menu. buildView must have run first,
    // since the loop indexes the four actions it created.
    const char* names[] = {QT_TR_NOOP("Top"), QT_TR_NOOP("Left"), QT_TR_NOOP("Front"),
                           QT_TR_NOOP("Isometric")};
    for (int v = 0; v < 4; ++v)
        ownMenus_.viewsMenu_->actions()[v]->setText(tr(names[v]));
    codes_.estimatedTimeCaption->setText(tr("Estimated time:"));
    codes_.pathLengthCaption->setText(tr("Path distance:"));
    toolTree->retranslate();
}

void MainWindow::afterCompile() {
    // Stores what SetContainer reports, together with the tool offset in force at this compile.
    run_.FileOutOfLimits = mainView->SetContainer();
    run_.checkedToolOffsetMm = runtime_->state().ToolOffsetValue;
    toolTree->setCompiledOK(st_.CompiledOK);
    const TGCodeLines& model = runtime_->session().model();
    // The labels and EstimatedTime change only when ShowDistanceTime returns a value. Otherwise
    // the texts from the previous compile stay.
    if (const auto dt = scene::ShowDistanceTime(model.TotalTime(), model.FixedTime(),
                                                model.TotalDistance())) {
        EstimatedTime = dt->EstimatedTime;
        codes_.estimatedTimeLabel->setText(QString::fromStdString(dt->estimatedTimeText));
        codes_.pathLengthLabel->setText(QString::fromStdString(dt->pathLengthText));
    }
}

void MainWindow::showLogWindow() {
    // The log is reloaded at every opening, and exec() then blocks until the window is closed. The
    // window therefore shows the log as it was when opened.
    windows_.logWindow->load(runtime_->log());
    windows_.logWindow->exec();
}

} // namespace sparvel
