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

// Puts the top-level `window` back at its saved inner rectangle `saved`,
// fitted (fittedOnScreen) into the available area of the screen it was saved
// on, or of the primary screen when that one is gone. Its frame is placed,
// not its inner rectangle: a window placed before the window manager has
// framed it would otherwise have its title bar above the screen's top. Where
// the frame is not known beforehand, the window is fitted once more, frame
// and all, when it first shows.
void placeSavedWindow(QWidget& window, const QRect& saved);

// Moves the top-level `window` (shown or about to be shown) to the centre of
// `anchor`'s window, within the available area of that window's screen.
void centreOnWindow(QWidget& window, const QWidget& anchor);

} // namespace sparvel
