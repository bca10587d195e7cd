/*
 * Implements the grid view and its line-edit cell delegate. The view keeps the current cell out of
 * the leading display-only columns and lets a window hook take keys first. The delegate builds an
 * editor for each cell as cellOf describes it. An entry reaches the model only through
 * acceptEntry, which checks a number against its range or a name through checkName and parks the
 * result in accepted_; setModelData writes that value and nothing else. The event filter ties Tab,
 * Return, Enter, Up, Down, Escape and focus loss to EndEdit, CancelEdit and the window's navigate
 * callback, and after detach none of the callbacks is called.
 */
#include "ui/dialogs/variable_grid.h"

#include "ui_base/kit/num_edit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace sparvel {

VariableGridView::VariableGridView(int firstFocusColumn, QWidget* parent)
    : QTableView(parent), firstFocusColumn_(firstFocusColumn) {
    setObjectName(QStringLiteral("VST5"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts only by double click or the edit key; startEditWithKey adds any-key starts
    // for a single call.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // Tab does not move between cells here; the editor's filter handles it through navigate.
    setTabKeyNavigation(false);
}

// AnyKeyPressed is added only around this one edit call and then restored, so typing in the grid
// never opens an editor by itself.
bool VariableGridView::startEditWithKey(const QModelIndex& index, QKeyEvent* key) {
    setCurrentIndex(index);
    // Any key may start an edit only when the window says so.
    const EditTriggers usual = editTriggers();
    setEditTriggers(usual | QAbstractItemView::AnyKeyPressed);
    const bool started = edit(index, QAbstractItemView::AnyKeyPressed, key);
    setEditTriggers(usual);
    return started;
}

void VariableGridView::focusCell(const QModelIndex& index, bool startEdit) {
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
    setFocus();
    if (startEdit)
        edit(index);
}

void VariableGridView::keyPressEvent(QKeyEvent* event) {
    // A hook that returns true consumes the key, and the table never sees it.
    if (keyHook && keyHook(event))
        return;
    QTableView::keyPressEvent(event);
}

void VariableGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The columns before the first focusable one only show the row.
    if (current.isValid() && current.column() < firstFocusColumn_) {
        const QModelIndex allowed = current.siblingAtColumn(firstFocusColumn_);
        // The move is deferred to the next event-loop turn rather than made inside this handler;
        // the persistent index drops it when the row is gone by then.
        QTimer::singleShot(0, this, [this, p = QPersistentModelIndex(allowed)] {
            if (p.isValid())
                setCurrentIndex(p);
        });
    }
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

VariableCellDelegate::VariableCellDelegate(VariableGridView* view)
    : QStyledItemDelegate(view), view_(view) {}

QWidget* VariableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    // Without cellOf, or for a None cell, no editor is made and the cell stays read-only.
    const Cell cell = cellOf ? cellOf(index) : Cell{};
    if (cell.kind == Cell::None)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("FEdit"));
    edit->setFrame(false);
    // Numbers are right-aligned; text entries are capped at 1024 characters.
    if (cell.kind == Cell::Number)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else
        edit->setMaxLength(1024);
    // The editor and its index are remembered for EndEdit and acceptEntry; accepted_ is cleared so
    // a value from an earlier edit is never written here.
    editor_ = edit;
    index_ = index;
    accepted_ = QVariant();
    return edit;
}

void VariableCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !cellOf)
        return;
    const Cell cell = cellOf(index);
    // A number is shown through formatVariableValue with the cell's decimals, not as the model
    // displays it.
    if (cell.kind == Cell::Number)
        edit->setText(QString::fromStdString(formatVariableValue(cell.value, cell.decimals)));
    else
        edit->setText(cell.text);
}

void VariableCellDelegate::setModelData(QWidget*, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    // Only an entry that passed its check reaches the cell.
    if (accepted_.isValid())
        model->setData(index, accepted_, Qt::EditRole);
    // Cleared after each write, so one accepted value is written at most once.
    accepted_ = QVariant();
}

void VariableCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Only the tracked editor is forgotten; destroying any other editor leaves editor_ as it is.
    if (editor == editor_)
        editor_.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
}

