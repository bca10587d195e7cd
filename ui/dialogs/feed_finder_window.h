#pragma once
// The feed finder (FFeedFind): a tool window listing every feed rate of the
// compiled program per tool with its source line. Choosing a row makes that
// line the program editor's top line. The list is rebuilt on every show from
// the toolpath model the window is given at that moment.

#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace sparvel {

class GCodeEditor;
class TGCodeLines;

class FeedFinderWindow : public QWidget {
    Q_OBJECT
public:
    // `model` answers the compiled program's toolpath model, nullptr when none.
    FeedFinderWindow(GCodeEditor& editor, std::function<const TGCodeLines*()> model,
                     QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    // Rebuilds the list (onShow); showing the window calls it.
    void fill();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void select(QTreeWidgetItem* item);

    GCodeEditor& editor_;
    std::function<const TGCodeLines*()> model_;
    QTreeWidget* list_ = nullptr;
};

} // namespace sparvel
