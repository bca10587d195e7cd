#pragma once
// The rows of the two user-variable grids. The viewer lists the defined
// variables with their current values; the editor lists all 200 definitions.
// Each row carries the mark of an accepted edit until the next save or refill.

#include "config/settings/user_variable_edits.h"
#include "config/settings/user_variables.h"

#include <QAbstractTableModel>

#include <vector>

namespace sparvel {

// What both grids show alike: the focused row's marker in the first column,
// rows alternating in colour, the name column and changed rows in bold,
// numbers on the right.
class VariableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setFocusedRow(int row);

protected:
    VariableGridModel(int columns, int nameColumn, QObject* parent);
    virtual int rows() const = 0;
    virtual bool rowChanged(int row) const = 0;
    virtual bool isNumberColumn(int column) const = 0;
    virtual QString columnTitle(int column) const = 0;
    // Display and edit values of the data columns.
    virtual QVariant cellData(int row, int column, int role) const = 0;
    // Every cell of `row` (all rows for -1) shown again.
    void rowUpdated(int row);

private:
    int columns_;
    int nameColumn_;
    int focusedRow_ = -1;
};

class UserVariableViewerModel final : public VariableGridModel {
    Q_OBJECT
public:
    explicit UserVariableViewerModel(QObject* parent = nullptr);

    // Every row filled again from the variables: one row per defined one.
    void RefetchData(const TUserVariableArray& vars);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const TUserVariable& variable(int row) const { return rows_[static_cast<size_t>(row)].v; }
    int variableIndex(int row) const { return rows_[static_cast<size_t>(row)].index; }
    bool DataChanged() const;
    std::vector<UserVariableValueChange> changes() const;
    void clearMarks();

private:
    int rows() const override { return static_cast<int>(rows_.size()); }
    bool rowChanged(int row) const override { return rows_[static_cast<size_t>(row)].Changed; }
    bool isNumberColumn(int column) const override;
    QString columnTitle(int column) const override;
    QVariant cellData(int row, int column, int role) const override;

    struct Row {
        int index = 0;
        TUserVariable v;
        bool Changed = false;
    };
    std::vector<Row> rows_;
};

class UserVariableEditorModel final : public VariableGridModel {
    Q_OBJECT
public:
    explicit UserVariableEditorModel(QObject* parent = nullptr);

    // The 200 rows from the definitions.
    void RefetchData(const TUserVariableArray& vars);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    std::vector<TUserVariableRow>& rows() { return rows_; }
    const TUserVariable& variable(int row) const {
        return rows_[static_cast<size_t>(row)].variable;
    }
    std::vector<std::string> names() const;
    bool DataChanged() const;
    // Inverts the permanent flag of `row` and marks it.
    void togglePermanent(int row);
    // After a save: every row shown again with its marks cleared.
    void rowsSaved() { rowUpdated(-1); }

private:
    int rows() const override { return static_cast<int>(rows_.size()); }
    bool rowChanged(int row) const override { return rows_[static_cast<size_t>(row)].Changed; }
    bool isNumberColumn(int column) const override;
    QString columnTitle(int column) const override;
    QVariant cellData(int row, int column, int role) const override;

    std::vector<TUserVariableRow> rows_;
};

} // namespace sparvel
