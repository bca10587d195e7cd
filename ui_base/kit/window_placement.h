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

// Moves the top-level `window` (shown or about to be shown) to the centre of
// `anchor`'s window, within the available area of that window's screen.
void centreOnWindow(QWidget& window, const QWidget& anchor);

} // namespace sparvel
