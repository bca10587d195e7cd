#pragma once
// The grid both user-variable windows show their variables in, and its cell
// editor: a line edit that checks what was typed before the cell takes it, stays
// open on a refused entry, and moves on by Tab, Enter, Up and Down as the
// window decides.

#include "ui/dialogs/user_variable_cells.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace sparvel {

class VariableGridView : public QTableView {
    Q_OBJECT
public:
    explicit VariableGridView(int firstFocusColumn, QWidget* parent = nullptr);

    // Keys the window handles itself before the grid does; true: consumed.
    std::function<bool(QKeyEvent*)> keyHook;
    // Starts editing `index` with `key` as the first key typed into the editor.
    bool startEditWithKey(const QModelIndex& index, QKeyEvent* key);
    // Moves the focus to `index` and starts editing it when `edit`.
    void focusCell(const QModelIndex& index, bool edit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int firstFocusColumn_;
};

class VariableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Cell {
        enum Kind { None, Text, Number } kind = None;
        NumEditRange range;
        int decimals = 0;
        double value = 0;
        QString text;
    };
    // What the cell at an index is.
    std::function<Cell(const QModelIndex&)> cellOf;
    // A typed name for the row: trims it in place; false refuses it (the
    // window shows any message).
    std::function<bool(const QModelIndex&, QString&)> checkName;
    // After an accepted entry ended by `key`: where the focus goes next.
    std::function<void(int key, const QModelIndex&)> navigate;

    explicit VariableCellDelegate(VariableGridView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    bool editing() const { return !editor_.isNull(); }
    // Ends the edit in progress: false when the entry was refused and the
    // editor stays open. True when nothing is being edited.
    bool EndEdit();
    // Drops the edit in progress without taking its text.
    void CancelEdit();
    // The window is going away: its callbacks are no longer called, and an
    // editor still open takes nothing.
    void detach();
    QLineEdit* editor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks the entry; on success the value waits in accepted_ for setModelData.
    bool acceptEntry(bool interactive);

    VariableGridView* view_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex index_;
    mutable QVariant accepted_;
    bool ending_ = false;
};

} // namespace sparvel
