/*
 * Shortens a path for display by replacing its leading folders with "..." one at a time, measuring
 * each candidate with the caller's width function, then falling back to "..." with the file name
 * and finally to the file name alone.
 */
#include "platform/minimize_name.h"

#include <vector>

namespace sparvel {

std::string MinimizeName(std::string_view fileName, int maxWidth, const TextWidth& width) {
    const std::string full(fileName);
    if (width(full) <= maxWidth)
        return full;
    // Any backslash in the name makes the ellipsis use a backslash as well.
    const char sep = full.find('\\') != std::string::npos ? '\\' : '/';
    const size_t lastSep = full.find_last_of("/\\");
    if (lastSep == std::string::npos)
        return full;
    const std::string name = full.substr(lastSep + 1);
    std::string dir = full.substr(0, lastSep + 1);

    // The drive ("C:") or the root separator stays in front of the ellipsis.
    std::string root;
    if (dir.size() >= 2 && dir[1] == ':') {
        root = dir.substr(0, 2);
        dir.erase(0, 2);
    }
    if (!dir.empty() && (dir[0] == '/' || dir[0] == '\\')) {
        root += dir[0];
        dir.erase(0, 1);
    }
    std::vector<std::string> folders;
    for (size_t start = 0; start < dir.size();) {
        const size_t end = dir.find_first_of("/\\", start);
        folders.push_back(dir.substr(start, end - start));
        start = end + 1;
    }

    const std::string ellipsis = "...";
    // Example: "C:\a\b\f.txt" that is too wide gives root "C:\" and folders a and b, then tries
    // "C:\...\b\f.txt" and next "C:\...\f.txt".
    for (size_t dropped = 1; dropped <= folders.size(); ++dropped) {
        std::string candidate = root + ellipsis + sep;
        for (size_t i = dropped; i < folders.size(); ++i)
            candidate += folders[i] + sep;
        candidate += name;
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    const std::string bare = ellipsis + sep + name;
    if (width(bare) <= maxWidth)
        return bare;
    return name;
}

} // namespace sparvel
