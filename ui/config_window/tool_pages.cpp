/*
 * Hosts the offsets grid and the tool-library grid as Qt pages, filling their cells from
 * tool_grid_rules and reading the raw texts back for those rules to check. CoordSysPage remembers
 * the texts it last wrote, so a later read takes only the cells the operator altered.
 * ToolLibraryPage keeps each row's entry ID in the slot cell's user data. It refuses to let the
 * current cell or the focus leave while a slot text is held twice. It re-evaluates its three tool
 * actions from the host's machine state on every cell change and every 250 ms.
 */
#include "ui/config_window/tool_pages.h"

#include <algorithm>

#include "config/configuration_store.h"
#include "platform/numbers.h"
#include "platform/qt/catalogue_translator.h"
#include "ui/config_window/config_pages_host.h"
#include "ui/config_window/grid_cells.h"
#include "ui/config_window/page_layout.h"
#include "ui_base/kit/dialog_service.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace sparvel {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A cell that was never given an item reads as empty text, which the rules take as 0.
std::string text(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The item is created on first write and handed to the grid by setItem.
void setText(QTableWidget* grid, int row, int column, const QString& value) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(value);
}

} // namespace

// --- coordinate systems ---------------------------------------------------------

CoordSysPage::CoordSysPage(ConfigPagesHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle("CoordSysTitle"));
    // The horizontal header is not a table row, so table row r is grid row r + 1, and column 0
    // holds the system names.
    WCO = new QTableWidget(kOffsetRows - 1, kOffsetColumns);
    WCO->setObjectName(QStringLiteral("WCO"));
    WCO->verticalHeader()->hide();
    WCO->setTabKeyNavigation(true);
    WCO->setItemDelegate(new GridCellDelegate(
        [](int column) { return column == 0 ? CellKind::Name : CellKind::Number; }, WCO));
    QStringList header;
    for (const char* name : offsetColumnNames()) {
        header << QString::fromLatin1(name);
    }
    WCO->setHorizontalHeaderLabels(header);
    for (int r = 1; r < kOffsetRows; ++r) {
        auto* name = new QTableWidgetItem(QString::fromLatin1(offsetRowNames()[r]));
        // Only ItemIsEnabled is set, so the name cells can be neither selected nor edited.
        name->setFlags(Qt::ItemIsEnabled);
        WCO->setItem(r - 1, 0, name);
    }
    WCO->setColumnWidth(0, 110);
    WCO->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(WCO);
    // retranslate looks the title up by its object name, so it may run only once the title is in
    // this page's layout.
    retranslate();
}

void CoordSysPage::UpdateOffsetGrid(const WorkOffsets& offsets) {
    const OffsetCells cells = offsetCells(offsets);
    // The exact texts written are kept so GetOffsetFromGrid can tell an untouched cell from an
    // edited one.
    shown_ = cells;
    for (int r = 0; r < kOffsetRows - 1; ++r) {
        for (int c = 0; c < kAxisCount; ++c) {
            setText(WCO, r, c + 1, q(cells[r][c]));
        }
    }
    markActiveSystem();
}

std::optional<CellError> CoordSysPage::GetOffsetFromGrid(std::vector<ParameterValue>& changed) const {
    OffsetCells cells;
    for (int r = 0; r < kOffsetRows - 1; ++r) {
        for (int c = 0; c < kAxisCount; ++c) {
            cells[r][c] = text(WCO, r, c + 1);
        }
    }
    return offsetsFromCells(cells, shown_, changed);
}

void CoordSysPage::markActiveSystem() {
    // Table rows start below the header: grid row n is table row n - 1.
    const int active = activeOffsetRow(host_.GetOriginIndex()) - 1;
    for (int r = 0; r < kOffsetRows - 1; ++r) {
        // item(r, 0) exists for every row because the constructor gave each one its name item.
        // Origin index 1 gives grid row 2, table row 1, "G54      (1)".
        WCO->item(r, 0)->setBackground(r == active ? QBrush(Qt::red) : QBrush());
    }
}

void CoordSysPage::retranslate() {
    findChild<QLabel*>(QStringLiteral("CoordSysTitle"))->setText(qtr("Coordinate systems"));
}

