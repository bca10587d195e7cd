#pragma once
// The platform's file-name shortening for menus: a full file name that is too
// wide loses its folders after the drive, from the first on, to an ellipsis
// until it fits. The width of a text is measured by the caller (a font).

#include <functional>
#include <string>
#include <string_view>

namespace sparvel {

using TextWidth = std::function<int(std::string_view text)>;

// The name itself when it fits in `maxWidth`; otherwise the drive (or the
// root), "...", and as many of the last folders as fit, then the file name;
// then "..." and the file name; at last the file name alone, however wide.
std::string MinimizeName(std::string_view fileName, int maxWidth, const TextWidth& width);

} // namespace sparvel
