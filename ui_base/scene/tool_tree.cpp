/*
 * Shows the compiled program's tools as one root row with a checkable child per tool, and relays
 * check and click changes to a TGCodeLines model. A child's row number is used as the tool's index
 * in the model, so nodes must be added in the model's tool order after ClearTree. Checking a box
 * calls ShowTool or HideTool and emits toolVisibilityChanged; clicking a child emits
 * toolLineSelected with the tool's NC line, but only once the program has compiled.
 */
#include "ui_base/scene/tool_tree.h"

#include "toolpath/model/gcode_lines.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>

namespace sparvel::scene {

namespace {

QIcon colourIcon(TColor c) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The low byte is read as red, the next as green and the third as blue, so 0x0000FF paints
    // red; the icon is a black-outlined 11-pixel square on a transparent 16-pixel field.
    p.setBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    p.setPen(Qt::black);
    p.drawRect(2, 2, 11, 11);
    return QIcon(pm);
}

} // namespace

ToolTree::ToolTree(QWidget* parent) : QTreeView(parent), items_(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("WrkTree"));
    setModel(items_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(items_, &QStandardItemModel::itemChanged, this, &ToolTree::itemChanged);
    connect(this, &QTreeView::clicked, this, &ToolTree::selected);
    // The root row exists from construction on, which root(), AddTool and toggleTool rely on.
    ClearTree();
}

QStandardItem* ToolTree::root() const {
    return items_->item(0);
}

void ToolTree::retranslate() {
    if (QStandardItem* r = root())
        r->setText(tr("NC Program"));
}

void ToolTree::ClearTree() {
    // Clearing deletes all previous items, the tool nodes included.
    items_->clear();
    auto* r = new QStandardItem(tr("NC Program"));
    r->setEditable(false);
    items_->appendRow(r);
}

void ToolTree::AddTool(const TGraphicTool& tool) {
    auto* node = new QStandardItem(colourIcon(tool.colour()), QStringLiteral("T%1").arg(tool.ID()));
    node->setEditable(false);
    node->setCheckable(true);
    // The state is set before the node joins the model, so itemChanged does not fire for this
    // initial state.
    node->setCheckState(tool.Visible() ? Qt::Checked : Qt::Unchecked);
    root()->appendRow(node);
    expand(root()->index());
}

int ToolTree::toolNodeCount() const {
    return root() ? root()->rowCount() : 0;
}

void ToolTree::toggleTool(int index) {
    // An index outside the children gives no child and does nothing. A valid toggle goes through
    // itemChanged like a user's click.
    if (QStandardItem* node = root()->child(index))
        node->setCheckState(node->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ToolTree::itemChanged(QStandardItem* item) {
    // The root has no parent, so changes to it, such as retranslate's setText, are ignored here.
    if (!item->parent() || !model_)
        return;
    const int index = item->row();
    TGraphicTool* tool = model_->Tool(index);
    if (!tool)
        return;
    const bool visible = item->checkState() == Qt::Checked;
    // The model is only called when the check state really differs from the tool's visibility, so
    // a repeated state emits nothing.
    if (visible == tool->Visible())
        return;
    if (visible)
        model_->ShowTool(tool);
    else
        model_->HideTool(tool);
    emit toolVisibilityChanged(index, visible);
}

void ToolTree::selected(const QModelIndex& index) {
    // Only tool nodes react, and only with a model that has tools and a program that compiled.
    if (!index.parent().isValid() || !model_ || !compiledOK_ || model_->ToolCount() == 0)
        return;
    if (const TGraphicTool* tool = model_->Tool(index.row()))
        emit toolLineSelected(tool->NCLine());
}

} // namespace sparvel::scene
