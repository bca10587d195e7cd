#pragma once
// The cell editors and cell look of the configuration grids: number cells
// with the number key filter, each taking what its field takes (4 decimals
// unless told otherwise), slot cells taking a whole tool number by the same
// rule, the unit choice, free text, and names that cannot be edited.

#include "config/setting_fields.h"

#include <QStyledItemDelegate>

#include <functional>

namespace sparvel {

enum class CellKind { Text, Number, Slot, Unit, Name };

class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `fieldOf` gives the decimals and range of a number or slot cell's
    // column; without it every such cell is a plain number cell.
    GridCellDelegate(std::function<CellKind(int column)> kindOf, QObject* parent,
                     std::function<NumberField(int column)> fieldOf = {});

    // What a number or slot cell of `column` takes from the operator.
    NumberField numberField(int column) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<CellKind(int)> kindOf_;
    std::function<NumberField(int)> fieldOf_;
};

} // namespace sparvel
