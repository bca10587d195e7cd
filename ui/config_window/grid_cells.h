#pragma once
// The cell editors and cell look of the configuration grids: number cells
// with the number key filter, each taking what its field takes (4 decimals
// unless told otherwise) and showing as many, slot cells taking a whole tool
// number by the same rule, the unit choice, free text, and names that cannot
// be edited. A number cell left with a text it refuses keeps its editor open
// on that text, so that the window can refuse to act on the grid.

#include "config/setting_fields.h"
#include "ui/config_window/open_cell_editor.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QLineEdit;

namespace sparvel {

enum class CellKind { Text, Number, Slot, Unit, Name };

class GridCellDelegate final : public QStyledItemDelegate, public OpenCellEditor {
    Q_OBJECT
public:
    // `fieldOf` gives the decimals and range of a number or slot cell's
    // column; without it every such cell is a plain number cell.
    GridCellDelegate(std::function<CellKind(int column)> kindOf, QObject* parent,
                     std::function<NumberField(int column)> fieldOf = {});

    // What a number or slot cell of `column` takes from the operator.
    NumberField numberField(int column) const;

    // A number or slot cell left by the operator (a click elsewhere, another
    // window coming up) on a text it refuses keeps that editor open.
    std::optional<QString> openCellRefusal() const override;
    void showOpenCell() override;
    void dropOpenEditor() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Beeps and shows `message` at the cell `index` edited in `editor`.
    void showRefusalAt(const QModelIndex& index, QWidget* editor, const QString& message) const;

    std::function<CellKind(int)> kindOf_;
    std::function<NumberField(int)> fieldOf_;
    // The number or slot cell being edited, and its editor.
    mutable QPointer<QLineEdit> openEditor_;
    mutable QPersistentModelIndex openCell_;
};

} // namespace sparvel
