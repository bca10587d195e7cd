#pragma once
// The cell editors and cell look of the configuration grids: number cells
// with the number key filter and 4 decimals, slot cells of digits, the unit
// choice, free text, and names that cannot be edited.

#include <QStyledItemDelegate>

#include <functional>

namespace sparvel {

enum class CellKind { Text, Number, Slot, Unit, Name };

class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridCellDelegate(std::function<CellKind(int column)> kindOf, QObject* parent);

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
};

} // namespace sparvel
