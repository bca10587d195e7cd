#pragma once
// The rows of the two user-variable grids. The viewer lists the defined
// variables with their current values; the editor lists all 200 definitions.
// Each row carries the mark of an accepted edit until the next save or refill.

#include "config/settings/user_variable_edits.h"
#include "config/settings/user_variables.h"

#include <QAbstractTableModel>

#include <vector>

namespace sparvel {

// Colours and fonts shared by both grids.
QVariant variableRowBackground(int row);

class UserVariableViewerModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Every row filled again from the variables: one row per defined one.
    void RefetchData(const TUserVariableArray& vars);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const TUserVariable& variable(int row) const { return rows_[static_cast<size_t>(row)].v; }
    int variableIndex(int row) const { return rows_[static_cast<size_t>(row)].index; }
    bool DataChanged() const;
    std::vector<UserVariableValueChange> changes() const;
    void clearMarks();
    void setFocusedRow(int row);

private:
    struct Row {
        int index = 0;
        TUserVariable v;
        bool Changed = false;
    };
    std::vector<Row> rows_;
    int focusedRow_ = -1;
};

class UserVariableEditorModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The 200 rows from the definitions.
    void RefetchData(const TUserVariableArray& vars);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    std::vector<TUserVariableRow>& rows() { return rows_; }
    const TUserVariable& variable(int row) const { return rows_[static_cast<size_t>(row)].variable; }
    std::vector<std::string> names() const;
    bool DataChanged() const;
    // Inverts the permanent flag of `row` and marks it.
    void togglePermanent(int row);
    // After a save: every row shown again with its marks cleared.
    void rowsSaved();
    void setFocusedRow(int row);

private:
    std::vector<TUserVariableRow> rows_;
    int focusedRow_ = -1;
};

} // namespace sparvel
