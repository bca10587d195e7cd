// The window's layout to and from "Sparvel.ini": bounds and state, the view
// options, the read-out panel's place, the right panel and editor sizes and the
// order of the tool bars.

#include "ui/main_window/main_window.h"
#include "ui/main_window/window_adapters.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/kit/window_placement.h"

#include <QAction>
#include <QDockWidget>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

namespace sparvel {
namespace {

// The tool bars by their band number in the settings file.
constexpr const char* kBands[] = {"ToolBar1", "MachineToolBar"};

} // namespace

TMainWindowLayout MainWindow::currentLayout() const {
    TMainWindowLayout layout;
    layout.Maximized = isMaximized();
    layout.ShowContouringNodes = action("ShowContouringNodes")->isChecked();
    layout.FollowTool = action("FollowTool")->isChecked();
    const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    layout.Width = bounds.width();
    layout.Height = bounds.height();
    layout.Top = bounds.top();
    layout.Left = bounds.left();

    layout.DROPanel.Floating = readoutDock_->isFloating();
    layout.DROPanel.DockLeft = !readoutDock_->isFloating() &&
                               dockWidgetArea(readoutDock_) == Qt::LeftDockWidgetArea;
    const QPoint origin = readoutDock_->widget()->mapToGlobal(QPoint(0, 0));
    layout.DROPanel.Left = origin.x();
    layout.DROPanel.Top = origin.y();
    layout.DROPanel.Width = readoutDock_->widget()->width();
    layout.DROPanel.Height = readoutDock_->widget()->height();

    layout.RightPanelWidth = std::max(1, rightDock_->width());
    layout.EditorHeight = mainPages->height();

    // Bands in the order they stand: rows top to bottom, left to right.
    std::vector<std::pair<QPoint, int>> order;
    for (int id = 0; id < static_cast<int>(std::size(kBands)); ++id)
        order.emplace_back(toolBar(kBands[id])->pos(), id);
    // Bars not laid out yet all stand at the origin: they keep their own order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    for (size_t index = 0; index < order.size(); ++index) {
        const int id = order[index].second;
        QToolBar* bar = toolBar(kBands[id]);
        layout.bands.push_back(
            {id, index > 0 && toolBarBreak(bar), bar->width(), static_cast<int>(index)});
    }
    return layout;
}

void MainWindow::applyLayout(const TMainWindowLayout& layout) {
    // Putting the read-out panel back where it was is no operator's dock.
    const bool wasRestoring = life_.layoutRestoring_;
    life_.layoutRestoring_ = true;
    struct Restored {
        bool& flag;
        bool was;
        ~Restored() { flag = was; }
    } restored{life_.layoutRestoring_, wasRestoring};
    action("ShowContouringNodes")->setChecked(layout.ShowContouringNodes);
    action("FollowTool")->setChecked(layout.FollowTool);

    // A window saved on a bigger screen, or on one that is gone, comes back
    // whole on this one, its title bar and its status bar in sight.
    if (layout.Width > 0 && layout.Height > 0)
        placeSavedWindow(*this, QRect(layout.Left, layout.Top, layout.Width, layout.Height));

    auto bands = layout.bands;
    std::sort(bands.begin(), bands.end(),
              [](const TToolBarBand& a, const TToolBarBand& b) { return a.Index < b.Index; });
    bool first = true;
    for (const TToolBarBand& band : bands) {
        if (band.id < 0 || band.id >= static_cast<int>(std::size(kBands)))
            continue;
        QToolBar* bar = toolBar(kBands[band.id]);
        if (!first && band.Break)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
        first = false;
    }

    const TDROPanelLayout& dro = layout.DROPanel;
    if (dro.Floating) {
        readoutDock_->setFloating(true);
        placeSavedWindow(*readoutDock_, QRect(dro.Left, dro.Top, std::max(dro.Width, 120),
                                              std::max(dro.Height, 120)));
    } else if (!dro.DockLeft) {
        addDockWidget(Qt::RightDockWidgetArea, readoutDock_);
        splitDockWidget(readoutDock_, rightDock_, Qt::Vertical);
    }

    resizeDocks({rightDock_}, {std::max(layout.RightPanelWidth, 1)}, Qt::Horizontal);
    if (layout.EditorHeight > 0)
        mainPages->resize(mainPages->width(), layout.EditorHeight);
    if (layout.Maximized)
        showMaximized();
}

void MainWindow::readoutDocked() {
    if (life_.layoutRestoring_ || readoutDock_->isFloating() ||
        dockWidgetArea(readoutDock_) != Qt::LeftDockWidgetArea)
        return;
    // Docked above the left pages the panel has only their width: the
    // read-outs go back to their first size and the tool bar leaves the panel.
    runtime_->config().edit([](ConfigSnapshot& s) {
        s.DROFontSize = kDefaultDroSize;
        s.ToolBarLeftPanel = false;
    });
    adapters_->configLayout->SetDROSize(kDefaultDroSize);
    adapters_->configLayout->setToolBarOnPanel(false);
    try {
        runtime_->registry().WriteDROToolBar();
    } catch (const IniWriteError& e) {
        dialogs_->warning(tr("Settings"), QString::fromStdString(e.what()));
    }
}

void MainWindow::loadToolBars() {
    TMainWindowLayout layout = runtime_->registry().loadToolBars(currentLayout());
    // Bars never saved keep the order the window was built with.
    if (!runtime_->registry().ProgramINI().SectionExists("0"))
        layout.bands.clear();
    applyLayout(layout);
}

} // namespace sparvel
