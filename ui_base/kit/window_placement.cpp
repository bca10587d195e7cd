/*
 * Places top-level windows so that their whole frame lies in a screen's available area.
 * placedOnScreen and fittedOnScreen are plain rectangle arithmetic: the first centres a size on an
 * anchor and the second keeps a rectangle's corner, and both shrink to the available size before
 * clamping each edge. placeSavedWindow works on the frame by adding the window's frame margins.
 * When those margins are still zero and the window is not yet exposed, it leaves a FitWhenFramed
 * filter on the window handle; that filter refits the window once, on the first expose, and then
 * deletes itself.
 */
#include "ui_base/kit/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sparvel {

QRect placedOnScreen(QSize size, const QRect& anchor, const QRect& available) {
    // Shrinking first keeps each clamp's bounds ordered, because available.width() -
    // placed.width() is then never negative. For example, an 800-wide window centred on an anchor
    // near x = 100 starts with its left edge near -300 and is clamped to available.left().
    QRect placed(QPoint(), size.boundedTo(available.size()));
    placed.moveCenter(anchor.center());
    // The upper bound is left + width - placed.width() and not right(), since QRect::right() is
    // one less than left + width. On an area 1920 wide starting at 0, an 800-wide window may start
    // at 1120 at most.
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               available.left() + available.width() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              available.top() + available.height() - placed.height()));
    return placed;
}

QRect fittedOnScreen(const QRect& frame, const QRect& available) {
    // The saved corner stays where it was unless the rectangle overhangs. With an area 1920 wide
    // starting at 0, a 1000-wide frame at x = -50 moves to 0 and one at x = 1500 moves to 920.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(),
                               available.left() + available.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(),
                              available.top() + available.height() - fitted.height()));
    return fitted;
}

namespace {

// Puts `window`'s frame rectangle `frame` (its inner rectangle grown by
// `margins`) wholly within `available`.
void placeFrame(QWidget& window, const QRect& frame, const QMargins& margins,
                const QRect& available) {
    const QRect fitted = fittedOnScreen(frame, available);
    // resize takes the inner size, so the margins come off the fitted frame. move takes the
    // frame's corner.
    window.resize(fitted.marginsRemoved(margins).size());
    // A top-level window's move places its frame's corner.
    window.move(fitted.topLeft());
}

// A window placed before the window manager framed it is fitted once more,
// frame and all, when it first shows: only then is its frame known.
class FitWhenFramed final : public QObject {
public:
    // Parented to the window, so it goes with the window if no expose ever reaches it.
    FitWhenFramed(QWidget& window, QRect available)
        : QObject(&window), window_(window), available_(available) {}

    bool eventFilter(QObject*, QEvent* event) override {
        QWindow* handle = window_.windowHandle();
        // Events before the first real expose pass through, and the filter stays installed until
        // then.
        if (event->type() != QEvent::Expose || handle == nullptr || !handle->isExposed())
            return false;
        const QMargins margins = handle->frameMargins();
        const QRect frame = window_.frameGeometry();
        // The window is refitted only when the frame is known by now, overhangs the area, and the
        // window is neither maximized nor full screen.
        if (!margins.isNull() && !available_.contains(frame) &&
            !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            placeFrame(window_, frame, margins, available_);
        // It removes itself whether or not it refitted, so the refit happens at most once.
        // deleteLater is used because this runs inside its own eventFilter. Returning false still
        // lets the expose reach the window.
        handle->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget& window_;
    QRect available_;
};

} // namespace

void placeSavedWindow(QWidget& window, const QRect& saved) {
    // The screen under the saved centre comes first, then the primary screen. With no screen at
    // all, the saved geometry is applied unchanged.
    const QScreen* screen = QGuiApplication::screenAt(saved.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.setGeometry(saved);
        return;
    }
    // Made now, the window has the frame the platform knows beforehand.
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        // winId() creates the native window, so that windowHandle() exists and can report frame
        // margins.
        window.winId();
        handle = window.windowHandle();
    }
    const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
    const QRect available = screen->availableGeometry();
    // `saved` is the inner rectangle. Growing it by the margins gives the frame that gets fitted.
    placeFrame(window, saved.marginsAdded(margins), margins, available);
    // The filter is left only when the margins are still unknown and the window has not been shown
    // yet.
    if (margins.isNull() && handle != nullptr && !handle->isExposed())
        handle->installEventFilter(new FitWhenFramed(window, available));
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
    // ensurePolished makes minimumSizeHint reflect the style, and the window is never placed
    // smaller than that hint.
    const QSize inner = window.size().expandedTo(window.minimumSizeHint());
    const QRect placed = placedOnScreen(inner.grownBy(frame), anchorFrame,
                                        screen->availableGeometry());
    // Before the first show the margins are zero, so placedOnScreen works on the inner size and
    // shrunkBy changes nothing.
    window.resize(placed.size().shrunkBy(frame));
    window.move(placed.topLeft());
}

} // namespace sparvel
