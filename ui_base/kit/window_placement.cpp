#include "ui_base/kit/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sparvel {

QRect placedOnScreen(QSize size, const QRect& anchor, const QRect& available) {
    QRect placed(QPoint(), size.boundedTo(available.size()));
    placed.moveCenter(anchor.center());
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               available.left() + available.width() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              available.top() + available.height() - placed.height()));
    return placed;
}

QRect fittedOnScreen(const QRect& frame, const QRect& available) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(),
                               available.left() + available.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(),
                              available.top() + available.height() - fitted.height()));
    return fitted;
}

void placeSavedWindow(QWidget& window, const QRect& saved) {
    const QScreen* screen = QGuiApplication::screenAt(saved.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.setGeometry(saved);
        return;
    }
    // Unknown (none) until the window manager has framed the window.
    const QMargins frame =
        window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    const QRect fitted = fittedOnScreen(saved.marginsAdded(frame), screen->availableGeometry());
    window.resize(fitted.marginsRemoved(frame).size());
    // A top-level window's move places its frame's corner.
    window.move(fitted.topLeft());
}

void centreOnWindow(QWidget& window, const QWidget& anchor) {
    const QWidget* main = anchor.window();
    const QRect anchorFrame = main->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(anchorFrame.center());
    if (screen == nullptr)
        screen = main->screen();
    if (screen == nullptr)
        return;
    // A window not shown yet has no frame: the window manager adds it later.
    const QMargins frame =
        window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    window.ensurePolished();
    const QSize inner = window.size().expandedTo(window.minimumSizeHint());
    const QRect placed = placedOnScreen(inner.grownBy(frame), anchorFrame,
                                        screen->availableGeometry());
    window.resize(placed.size().shrunkBy(frame));
    window.move(placed.topLeft());
}

} // namespace sparvel
