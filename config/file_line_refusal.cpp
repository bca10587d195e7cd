/*
 * Builds one operator message for the refused lines of a file. Each entry fills the translated
 * template with the file name, line number and translated reason, and the results are joined by
 * newlines.
 */
#include "file_line_refusal.h"

#include "platform/translation.h"

#include <cstdio>

namespace sparvel {

std::string refusedLinesMessage(std::string_view fileName,
                                const std::vector<RefusedFileLine>& refused) {
    std::string text;
    const std::string format = _("%s, line %d: %s. The line was not loaded.");
    for (const RefusedFileLine& r : refused) {
        const std::string name(fileName);
        const std::string reason = translate(r.reason);
        const int line = static_cast<int>(r.line);
        // A first pass with a null buffer gives the exact length; an entry whose formatting fails
        // or comes out empty is skipped.
        const int size =
            std::snprintf(nullptr, 0, format.c_str(), name.c_str(), line, reason.c_str());
        if (size <= 0)
            continue;
        std::string one(static_cast<size_t>(size) + 1, '\0');
        std::snprintf(one.data(), one.size(), format.c_str(), name.c_str(), line, reason.c_str());
        one.resize(static_cast<size_t>(size));
        if (!text.empty())
            text += '\n';
        text += one;
    }
    return text;
}

} // namespace sparvel
