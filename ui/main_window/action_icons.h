#pragma once
// The pictures of the main window's commands, drawn by the program itself so
// that they scale with the screen and need no image files.

#include <QIcon>

#include <string_view>

namespace sparvel {

// The picture of the command `name`; a null icon for commands shown as text.
QIcon actionIcon(std::string_view name);

} // namespace sparvel
