#pragma once
// The pages "Coordinate systems" (the offsets grid WCO) and "Tool library"
// (the tool grid ToolLib and its actions). The rules live in tool_grid_rules.h;
// these widgets hold the cells and forward the operator's acts.

#include "ui/config_window/tool_grid_rules.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;
class QTimer;

namespace sparvel {

class ConfigPagesHost;
class DialogService;
class ConfigurationStore;

class CoordSysPage final : public QWidget {
    Q_OBJECT
public:
    CoordSysPage(ConfigPagesHost& host, QWidget* parent = nullptr);

    // UpdateOffsetGrid.
    void UpdateOffsetGrid(const WorkOffsets& offsets);
    // GetOffsetFromGrid: the offsets the operator changed since the grid was
    // filled; the cell that is not a number when there is one (nothing is
    // taken then).
    std::optional<CellError> GetOffsetFromGrid(std::vector<ParameterValue>& changed) const;
    // The active system's name drawn on red.
    void markActiveSystem();
    void retranslate();

    QTableWidget* WCO = nullptr;

private:
    ConfigPagesHost& host_;
    OffsetCells shown_{};
};

class ToolLibraryPage final : public QWidget {
    Q_OBJECT
public:
    ToolLibraryPage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                    QWidget* parent = nullptr);

    // UpdateToolLibrary from the store's table.
    void UpdateToolLibrary();
    std::vector<ToolRow> rows() const;
    void setRows(const std::vector<ToolRow>& rows);
    // CheckDoubleSlot, with its message when a slot is held twice.
    bool noDoubleSlot();
    // A tool length written by a measurement, from any thread: it reaches the
    // grid on the GUI thread and changes only that cell, so the operator's
    // other unsaved edits stay.
    void toolLengthChanged(int32_t slot, double length);
    // enabledToolActions.
    void updateActions();
    void retranslate();

    void addToolClick();
    void removeToolClick();
    void LoadToolExecute();
    void MeasureToolExecute();
    void ManualLoadExecute();

    QTableWidget* ToolLib = nullptr;
    QPushButton* addToolButton = nullptr;
    QPushButton* removeToolButton = nullptr;
    QPushButton* LoadTool = nullptr;
    QPushButton* ManualLoad = nullptr;
    QPushButton* MeasureTool = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t currentRowTool() const;
    void markCurrentRow();
    void setLength(int32_t slot, double length);

    ConfigurationStore& config_;
    ConfigPagesHost& host_;
    DialogService& dialogs_;
    QTimer* idle_ = nullptr;
    bool refusing_ = false;
};

} // namespace sparvel