// --- tool library -------------------------------------------------------------------

ToolLibraryPage::ToolLibraryPage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                                 QWidget* parent)
    : QWidget(parent), config_(config), host_(host), dialogs_(dialogs) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle("ToolLibTitle"));
    // Column 0 is a marker for the current row, followed by slot, length, diameter, comment and
    // unit; the slot cell also carries the entry ID.
    ToolLib = new QTableWidget(1, 6);
    ToolLib->setObjectName(QStringLiteral("ToolLib"));
    ToolLib->verticalHeader()->hide();
    ToolLib->setTabKeyNavigation(true);
    ToolLib->setSelectionMode(QAbstractItemView::SingleSelection);
    ToolLib->setItemDelegate(new GridCellDelegate(
        [](int column) {
            switch (column) {
            case 0:
                return CellKind::Name;
            case 1:
                return CellKind::Slot;
            case 2:
            case 3:
                return CellKind::Number;
            case 5:
                return CellKind::Unit;
            default:
                return CellKind::Text;
            }
        },
        ToolLib,
        [](int column) {
            // Number limits by column: the slot's for 1, the diameter's for 3, and the length's
            // for every other column.
            return column == 1 ? kSlotCell : column == 3 ? kDiameterCell : kLengthCell;
        }));
    // The figures show whole, down to a length of "-9999.999".
    const int figures = ToolLib->fontMetrics().horizontalAdvance(QStringLiteral("-9999.999")) + 16;
    // Marker, slot and unit keep fixed widths; retranslate may still widen any column to fit its
    // caption.
    const int widths[] = {14, 60, figures, figures, 175, 60};
    for (int c = 0; c < 6; ++c) {
        ToolLib->setColumnWidth(c, widths[c]);
    }
    layout->addWidget(ToolLib, 1);

    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("ToolAction"));
    auto* buttons = new QHBoxLayout(group);
    auto make = [&](QPushButton*& b, const char* name) {
        b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    make(addToolButton, "btAddTool");
    make(removeToolButton, "btRemTool");
    make(LoadTool, "LoadTool");
    make(ManualLoad, "ManualLoad");
    make(MeasureTool, "MeasureTool");
    buttons->addStretch();
    layout->addWidget(group);

    connect(addToolButton, &QPushButton::clicked, this, &ToolLibraryPage::addToolClick);
    connect(removeToolButton, &QPushButton::clicked, this, &ToolLibraryPage::removeToolClick);
    connect(LoadTool, &QPushButton::clicked, this, &ToolLibraryPage::LoadToolExecute);
    connect(MeasureTool, &QPushButton::clicked, this, &ToolLibraryPage::MeasureToolExecute);
    connect(ManualLoad, &QPushButton::clicked, this, &ToolLibraryPage::ManualLoadExecute);
    // ToolLibSelectCell: no other cell while a slot is held twice.
    connect(ToolLib, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int oldRow, int oldColumn) {
                // setCurrentCell below fires this signal again; the flag keeps that nested call
                // from warning a second time or moving back again.
                if (refusing_) {
                    return;
                }
                // oldRow is -1 the first time a cell becomes current, when there is no cell to
                // return to; staying on the same cell is not checked either.
                if (oldRow >= 0 && (row != oldRow || column != oldColumn) && !noDoubleSlot()) {
                    refusing_ = true;
                    ToolLib->setCurrentCell(oldRow, oldColumn);
                    refusing_ = false;
                }
                markCurrentRow();
                updateActions();
            });
    ToolLib->installEventFilter(this);
    idle_ = new QTimer(this);
    // Machine readiness and the active tool come from the host, so the buttons are refreshed every
    // 250 ms as well as on each cell change.
    idle_->setInterval(250);
    connect(idle_, &QTimer::timeout, this, &ToolLibraryPage::updateActions);
    idle_->start();
    retranslate();
    UpdateToolLibrary();
}

void ToolLibraryPage::UpdateToolLibrary() {
    setRows(toolGridRows(config_.snapshot()->ToolLibrary));
}

