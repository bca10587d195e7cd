/*
 * Builds the two user-variable dialogs on a shared base that holds the grid view, its cell
 * delegate and a right-aligned row of buttons. The viewer edits the current values of named
 * variables. Ok ends any edit, saves the marked values and accepts; saving permanent values
 * reinitialises the interpreter through the host, and every close asks the host to compile if
 * enabled. The editor edits all definitions: Save and closing end the edit, check the values and
 * write them, then emit definitionsSaved. Each close goes through done, where confirmClose may
 * keep the window open.
 */
#include "ui/dialogs/user_variable_windows.h"

#include "config/settings/user_variable_edits.h"
#include "platform/text_file.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/user_variable_models.h"
#include "ui/dialogs/variable_grid.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace sparvel {
namespace {

constexpr int kMarkerColumnWidth = 16;

void reportWriteFailure(DialogService& dialogs, const FileWriteError& e) {
    dialogs.warning(QString(), QString::fromStdString(e.what()));
}

} // namespace

// --- both windows ----------------------------------------------------------------------------

VariableGridWindow::VariableGridWindow(int firstFocusColumn, DialogService& dialogs,
                                       QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    // The grid is created before the delegate, which is parented to the grid and is destroyed with
    // it.
    grid_ = new VariableGridView(firstFocusColumn, this);
    delegate_ = new VariableCellDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    buttons_ = new QHBoxLayout;
    // The stretch comes first, so buttons added later by addButton line up on the right.
    buttons_->addStretch(1);
    layout->addLayout(buttons_);
}

void VariableGridWindow::attachModel(QAbstractItemModel* model, int nameColumn) {
    grid_->setModel(model);
    // Called after setModel, since the header's sections exist only once a model is set. Column 0
    // holds only the focus marker and stays fixed at 16 pixels, while the name column takes the
    // spare width.
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    grid_->setColumnWidth(0, kMarkerColumnWidth);
}

void VariableGridWindow::detachGrid() {
    // Called from each derived destructor, while the derived model and the lambdas' targets still
    // exist. The grid's and its selection model's signals stop reaching this window before the
    // base and its children are torn down.
    delegate_->detach();
    grid_->selectionModel()->disconnect(this);
    grid_->disconnect(this);
}

QPushButton* VariableGridWindow::addButton(const char* objectName) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    // Not auto-default, so no button becomes the dialog's default by gaining focus.
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    return button;
}

