#include "ui_base/kit/title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace sparvel {
namespace {

// The window's icon, its minimise, maximise and close buttons and the gaps
// between them, as the common desktops draw them.
constexpr int kTitleBarControls = 160;

} // namespace

int titleBarWidth(const QString& title) {
    // Title bars draw in the desktop's font, usually bold.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

void fitTitle(QWidget& window) {
    const int width = titleBarWidth(window.windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        // A message box sizes itself from its layout at each show.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
            const QMargins margins = grid->contentsMargins();
            grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0,
                                          QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        return;
    }
    if (window.minimumWidth() < width)
        window.setMinimumWidth(width);
}

} // namespace sparvel
