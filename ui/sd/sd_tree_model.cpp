/*
 * Presents the file manager's tree as a single-column Qt item model with exactly one top-level
 * row, the card's root node. Each index stores its SdNode pointer as the internal pointer, so
 * index, parent and rowCount read node children and parents directly. The file manager's two hooks
 * wrap every tree change in a model reset, and the destructor clears them again.
 */
#include "ui/sd/sd_tree_model.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace sparvel {

SdTreeModel::SdTreeModel(SdFileManager& files, QObject* parent)
    : QAbstractItemModel(parent), files_(files) {
    // Nested changes (a removal inside a delete) make one reset.
    files_.onTreeAboutToChange = [this] {
        // changeDepth_ counts open changes, so only the outermost one begins the reset. For
        // example, a delete that triggers a removal goes 0→1 (reset begins), then 1→2; it closes
        // 2→1, then 1→0, where the reset ends and treeRebuilt is emitted once.
        if (changeDepth_++ == 0)
            beginResetModel();
    };
    files_.onTreeChanged = [this] {
        if (--changeDepth_ == 0) {
            endResetModel();
            emit treeRebuilt();
        }
    };
}

SdTreeModel::~SdTreeModel() {
    // Leaves the file manager holding no lambda that captures this destroyed model.
    files_.onTreeAboutToChange = nullptr;
    files_.onTreeChanged = nullptr;
}

SdNode* SdTreeModel::node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<SdNode*>(index.internalPointer()) : nullptr;
}

QModelIndex SdTreeModel::indexOf(const SdNode* n) const {
    if (!n)
        return {};
    // The index carries the node itself, which node() casts back out of internalPointer.
    return createIndex(n->row(), 0, const_cast<SdNode*>(n));
}

QModelIndex SdTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, &files_.root()) : QModelIndex();
    const SdNode* p = node(parent);
    // A row past the last child gives an invalid index instead of reading out of range.
    if (row >= static_cast<int>(p->children().size()))
        return {};
    return createIndex(row, 0, p->children()[static_cast<size_t>(row)].get());
}

QModelIndex SdTreeModel::parent(const QModelIndex& child) const {
    const SdNode* n = node(child);
    // The root has no parent node, so it maps to the invalid index and counts as top-level.
    return n && n->parent() ? indexOf(n->parent()) : QModelIndex();
}

int SdTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return 1;
    return static_cast<int>(node(parent)->children().size());
}

int SdTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QIcon SdTreeModel::icon(int imageIndex) {
    QStyle* style = QApplication::style();
    switch (imageIndex) {
    case kSdImageRoot: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case kSdImageRootFailed: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case kSdImageFolder: return style->standardIcon(QStyle::SP_DirIcon);
    case kSdImageProgram: return style->standardIcon(QStyle::SP_MediaPlay);
    case kSdImageRom: return style->standardIcon(QStyle::SP_DriveFDIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

QVariant SdTreeModel::data(const QModelIndex& index, int role) const {
    const SdNode* n = node(index);
    if (!n)
        return {};
    if (role == Qt::DisplayRole)
        return n->isRoot() ? tr("Sparvel Disk") : QString::fromStdString(n->text());
    if (role == Qt::DecorationRole)
        return icon(n->isRoot() ? files_.rootImageIndex() : n->imageIndex());
    return {};
}

Qt::ItemFlags SdTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

Qt::DropActions SdTreeModel::supportedDropActions() const {
    return Qt::CopyAction;
}

QStringList SdTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

void SdTreeModel::retranslate() {
    const QModelIndex root = rootIndex();
    // Only the root's caption is translated; every other row shows its node's text unchanged.
    emit dataChanged(root, root, {Qt::DisplayRole});
}

} // namespace sparvel