QMessageBox::StandardButton VariableGridWindow::askSave() {
    return dialogs_.question(DialogService::Icon::Information, tr("Data changed"),
                             tr("Do you want to Save?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

void VariableGridWindow::changeEvent(QEvent* event) {
    // The window title and button texts follow a language switch while the dialog is open.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- viewer ----------------------------------------------------------------------------------

UserVariablesWindow::UserVariablesWindow(TUserVariables& vars, std::string fileName, DialogService& dialogs,
                     UserVariablesHost& host, QWidget* parent)
    : VariableGridWindow(kViewerValueColumn, dialogs, parent), vars_(vars),
      fileName_(std::move(fileName)), host_(host) {
    setObjectName(QStringLiteral("FUserVar"));
    model_ = new UserVariableViewerModel(this);
    attachModel(model_, kViewerNameColumn);
    grid_->setColumnWidth(kViewerNumberColumn, 70);
    grid_->setColumnWidth(kViewerValueColumn, 130);
    // Only the value column is a numeric cell, bounded by the variable's own min and max; both 0
    // means unlimited under NumEditRange.
    delegate_->cellOf = [this](const QModelIndex& index) {
        VariableCellDelegate::Cell cell;
        if (index.column() != kViewerValueColumn)
            return cell;
        const TUserVariable& v = model_->variable(index.row());
        cell.kind = VariableCellDelegate::Cell::Number;
        cell.range = {v.minv, v.maxv};
        cell.decimals = v.decimals;
        cell.value = v.current;
        return cell;
    };
    delegate_->navigate = [this](int key, const QModelIndex& from) { navigate(key, from); };
    // Moving the current row moves the focus marker in column 0.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_->setFocusedRow(current.row()); });

    endButton = addButton("Button1");
    cancelButton_ = addButton("Button2");
    connect(endButton, &QPushButton::clicked, this, [this] { endClick(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 460);
    retranslateUi();
    // The file is read once here; showEvent refills the model from vars_ on every show.
    ReadUserVar();
}

UserVariablesWindow::~UserVariablesWindow() {
    detachGrid();
}

void UserVariablesWindow::retranslateUi() {
    setWindowTitle(tr("User Parameters"));
    endButton->setText(tr("Ok"));
    cancelButton_->setText(tr("Cancel"));
}

void UserVariablesWindow::ReadUserVar() {
    vars_.ReadUserVar(fileName_);
    RefetchData();
}

void UserVariablesWindow::RefetchData() {
    model_->RefetchData(vars_.snapshot());
    // The viewer is empty when no variable is named, so the first value cell is selected only if a
    // row exists.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, kViewerValueColumn));
}

bool UserVariablesWindow::DataChanged() const {
    return model_->DataChanged();
}

bool UserVariablesWindow::SaveData() {
    const auto changes = model_->changes();
    // When nothing is marked, nothing is written and false is returned.
    if (changes.empty())
        return false;
    bool permanent = false;
    try {
        // The result tells whether a permanent variable was among the saved values; only then is
        // the interpreter reinitialised.
        permanent = SaveViewerValues(vars_, changes, fileName_);
    } catch (const FileWriteError& e) {
        reportWriteFailure(dialogs_, e);
        // After a write failure the marks stay, so closing will still ask to save.
        return false;
    }
    model_->clearMarks();
    if (permanent)
        host_.rs274InitInterpreter();
    // The return value reports the permanent case, not whether a write happened.
    return permanent;
}

void UserVariablesWindow::endClick() {
    // A refused edit keeps the window open.
    if (!delegate_->EndEdit())
        return;
    SaveData();
    // accept goes through done. SaveData has cleared the marks, so confirmClose does not ask again
    // unless the write failed.
    accept();
}

bool UserVariablesWindow::confirmClose() {
    // An open edit is dropped, not saved, and this close attempt is refused; the next attempt goes
    // on.
    if (delegate_->editing()) {
        delegate_->CancelEdit();
        return false;
    }
    if (!model_->DataChanged())
        return true;
    switch (askSave()) {
    case QMessageBox::Yes:
        SaveData();
        return true;
    case QMessageBox::No:
        // With No, the model is refilled from vars_, which discards the unsaved values.
        RefetchData();
        return true;
    default:
        return false;
    }
}

void UserVariablesWindow::done(int result) {
    if (!confirmClose())
        return;
    QDialog::done(result);
    // Compiling follows every close, Ok or Cancel, once the dialog is done.
    host_.compileIfEnabled();
}

void UserVariablesWindow::showEvent(QShowEvent* event) {
    // Each show starts from vars_ with no marks.
    RefetchData();
    QDialog::showEvent(event);
}

void UserVariablesWindow::navigate(int key, const QModelIndex& from) {
    int row = from.row();
    // Up moves one row up and Tab stays on the row. Any other key, such as Down, Return or Enter,
    // moves down and stops at the last row. Return, Enter and Tab reopen the editor in the value
    // cell.
    if (key == Qt::Key_Up)
        row = std::max(0, row - 1);
    else if (key != Qt::Key_Tab)
        row = std::min(model_->rowCount() - 1, row + 1);
    const bool edit = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    grid_->focusCell(model_->index(row, kViewerValueColumn), edit);
}

// --- editor ----------------------------------------------------------------------------------

VariableDefinitionsWindow::VariableDefinitionsWindow(TUserVariables& vars, std::string fileName, DialogService& dialogs,
                     QWidget* parent)
    : VariableGridWindow(kEditorNameColumn, dialogs, parent), vars_(vars),
      fileName_(std::move(fileName)) {
    setObjectName(QStringLiteral("GridForm"));
    model_ = new UserVariableEditorModel(this);
    attachModel(model_, kEditorNameColumn);
    grid_->setColumnWidth(kEditorParColumn, 70);
    for (int c = kEditorDecimalsColumn; c <= kEditorDefaultColumn; ++c)
        grid_->setColumnWidth(c, 95);
    grid_->setColumnWidth(kEditorPermanentColumn, 80);
    // Number cells take their range from editorCellRange, the decimals column allows no fraction,
    // and the start value is the model's EditRole double.
    delegate_->cellOf = [this](const QModelIndex& index) {
        VariableCellDelegate::Cell cell;
        const TUserVariable& v = model_->variable(index.row());
        switch (index.column()) {
        case kEditorNameColumn:
            cell.kind = VariableCellDelegate::Cell::Text;
            cell.text = QString::fromStdString(v.name);
            return cell;
        case kEditorDecimalsColumn:
        case kEditorMaxColumn:
        case kEditorMinColumn:
        case kEditorDefaultColumn:
            cell.kind = VariableCellDelegate::Cell::Number;
            cell.range = editorCellRange(index.column(), v);
            cell.decimals = index.column() == kEditorDecimalsColumn ? 0 : v.decimals;
            cell.value = model_->data(index, Qt::EditRole).toDouble();
            return cell;
        default:
            return cell;
        }
    };
    // The delegate checks a typed name through checkName, which may also rewrite it.
    delegate_->checkName = [this](const QModelIndex& index, QString& name) {
        return checkName(index, name);
    };
    delegate_->navigate = [this](int key, const QModelIndex& from) { navigate(key, from); };
    grid_->keyHook = [this](QKeyEvent* event) { return gridKeyPress(event); };
    // A click on the permanent column toggles the flag of the grid's current row.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == kEditorPermanentColumn)
            model_->togglePermanent(grid_->currentIndex().row());
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_->setFocusedRow(current.row()); });

    saveButton_ = addButton("Button4");
    endButton = addButton("Button1");
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(endButton, &QPushButton::clicked, this, [this] {
        // Close ends any edit first; reject then reaches done and confirmClose.
        if (delegate_->EndEdit())
            reject();
    });
    resize(760, 520);
    retranslateUi();
    RefetchData();
}

VariableDefinitionsWindow::~VariableDefinitionsWindow() {
    detachGrid();
}

void VariableDefinitionsWindow::retranslateUi() {
    setWindowTitle(tr("User Parameter Editor"));
    endButton->setText(tr("Close"));
    saveButton_->setText(tr("Save"));
}

void VariableDefinitionsWindow::RefetchData() {
    model_->RefetchData(vars_.snapshot());
    // The editor has one row per array entry, so row 0 is selected without a row-count check.
    grid_->setCurrentIndex(model_->index(0, kEditorNameColumn));
}

bool VariableDefinitionsWindow::DataChanged() const {
    return model_->DataChanged();
}

bool VariableDefinitionsWindow::CheckValues() {
    // sparvel::CheckValues gives a row index, negative when every row passes. For a failing row,
    // its Default cell is focused in edit mode and a beep sounds.
    const int row = sparvel::CheckValues(model_->rows());
    if (row < 0)
        return true;
    grid_->focusCell(model_->index(row, kEditorDefaultColumn), true);
    QApplication::beep();
    return false;
}

bool VariableDefinitionsWindow::SaveDataFromTree() {
    try {
        sparvel::SaveDataFromTree(vars_, model_->rows(), fileName_);
    } catch (const FileWriteError& e) {
        reportWriteFailure(dialogs_, e);
        return false;
    }
    // After a successful write the rows are redrawn and definitionsSaved is emitted. On failure
    // nothing is emitted and the marks remain.
    model_->rowsSaved();
    emit definitionsSaved();
    return true;
}

void VariableDefinitionsWindow::saveClick() {
    if (!delegate_->EndEdit())
        return;
    // Values are written only when the edit has ended and every row passes CheckValues.
    if (CheckValues())
        SaveDataFromTree();
}

bool VariableDefinitionsWindow::confirmClose() {
    // Unlike the viewer, an open edit is committed; if the delegate refuses it, the window stays
    // open.
    if (delegate_->editing() && !delegate_->EndEdit())
        return false;
    // The check runs even without changes, so any failing row blocks every close.
    if (!CheckValues())
        return false;
    if (!model_->DataChanged())
        return true;
    switch (askSave()) {
    case QMessageBox::Yes:
        // With Yes, the window closes only if the write succeeded.
        return SaveDataFromTree();
    case QMessageBox::No:
        RefetchData();
        return true;
    default:
        return false;
    }
}

void VariableDefinitionsWindow::done(int result) {
    if (confirmClose())
        QDialog::done(result);
}

bool VariableDefinitionsWindow::checkName(const QModelIndex& index, QString& name) {
    std::string typed = name.toStdString();
    const std::vector<std::string> names = model_->names();
    // typed is passed by reference and may come back altered; the delegate receives that version
    // through name.
    const NameCheck check = CheckValidName(typed, names, index.row());
    name = QString::fromStdString(typed);
    // Only a duplicate name is reported to the user; other refusals are silent.
    if (check == NameCheck::Duplicate)
        dialogs_.message(DialogService::Icon::Information, tr("Error"),
                         tr(kVariableAlreadyDefined));
    return check == NameCheck::Valid;
}

bool VariableDefinitionsWindow::gridKeyPress(QKeyEvent* event) {
    const QModelIndex current = grid_->currentIndex();
    // Keys with modifiers other than Shift or keypad, such as Ctrl shortcuts, are left to the
    // grid.
    if (!current.isValid() || event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    if (current.column() == kEditorPermanentColumn) {
        if (event->key() == Qt::Key_Space) {
            model_->togglePermanent(current.row());
            return true;
        }
        // Return on the permanent column moves to the next row's name cell and opens it. On the
        // last row the key is consumed without moving.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (current.row() + 1 < model_->rowCount())
                grid_->focusCell(model_->index(current.row() + 1, kEditorNameColumn), true);
            return true;
        }
        return false;
    }
    const QString text = event->text();
    // A single letter or digit starts editing the current cell with that key.
    if (text.size() == 1 && text.at(0).isLetterOrNumber())
        return grid_->startEditWithKey(current, event);
    return false;
}

void VariableDefinitionsWindow::navigate(int key, const QModelIndex& from) {
    int row = from.row();
    int column = from.column();
    const int last = model_->rowCount() - 1;
    // Up and Down keep the column and move the row without opening an edit.
    switch (key) {
    case Qt::Key_Up:
        row = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(last, row + 1);
        break;
    default:
        // Other keys step one column right with editing open. Past Default, or from Permanent, the
        // next row's Name cell follows: row 5 Default goes to row 6 Name. On the last row the same
        // cell is focused again with no edit open.
        if (column >= kEditorDefaultColumn) {
            if (row >= last) {
                grid_->focusCell(from, false);
                return;
            }
            ++row;
            column = kEditorNameColumn;
        } else {
            ++column;
        }
        grid_->focusCell(model_->index(row, column), true);
        return;
    }
    grid_->focusCell(model_->index(row, column), false);
}

} // namespace sparvel
