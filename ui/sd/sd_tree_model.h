#pragma once
// The card's tree (SdFileManager) as a Qt item model for the page's tree view.
// The model resets whenever the file manager changes the tree.

#include "machine/sd_file_manager.h"

#include <QAbstractItemModel>

namespace sparvel {

class SdTreeModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit SdTreeModel(SdFileManager& files, QObject* parent = nullptr);
    ~SdTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;

    SdNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const SdNode* node) const;
    QModelIndex rootIndex() const { return index(0, 0); }
    // The picture of an image index of the main window's image list.
    static QIcon icon(int imageIndex);

    // Called when the root caption must be translated again.
    void retranslate();

signals:
    // The tree was rebuilt or changed: views restore their expansion.
    void treeRebuilt();

private:
    SdFileManager& files_;
    int changeDepth_ = 0;
};

} // namespace sparvel
