/*
 * Table models behind the user-variable grids. VariableGridModel answers Qt's data and header
 * requests for both grids: the focus marker in column 0, alternating backgrounds, bold for the
 * name column and marked rows, and right alignment for number columns. Everything else goes to the
 * subclass through cellData, rows, rowChanged, isNumberColumn and columnTitle. The viewer keeps
 * only named variables, with their array position, and marks changed current values. The editor
 * keeps one row per array entry and marks changed definitions. An accepted edit sets the row's
 * Changed flag and calls rowUpdated so the view redraws that row.
 */
#include "ui/dialogs/user_variable_models.h"

#include "ui/dialogs/user_variable_cells.h"

#include <cmath>

#include <QColor>
#include <QFont>

namespace sparvel {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// --- both grids ------------------------------------------------------------------------------

VariableGridModel::VariableGridModel(int columns, int nameColumn, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), nameColumn_(nameColumn) {}

int VariableGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : rows();
}

int VariableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant VariableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 carries no data. It only shows the marker on the row given to setFocusedRow and
        // never reaches cellData.
        if (column == 0)
            return row == focusedRow_ ? QVariant(QStringLiteral("\u25B6")) : QVariant();
        return cellData(row, column, role);
    case Qt::FontRole:
        // Marked rows turn bold, which is why every accepted edit redraws its whole row through
        // rowUpdated.
        if (column == nameColumn_ || rowChanged(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        // Even rows (0, 2, 4, ...) get the light grey background.
        if (row % 2 == 0)
            return QColor(240, 240, 240);
        return {};
    case Qt::TextAlignmentRole:
        if (isNumberColumn(column))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        // EditRole, CheckStateRole and any other role not listed above are answered by the
        // subclass.
        return cellData(row, column, role);
    }
}

QVariant VariableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles are supplied; row headers and other roles get an empty
    // QVariant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnTitle(section);
}

void VariableGridModel::setFocusedRow(int row) {
    const int before = focusedRow_;
    focusedRow_ = row;
    // Both the previous and the new focused row are redrawn so the marker moves. A value of -1 or
    // an out-of-range row, as before the first focus, is skipped.
    for (int r : {before, row})
        if (r >= 0 && r < rows())
            emit dataChanged(index(r, 0), index(r, 0));
}

void VariableGridModel::rowUpdated(int row) {
    // An empty grid has nothing to redraw, and index(0, 0) would be invalid there.
    if (rows() == 0)
        return;
    // A row of -1 widens the range to every row: with 5 rows, rows 0 to 4 across all columns.
    const int first = row < 0 ? 0 : row;
    const int last = row < 0 ? rows() - 1 : row;
    emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

// --- viewer ----------------------------------------------------------------------------------

UserVariableViewerModel::UserVariableViewerModel(QObject* parent)
    : VariableGridModel(kViewerColumnCount, kViewerNameColumn, parent) {}

void UserVariableViewerModel::RefetchData(const TUserVariableArray& vars) {
    beginResetModel();
    // An unnamed variable gets no row. Row.index keeps the array position, so the numbering and
    // changes() stay tied to the right variable.
    rows_.clear();
    for (int i = 0; i < kUserVariableCount; ++i)
        if (!vars[static_cast<size_t>(i)].name.empty())
            rows_.push_back({i, vars[static_cast<size_t>(i)], false});
    endResetModel();
}

QVariant UserVariableViewerModel::cellData(int row, int column, int role) const {
    const Row& r = rows_[static_cast<size_t>(row)];
    // EditRole gives the raw current value of the value column as a start for editing; DisplayRole
    // gives the formatted text.
    if (role == Qt::EditRole)
        return column == kViewerValueColumn ? QVariant(r.v.current) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case kViewerNumberColumn:
        // The number shown is the array position offset by kFirstUserVariableParameter, so gaps
        // left by unnamed variables don't renumber the rest.
        return QStringLiteral("#%1").arg(kFirstUserVariableParameter + r.index);
    case kViewerNameColumn:
        return qs(r.v.name);
    case kViewerValueColumn:
        return qs(formatVariableValue(r.v.current, r.v.decimals));
    default:
        return {};
    }
}

bool UserVariableViewerModel::isNumberColumn(int column) const {
    return column == kViewerValueColumn;
}

QString UserVariableViewerModel::columnTitle(int column) const {
    switch (column) {
    case kViewerNumberColumn:
        return tr("#N");
    case kViewerNameColumn:
        return tr("Name");
    case kViewerValueColumn:
        return tr("Value");
    default:
        return QString();
    }
}

Qt::ItemFlags UserVariableViewerModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the value column can be selected and edited; the number and name columns are only
    // enabled.
    if (index.column() == kViewerValueColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool UserVariableViewerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != kViewerValueColumn)
        return false;
    Row& r = rows_[static_cast<size_t>(index.row())];
    // An equal value is refused without marking the row, so re-entering the same number leaves
    // DataChanged false.
    const double v = value.toDouble();
    if (v == r.v.current)
        return false;
    r.v.current = v;
    // The mark makes the row bold and puts it into changes() until clearMarks.
    r.Changed = true;
    rowUpdated(index.row());
    return true;
}

bool UserVariableViewerModel::DataChanged() const {
    for (const Row& r : rows_)
        if (r.Changed)
            return true;
    return false;
}

