/*
 * Runs the feed finder as a three-column list of tool, line and feed, filled from feedList of
 * whatever model the callback returns at show time. Choosing or clicking a row scrolls the editor
 * so that the row's source line is at the top; the line number travels as item data, and line N
 * becomes first visible line N-1.
 */
#include "ui/dialogs/feed_finder_window.h"

#include "ui/dialogs/feed_list.h"
#include "ui/editor/gcode_editor.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sparvel {
namespace {

enum Column { kTool = 0, kLine = 1, kFeed = 2 };

} // namespace

FeedFinderWindow::FeedFinderWindow(GCodeEditor& editor,
                                   std::function<const TGCodeLines*()> model, QWidget* parent)
    // A tool window stays on top of the main window it belongs to, but not of
    // the windows opened over it (the configuration's fields stay in view).
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      editor_(editor), model_(std::move(model)) {
    setObjectName(QStringLiteral("FFeedFind"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(kTool, 60);
    list_->setColumnWidth(kLine, 100);
    list_->setColumnWidth(kFeed, 160);
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { select(item); });
    // A click on the row already chosen jumps back to it after the operator
    // scrolled the program elsewhere.
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { select(item); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(340, 300);
    retranslate();
}

void FeedFinderWindow::retranslate() {
    setWindowTitle(tr("Feed finder"));
    list_->setHeaderLabels({tr("Tool"), tr("Line"), tr("Feed")});
}

void FeedFinderWindow::fill() {
    // The blocker keeps clear and refill from firing currentItemChanged, which would scroll the
    // editor while the list is rebuilt.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // An empty callback, or a callback that returns nullptr, leaves the list empty.
    const TGCodeLines* model = model_ ? model_() : nullptr;
    if (!model)
        return;
    QList<QTreeWidgetItem*> items;
    for (const FeedListItem& feed : feedList(*model)) {
        auto* item = new QTreeWidgetItem;
        item->setText(kTool, QString::number(feed.tool));
        item->setText(kLine, QString::number(feed.line));
        item->setText(kFeed, QString::fromStdString(feed.feed));
        // The line is kept as a number, so select reads it back without parsing the shown text.
        item->setData(kLine, Qt::UserRole, feed.line);
        item->setTextAlignment(kLine, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kFeed, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list_->addTopLevelItems(items);
}

void FeedFinderWindow::select(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int line = item->data(kLine, Qt::UserRole).toInt();
    editor_.setFirstVisibleLine(line > 0 ? line - 1 : 0);
}

void FeedFinderWindow::showEvent(QShowEvent* event) {
    // The list is rebuilt before the base handler runs, so it holds the current program when it
    // appears.
    fill();
    QWidget::showEvent(event);
}

void FeedFinderWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace sparvel
