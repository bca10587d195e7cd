#pragma once
// A window's title shows whole only when the window is wide enough for it
// and for the icon and buttons its title bar keeps: a short message under a
// long title would otherwise cut the title ("Keypa… ration").

#include <QString>

class QWidget;

namespace sparvel {

// The width a window needs for `title` to show whole in its title bar.
int titleBarWidth(const QString& title);
// Makes the window at least that wide for its present title (never narrower
// than it was); a message box widens its own layout, which sets its size.
void fitTitle(QWidget& window);

} // namespace sparvel
