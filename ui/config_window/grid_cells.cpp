#include "ui/config_window/grid_cells.h"

#include "ui/config_window/tool_grid_rules.h"

#include "ui_base/kit/num_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace sparvel {

namespace {

const char* const kKindProperty = "cellKind";

// The character a key press would type, as the key filter counts it.
char32_t typedKey(const QKeyEvent& e) {
    if (e.matches(QKeySequence::Copy)) {
        return kKeyCtrlC;
    }
    if (e.matches(QKeySequence::Paste)) {
        return kKeyCtrlV;
    }
    const QString text = e.text();
    return text.isEmpty() ? 0 : text.toUcs4().value(0);
}

// The cell as a refusal names it: its row's name (or number) and its column's.
QString cellName(const QModelIndex& index) {
    QString row = index.siblingAtColumn(0).data().toString().simplified();
    if (row.isEmpty()) {
        row = GridCellDelegate::tr("Row %1").arg(index.row() + 1);
    }
    const QString column =
        index.model()->headerData(index.column(), Qt::Horizontal).toString().simplified();
    return QStringLiteral("%1 %2").arg(row, column);
}

} // namespace

GridCellDelegate::GridCellDelegate(std::function<CellKind(int column)> kindOf, QObject* parent,
                                   std::function<NumberField(int column)> fieldOf)
    : QStyledItemDelegate(parent), kindOf_(std::move(kindOf)), fieldOf_(std::move(fieldOf)) {}

NumberField GridCellDelegate::numberField(int column) const {
    return fieldOf_ ? fieldOf_(column) : kNumberCell;
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const CellKind kind = kindOf_(index.column());
    if (kind == CellKind::Name) {
        return nullptr;
    }
    if (kind == CellKind::Unit) {
        auto* unit = new QComboBox(parent);
        unit->setObjectName(QStringLiteral("CBUnit"));
        unit->addItems({QStringLiteral("mm"), QStringLiteral("IN")});
        // A choice goes into the cell at once, as the grid's own list did.
        connect(unit, &QComboBox::activated, this, [this, unit] {
            emit const_cast<GridCellDelegate*>(this)->commitData(unit);
            emit const_cast<GridCellDelegate*>(this)->closeEditor(unit);
        });
        return unit;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setProperty(kKindProperty, static_cast<int>(kind));
    editor->installEventFilter(const_cast<GridCellDelegate*>(this));
    if (kind == CellKind::Number || kind == CellKind::Slot) {
        openEditor_ = qobject_cast<QLineEdit*>(editor);
        openCell_ = index;
    }
    return editor;
}

std::optional<QString> GridCellDelegate::openCellRefusal() const {
    // A closed editor waits hidden for its deletion.
    if (openEditor_.isNull() || openEditor_->isHidden() || !openCell_.isValid()) {
        return std::nullopt;
    }
    const NumberField field = numberField(openCell_.column());
    const QString text = openEditor_->text();
    const TypedValue typed = takeTyped(text.toStdString(), field);
    if (typed.taken()) {
        return std::nullopt;
    }
    return typedRefusalText(cellName(openCell_), text, typed, field);
}

void GridCellDelegate::showOpenCell() {
    if (openEditor_.isNull()) {
        return;
    }
    bringPagesToFront(openEditor_);
    openEditor_->setFocus(Qt::OtherFocusReason);
    openEditor_->selectAll();
}

void GridCellDelegate::dropOpenEditor() {
    if (!openEditor_.isNull() && !openEditor_->isHidden()) {
        emit closeEditor(openEditor_, QAbstractItemDelegate::RevertModelCache);
    }
}

void GridCellDelegate::showRefusalAt(const QModelIndex& index, QWidget* editor,
                                     const QString& message) const {
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    QWidget* at = view != nullptr ? view->viewport() : editor->parentWidget();
    showTypedRefusal(at,
                     at->mapToGlobal(view != nullptr ? view->visualRect(index).bottomLeft()
                                                     : QPoint()),
                     message);
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    switch (kindOf_(index.column())) {
    case CellKind::Unit:
        static_cast<QComboBox*>(editor)->setCurrentIndex(text == QStringLiteral("IN") ? 1 : 0);
        return;
    case CellKind::Number:
    case CellKind::Slot:
        static_cast<QLineEdit*>(editor)->setText(QString::fromStdString(
            numberEditText(text.toStdString(), numberField(index.column()).decimals)));
        return;
    default:
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* unit = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, unit->currentText());
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const CellKind kind = kindOf_(index.column());
    if (edit && (kind == CellKind::Number || kind == CellKind::Slot)) {
        // A typed text the cell cannot take leaves the cell's number as it
        // was, and says so at the cell.
        const NumberField field = numberField(index.column());
        const TypedValue typed = takeTyped(edit->text().toStdString(), field);
        if (!typed.taken()) {
            showRefusalAt(index, editor, typedRefusalText(cellName(index), edit->text(), typed, field));
            return;
        }
        // A slot as the whole number it is, so that two rows of one tool
        // ("2" and "2.0") hold the same text; a number as typed, a pasted
        // comma as the point it stands for.
        model->setData(index, kind == CellKind::Slot
                                  ? QString::number(static_cast<qint64>(typed.value))
                                  : edit->text().trimmed().replace(QLatin1Char(','),
                                                                   QLatin1Char('.')));
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    switch (kindOf_(index.column())) {
    case CellKind::Number:
        option->text = QString::fromStdString(
            numberEditText(option->text.toStdString(), numberField(index.column()).decimals));
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case CellKind::Slot:
        if (option->text.isEmpty()) {
            option->text = QStringLiteral("0");
        }
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case CellKind::Unit:
        option->displayAlignment = Qt::AlignCenter;
        break;
    default:
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool GridCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit != nullptr && edit == openEditor_ && event->type() == QEvent::FocusOut) {
        // Left with a text it refuses, the cell keeps its editor open on it
        // rather than taking the old number back unseen: a Save clicked now
        // finds it and refuses. Another window coming up is no leaving.
        if (const std::optional<QString> refusal = openCellRefusal()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                showRefusalAt(openCell_, edit, *refusal);
            }
            return true;
        }
    }
    if (edit && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const char32_t typed = typedKey(key);
        const auto kind = static_cast<CellKind>(edit->property(kKindProperty).toInt());
        bool passes = true;
        // A slot is typed as any number is, so that what cannot be a tool's
        // number is refused whole rather than read as the digits it holds.
        if ((kind == CellKind::Number || kind == CellKind::Slot) &&
            (typed >= 32 || typed == kKeyCtrlV)) {
            const QString clip = typed == kKeyCtrlV ? QApplication::clipboard()->text() : QString();
            // A typed character replaces the selection, as in any editor: the
            // filter judges the caret as it stands without it (a cell opens
            // with its whole text selected and the caret at the end).
            const int caret =
                edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            const char32_t put = FilterForFloat(typed, caret, clip.toStdString());
            if (put != 0 && put != typed) {
                // A comma goes in as the point it stands for.
                edit->insert(QString::fromUcs4(&put, 1));
                return true;
            }
            passes = put != 0;
        }
        if (!passes) {
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace sparvel