void ToolLibraryPage::setRows(const std::vector<ToolRow>& rows) {
    // Blocked so rebuilding the rows fires no currentCellChanged, which would run the duplicate
    // check and the action update on a half-filled grid.
    const QSignalBlocker block(ToolLib);
    ToolLib->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ToolRow& row = rows[r];
        setText(ToolLib, r, 0, QString());
        // The marker cell can be selected but not edited.
        ToolLib->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setText(ToolLib, r, 1, q(row.slot));
        // The entry ID rides in the slot item's user data so rows() can hand it back; a row
        // without a slot item gives ID 0 there.
        ToolLib->item(r, 1)->setData(Qt::UserRole, row.id);
        setText(ToolLib, r, 2, q(row.length));
        setText(ToolLib, r, 3, q(row.diameter));
        setText(ToolLib, r, 4, q(row.comment));
        setText(ToolLib, r, 5, q(row.unit));
    }
    markCurrentRow();
}

std::vector<ToolRow> ToolLibraryPage::rows() const {
    std::vector<ToolRow> rows;
    for (int r = 0; r < ToolLib->rowCount(); ++r) {
        const QTableWidgetItem* slot = ToolLib->item(r, 1);
        rows.push_back({text(ToolLib, r, 1), text(ToolLib, r, 2), text(ToolLib, r, 3),
                        text(ToolLib, r, 4), text(ToolLib, r, 5),
                        slot ? slot->data(Qt::UserRole).toInt() : 0});
    }
    return rows;
}

bool ToolLibraryPage::noDoubleSlot() {
    if (!CheckDoubleSlot(rows())) {
        return true;
    }
    dialogs_.warning(qtr("Tool library"), qtr("Duplicate slots are not allowed"));
    return false;
}

bool ToolLibraryPage::eventFilter(QObject* watched, QEvent* event) {
    // ToolLibExit: the operator leaves the grid (a click or Tab elsewhere, not
    // the grid's own cell editor or a message box) while a slot is held twice.
    if (watched == ToolLib && event->type() == QEvent::FocusOut) {
        // Only mouse, Tab and Backtab count as leaving; focus lost for any other reason, such as
        // the window losing activation, skips the check.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool left = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                          reason == Qt::BacktabFocusReason;
        QWidget* next = QApplication::focusWidget();
        if (left && !(next && ToolLib->isAncestorOf(next)) && !noDoubleSlot()) {
            // Focus is given back on the next turn of the event loop, after Qt has finished moving
            // it; with the grid as context, the call is dropped if the grid is deleted first.
            QTimer::singleShot(0, ToolLib, [grid = ToolLib] { grid->setFocus(); });
        }
    }
    // The event is never consumed, so the focus change itself still goes through.
    return QWidget::eventFilter(watched, event);
}

void ToolLibraryPage::toolLengthChanged(int32_t slot, double length) {
    // Queued on the page itself: Qt drops the call if the page is gone first.
    QMetaObject::invokeMethod(
        this, [this, slot, length] { setLength(slot, length); }, Qt::QueuedConnection);
}

void ToolLibraryPage::setLength(int32_t slot, double length) {
    const std::string wanted = std::to_string(slot);
    for (int r = 0; r < ToolLib->rowCount(); ++r) {
        // Rows are matched by text against the slot written as a plain integer, so a cell typed
        // "05" is not found. Every row holding that slot text gets the new length with 3 decimals.
        if (text(ToolLib, r, 1) == wanted) {
            setText(ToolLib, r, 2, q(formatFixed(length, 3)));
        }
    }
}

void ToolLibraryPage::addToolClick() {
    const int r = ToolLib->rowCount();
    ToolLib->setRowCount(r + 1);
    const ToolRow row = newToolRow();
    setText(ToolLib, r, 0, QString());
    ToolLib->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setText(ToolLib, r, 1, q(row.slot));
    // ID 0 marks a row not yet in the tool table; the comment cell gets no item, which reads back
    // as empty.
    ToolLib->item(r, 1)->setData(Qt::UserRole, 0);
    setText(ToolLib, r, 2, q(row.length));
    setText(ToolLib, r, 3, q(row.diameter));
    setText(ToolLib, r, 5, q(row.unit));
}