// Pairs of array position and new current value, in row order, one for each marked row.
std::vector<UserVariableValueChange> UserVariableViewerModel::changes() const {
    std::vector<UserVariableValueChange> out;
    for (const Row& r : rows_)
        if (r.Changed)
            out.push_back({r.index, r.v.current});
    return out;
}

// Used after a save: redrawing all rows drops the bold.
void UserVariableViewerModel::clearMarks() {
    for (Row& r : rows_)
        r.Changed = false;
    rowUpdated(-1);
}

// --- editor ----------------------------------------------------------------------------------

UserVariableEditorModel::UserVariableEditorModel(QObject* parent)
    : VariableGridModel(kEditorColumnCount, kEditorNameColumn, parent) {}

void UserVariableEditorModel::RefetchData(const TUserVariableArray& vars) {
    beginResetModel();
    // Unlike the viewer, every entry gets a row, named or not, so row numbers equal array
    // positions.
    rows_.assign(vars.size(), {});
    for (size_t i = 0; i < vars.size(); ++i)
        rows_[i] = {vars[i], false};
    endResetModel();
}

QVariant UserVariableEditorModel::cellData(int row, int column, int role) const {
    const TUserVariable& v = rows_[static_cast<size_t>(row)].variable;
    // Only the permanent column has a check state; other columns return nothing for that role.
    if (role == Qt::CheckStateRole)
        return column == kEditorPermanentColumn
                   ? QVariant(v.permanent ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    const bool display = role == Qt::DisplayRole;
    if (!display && role != Qt::EditRole)
        return {};
    // Shown with the row's decimals, edited as numbers.
    auto number = [&](double value) -> QVariant {
        return display ? QVariant(qs(formatVariableValue(value, v.decimals))) : QVariant(value);
    };
    switch (column) {
    case kEditorParColumn:
        // The parameter number uses the row directly, because the row here is the array position.
        return display ? QVariant(QStringLiteral("#%1").arg(kFirstUserVariableParameter + row))
                       : QVariant();
    case kEditorNameColumn:
        return qs(v.name);
    case kEditorDecimalsColumn:
        // Decimals are edited as the integer itself and shown as its plain digits, without
        // formatVariableValue.
        return display ? QVariant(QString::number(v.decimals)) : QVariant(v.decimals);
    case kEditorMaxColumn:
        return number(v.maxv);
    case kEditorMinColumn:
        return number(v.minv);
    case kEditorDefaultColumn:
        return number(v.default_);
    default:
        return {};
    }
}

bool UserVariableEditorModel::isNumberColumn(int column) const {
    return column >= kEditorDecimalsColumn && column <= kEditorDefaultColumn;
}

QString UserVariableEditorModel::columnTitle(int column) const {
    switch (column) {
    case kEditorParColumn:
        return tr("Par #N");
    case kEditorNameColumn:
        return tr("Name");
    case kEditorDecimalsColumn:
        return tr("Decimals");
    case kEditorMaxColumn:
        return tr("Max Value");
    case kEditorMinColumn:
        return tr("Min Value");
    case kEditorDefaultColumn:
        return tr("Default");
    case kEditorPermanentColumn:
        return tr("Permanent");
    default:
        return QString();
    }
}

Qt::ItemFlags UserVariableEditorModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Column 0 and the parameter number column can't be selected or edited.
    if (index.column() < kEditorNameColumn)
        return Qt::ItemIsEnabled;
    // The permanent column has neither the editable nor the user-checkable flag; the window
    // toggles it through togglePermanent on a click or Space.
    if (index.column() == kEditorPermanentColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool UserVariableEditorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    TUserVariableRow& r = rows_[static_cast<size_t>(index.row())];
    TUserVariable& v = r.variable;
    bool changed = false;
    // take assigns the value and sets changed only when it differs. An edit back to the same value
    // therefore returns false and leaves the row unmarked.
    auto take = [&changed](auto& field, auto next) {
        if (field != next) {
            field = next;
            changed = true;
        }
    };
    switch (index.column()) {
    case kEditorNameColumn:
        take(v.name, value.toString().toStdString());
        break;
    case kEditorDecimalsColumn:
        // Decimals arrive as a number and are rounded: 2.6 becomes 3.
        take(v.decimals, static_cast<int32_t>(std::lround(value.toDouble())));
        break;
    case kEditorMaxColumn:
        take(v.maxv, value.toDouble());
        break;
    case kEditorMinColumn:
        take(v.minv, value.toDouble());
        break;
    case kEditorDefaultColumn:
        take(v.default_, value.toDouble());
        break;
    // The permanent column and any other column refuse EditRole writes.
    default:
        return false;
    }
    if (!changed)
        return false;
    r.Changed = true;
    rowUpdated(index.row());
    return true;
}

// There is one name per row, empty ones included, so positions match row numbers when passed to
// CheckValidName.
std::vector<std::string> UserVariableEditorModel::names() const {
    std::vector<std::string> out;
    out.reserve(rows_.size());
    for (const TUserVariableRow& r : rows_)
        out.push_back(r.variable.name);
    return out;
}

bool UserVariableEditorModel::DataChanged() const {
    for (const TUserVariableRow& r : rows_)
        if (r.Changed)
            return true;
    return false;
}

void UserVariableEditorModel::togglePermanent(int row) {
    // Out-of-range rows are ignored.
    if (row < 0 || row >= rowCount())
        return;
    TUserVariableRow& r = rows_[static_cast<size_t>(row)];
    r.variable.permanent = !r.variable.permanent;
    r.Changed = true;
    rowUpdated(row);
}

} // namespace sparvel
