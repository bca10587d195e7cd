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

QVariant boldFont() {
    QFont f;
    f.setBold(true);
    return f;
}

// The first column marks the focused row.
QVariant rowMarker(int row, int focusedRow) {
    return row == focusedRow ? QVariant(QStringLiteral("\u25B6")) : QVariant();
}

} // namespace

QVariant variableRowBackground(int row) {
    if (row % 2 == 0)
        return QColor(240, 240, 240);
    return {};
}

// --- viewer ----------------------------------------------------------------------------------

void UserVariableViewerModel::RefetchData(const TUserVariableArray& vars) {
    beginResetModel();
    rows_.clear();
    for (int i = 0; i < kUserVariableCount; ++i)
        if (!vars[static_cast<size_t>(i)].name.empty())
            rows_.push_back({i, vars[static_cast<size_t>(i)], false});
    endResetModel();
}

int UserVariableViewerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UserVariableViewerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kViewerColumnCount;
}

QVariant UserVariableViewerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Row& r = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return rowMarker(index.row(), focusedRow_);
        case kViewerNumberColumn:
            return QStringLiteral("#%1").arg(kFirstUserVariableParameter + r.index);
        case kViewerNameColumn:
            return qs(r.v.name);
        case kViewerValueColumn:
            return qs(formatVariableValue(r.v.current, r.v.decimals));
        default:
            return {};
        }
    case Qt::EditRole:
        return index.column() == kViewerValueColumn ? QVariant(r.v.current) : QVariant();
    case Qt::FontRole:
        if (index.column() == kViewerNameColumn || r.Changed)
            return boldFont();
        return {};
    case Qt::BackgroundRole:
        return variableRowBackground(index.row());
    case Qt::TextAlignmentRole:
        if (index.column() == kViewerValueColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant UserVariableViewerModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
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
    if (index.column() == kViewerValueColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool UserVariableViewerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != kViewerValueColumn)
        return false;
    Row& r = rows_[static_cast<size_t>(index.row())];
    const double v = value.toDouble();
    if (v == r.v.current)
        return false;
    r.v.current = v;
    r.Changed = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kViewerColumnCount - 1));
    return true;
}

bool UserVariableViewerModel::DataChanged() const {
    for (const Row& r : rows_)
        if (r.Changed)
            return true;
    return false;
}

std::vector<UserVariableValueChange> UserVariableViewerModel::changes() const {
    std::vector<UserVariableValueChange> out;
    for (const Row& r : rows_)
        if (r.Changed)
            out.push_back({r.index, r.v.current});
    return out;
}

void UserVariableViewerModel::clearMarks() {
    for (Row& r : rows_)
        r.Changed = false;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kViewerColumnCount - 1));
}

void UserVariableViewerModel::setFocusedRow(int row) {
    focusedRow_ = row;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// --- editor ----------------------------------------------------------------------------------

void UserVariableEditorModel::RefetchData(const TUserVariableArray& vars) {
    beginResetModel();
    rows_.assign(vars.size(), {});
    for (size_t i = 0; i < vars.size(); ++i)
        rows_[i] = {vars[i], false};
    endResetModel();
}

int UserVariableEditorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UserVariableEditorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kEditorColumnCount;
}

QVariant UserVariableEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TUserVariableRow& r = rows_[static_cast<size_t>(index.row())];
    const TUserVariable& v = r.variable;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return rowMarker(index.row(), focusedRow_);
        case kEditorParColumn:
            return QStringLiteral("#%1").arg(kFirstUserVariableParameter + index.row());
        case kEditorNameColumn:
            return qs(v.name);
        case kEditorDecimalsColumn:
            return QString::number(v.decimals);
        case kEditorMaxColumn:
            return qs(formatVariableValue(v.maxv, v.decimals));
        case kEditorMinColumn:
            return qs(formatVariableValue(v.minv, v.decimals));
        case kEditorDefaultColumn:
            return qs(formatVariableValue(v.default_, v.decimals));
        default:
            return {};
        }
    case Qt::EditRole:
        switch (index.column()) {
        case kEditorNameColumn:
            return qs(v.name);
        case kEditorDecimalsColumn:
            return v.decimals;
        case kEditorMaxColumn:
            return v.maxv;
        case kEditorMinColumn:
            return v.minv;
        case kEditorDefaultColumn:
            return v.default_;
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (index.column() == kEditorPermanentColumn)
            return v.permanent ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (index.column() == kEditorNameColumn || r.Changed)
            return boldFont();
        return {};
    case Qt::BackgroundRole:
        return variableRowBackground(index.row());
    case Qt::TextAlignmentRole:
        if (index.column() >= kEditorDecimalsColumn && index.column() <= kEditorDefaultColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant UserVariableEditorModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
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
    if (index.column() < kEditorNameColumn)
        return Qt::ItemIsEnabled;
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
    default:
        return false;
    }
    if (!changed)
        return false;
    r.Changed = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kEditorColumnCount - 1));
    return true;
}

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
    if (row < 0 || row >= rowCount())
        return;
    TUserVariableRow& r = rows_[static_cast<size_t>(row)];
    r.variable.permanent = !r.variable.permanent;
    r.Changed = true;
    emit dataChanged(index(row, 0), index(row, kEditorColumnCount - 1));
}

void UserVariableEditorModel::rowsSaved() {
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kEditorColumnCount - 1));
}

void UserVariableEditorModel::setFocusedRow(int row) {
    focusedRow_ = row;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

} // namespace sparvel
