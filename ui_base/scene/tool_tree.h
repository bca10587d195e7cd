#pragma once
// The work tree beside the 3D view: the root "NC Program" and one node per
// tool of the compiled program ("T" and its number, in the tool's colour). A
// node's check box shows or hides that tool's moves; selecting a node asks the
// editor to go to the line where the tool was taken.

#include <QTreeView>

class QStandardItemModel;
class QStandardItem;

namespace sparvel {
class TGCodeLines;
class TGraphicTool;
}

namespace sparvel::scene {

class ToolTree : public QTreeView {
    Q_OBJECT
public:
    explicit ToolTree(QWidget* parent = nullptr);

    // The model whose tools the nodes stand for; nullptr detaches.
    void setToolpathModel(TGCodeLines* model) { model_ = model; }
    // The work tree calls of the toolpath model (its host forwards them).
    void AddTool(const TGraphicTool& tool);
    void ClearTree();
    // Whether the program compiled: selecting a node only scrolls then.
    void setCompiledOK(bool ok) { compiledOK_ = ok; }
    void retranslate();

    int toolNodeCount() const;
    // Toggles the node's state as a click on its state image does.
    void toggleTool(int index);

signals:
    // A tool's moves were hidden or shown: the view must redraw.
    void toolVisibilityChanged(int index, bool visible);
    // The editor should put this source line at the top and the cursor there.
    void toolLineSelected(int line);

private:
    void itemChanged(QStandardItem* item);
    void selected(const QModelIndex& index);
    QStandardItem* root() const;

    QStandardItemModel* items_;
    TGCodeLines* model_ = nullptr;
    bool compiledOK_ = false;
};

} // namespace sparvel::scene