void ToolLibraryPage::removeToolClick() {
    const int r = ToolLib->currentRow();
    if (r < 0) {
        return;
    }
    // The whole row is highlighted while the question about it is open.
    ToolLib->selectRow(r);
    const bool yes = dialogs_.askYesNo(DialogService::Icon::Information, qtr("Remove tool"),
                                       qtr("Are you sure you want to remove the selected tool?"));
    if (yes) {
        ToolLib->removeRow(r);
        // The grid always keeps one row to type into.
        if (ToolLib->rowCount() == 0) {
            setRows({blankToolRow()});
        }
    }
    // The selection is cleared whatever the answer, and the marker follows the current row, which
    // removeRow may have moved.
    ToolLib->clearSelection();
    markCurrentRow();
}

int32_t ToolLibraryPage::currentRowTool() const {
    const int r = ToolLib->currentRow();
    if (r < 0) {
        return 0;
    }
    const std::optional<double> slot = cellNumber(text(ToolLib, r, 1));
    // No current row, a slot that is no number, or one outside 0 up to just below 2147483647 gives
    // 0.
    return slot && *slot >= 0 && *slot < 2147483647.0 ? static_cast<int32_t>(*slot) : 0;
}

void ToolLibraryPage::updateActions() {
    // The host fills the connection, idle, homed and enabled flags; mode, measurement switch,
    // active tool and row tool are then set here, replacing whatever the host gave for them.
    ToolActionState s = host_.machineReadiness();
    s.toolChangeMode = config_.snapshot()->toolChangeMode;
    s.disableToolMeasurement = config_.snapshot()->DisableToolMeasurement;
    s.activeTool = host_.activeTool();
    s.rowTool = currentRowTool();
    const ToolActionEnabling e = enabledToolActions(s);
    LoadTool->setEnabled(e.LoadTool);
    MeasureTool->setEnabled(e.MeasureTool);
    ManualLoad->setEnabled(e.ManualLoad);
}

void ToolLibraryPage::LoadToolExecute() {
    host_.showMdiPage();
    // With tool 7 in the current row this sends "T7M6" as an MDI line; the measuring panel is then
    // hidden.
    host_.runMdiLine(ChangeToolLine(currentRowTool()));
    host_.showToolMeasuring(false);
}

void ToolLibraryPage::MeasureToolExecute() {
    host_.showMdiPage();
    // Opens the MDI page with the measuring panel shown; no line is run.
    host_.showToolMeasuring(true);
}

void ToolLibraryPage::ManualLoadExecute() {
    // Only the host is told; the grid itself is left as it is.
    host_.manualToolLoaded(currentRowTool());
}

void ToolLibraryPage::markCurrentRow() {
    const int current = ToolLib->currentRow();
    for (int r = 0; r < ToolLib->rowCount(); ++r) {
        // A row may lack its marker item, as the constructor's first row does until
        // UpdateToolLibrary fills it.
        if (QTableWidgetItem* marker = ToolLib->item(r, 0)) {
            marker->setBackground(r == current ? QBrush(Qt::red) : QBrush());
        }
    }
}

void ToolLibraryPage::retranslate() {
    findChild<QLabel*>(QStringLiteral("ToolLibTitle"))->setText(qtr("Tool library"));
    ToolLib->setHorizontalHeaderLabels(
        {QString(), qtr("TOOL"), qtr("LENGHT"), qtr("DIAM."), qtr("COMMENT"), qtr("UNITS")});
    // A caption longer in another language widens its column rather than being cut.
    for (int c = 0; c < ToolLib->columnCount(); ++c)
        ToolLib->setColumnWidth(
            c, std::max(ToolLib->columnWidth(c), ToolLib->horizontalHeader()->sectionSizeHint(c)));
    findChild<QGroupBox*>(QStringLiteral("ToolAction"))->setTitle(qtr("Tool Action"));
    addToolButton->setText(qtr("New"));
    removeToolButton->setText(qtr("Remove"));
    LoadTool->setText(qtr("Load"));
    ManualLoad->setText(qtr("Manually loaded"));
    MeasureTool->setText(qtr("Measure"));
    LoadTool->setToolTip(qtr("Load Tool"));
    MeasureTool->setToolTip(qtr("Measure Tool"));
}

} // namespace sparvel
