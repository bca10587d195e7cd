#pragma once
// Where the program's own small windows open: over the main window and
// always wholly on the screen the main window is on.

#include <QRect>
#include <QSize>

class QWidget;

namespace sparvel {

// The frame rectangle of a window of `size` (frame included) centred on
// `anchor` and then moved, and if need be shrunk, to lie within `available`.
QRect placedOnScreen(QSize size, const QRect& anchor, const QRect& available);

// A window's saved frame rectangle brought back onto `available`: shrunk to
// it where larger (a window saved on a bigger screen), then moved the least
// that puts it wholly inside, so that no edge, nor the status bar along its
// bottom, is out of sight.
QRect fittedOnScreen(const QRect& frame, const QRect& available);

// Moves the top-level `window` (shown or about to be shown) to the centre of
// `anchor`'s window, within the available area of that window's screen.
void centreOnWindow(QWidget& window, const QWidget& anchor);

} // namespace sparvel