QLineEdit* VariableCellDelegate::editor() const {
    return qobject_cast<QLineEdit*>(editor_.data());
}

bool VariableCellDelegate::acceptEntry(bool interactive) {
    QLineEdit* edit = editor();
    // Nothing to check: no editor, no cellOf, or the edited row is gone.
    if (!edit || !cellOf || !index_.isValid())
        return false;
    const Cell cell = cellOf(index_);
    if (cell.kind == Cell::Number) {
        const TypedValue typed =
            checkNumEdit(edit->text().toStdString(), cell.range, cell.decimals);
        if (!typed.taken()) {
            // The text stays as typed, with a note naming the cell by the
            // variable's name and the column.
            static_assert(int{kViewerNameColumn} == int{kEditorNameColumn});
            if (interactive) {
                // The note joins the row's name-column text and the column header, with runs of
                // whitespace collapsed by simplified.
                const QString name = QStringLiteral("%1 %2").arg(
                    index_.model()->index(index_.row(), kViewerNameColumn).data().toString(),
                    index_.model()->headerData(index_.column(), Qt::Horizontal).toString());
                showTypedRefusal(edit, edit->mapToGlobal(QPoint(0, edit->height())),
                                 typedRefusalText(name.simplified(), edit->text(), typed,
                                                  numEditField(cell.range, cell.decimals)));
                edit->setFocus();
            }
            return false;
        }
        accepted_ = typed.value;
        return true;
    }
    QString name = edit->text();
    // A name is only taken through an interactive check, so a non-interactive call never accepts
    // text.
    if (!interactive) {
        accepted_ = QVariant();
        return false;
    }
    // checkName may trim `name` in place, so accepted_ holds the trimmed text.
    if (checkName && !checkName(index_, name)) {
        edit->setFocus();
        return false;
    }
    accepted_ = name;
    return true;
}

bool VariableCellDelegate::EndEdit() {
    QLineEdit* edit = editor();
    if (!edit)
        return true;
    // acceptEntry can show a note or move the focus, which sends FocusOut to the editor; the
    // nested EndEdit this causes returns false instead of checking again.
    if (ending_)
        return false;
    ending_ = true;
    const bool ok = acceptEntry(true);
    ending_ = false;
    if (!ok)
        return false;
    // Commit comes before close: commitData runs setModelData while the editor still exists.
    emit commitData(edit);
    // NoHint: the view does not move on by itself; any move comes from navigate.
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    return true;
}

void VariableCellDelegate::CancelEdit() {
    if (QLineEdit* edit = editor()) {
        // Cleared first, so the revert path writes nothing even if Qt commits.
        accepted_ = QVariant();
        emit closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    }
}

void VariableCellDelegate::detach() {
    // With cellOf null, acceptEntry refuses and setEditorData does nothing, so an editor still
    // open takes nothing.
    cellOf = nullptr;
    checkName = nullptr;
    navigate = nullptr;
    // The open editor's keys and focus loss no longer reach EndEdit.
    if (editor_)
        editor_->removeEventFilter(this);
}

bool VariableCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, so keypad Enter counts as plain; a key pressed with Ctrl or
        // Alt goes to the line edit.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!plain)
                return false;
            {
                // Key and index are copied before EndEdit closes the editor; navigate runs on the
                // next turn, once the editor is gone.
                const QPersistentModelIndex from = index_;
                const int pressed = key->key();
                if (EndEdit() && navigate)
                    QTimer::singleShot(0, view_,
                                       [this, pressed, from] { navigate(pressed, from); });
            }
            // Consumed even when refused: the editor stays open with the typed text.
            return true;
        case Qt::Key_Escape:
            CancelEdit();
            view_->setFocus();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the cell ends the edit; a refused entry keeps the editor and
        // its focus.
        if (!ending_ && editor_ && !EndEdit() && editor_)
            QTimer::singleShot(0, editor_.data(), [e = editor_] {
                if (e)
                    e->setFocus();
            });
        // While ending_ is set, the focus loss comes from EndEdit's own note and is swallowed
        // without ending anything.
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace sparvel
