/*
 * Compares two search records field by field, and tests whether a selection equals the search
 * text, folding only ASCII capitals when case is ignored.
 */
#include "ui/editor/search_options.h"

#include <algorithm>

namespace sparvel {
namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool SearchOptionsChanged(const SearchArgs& old, const SearchArgs& now) {
    return old.SearchText != now.SearchText || old.ReplaceText != now.ReplaceText ||
           old.Options != now.Options || old.Direction != now.Direction ||
           old.Start != now.Start;
}

ReplaceStep planSingleReplace(std::string_view selected, const SearchArgs& args) {
    const std::string_view wanted = args.SearchText;
    // An empty search text never counts as a hit, and lengths are compared first: "g1" against
    // "G1" without case sensitivity then gives ReplaceSelection.
    if (wanted.empty() || selected.size() != wanted.size())
        return ReplaceStep::SearchOnly;
    const bool same =
        args.Options.caseSensitive
            ? selected == wanted
            : std::equal(selected.begin(), selected.end(), wanted.begin(),
                         [](char a, char b) { return foldAscii(a) == foldAscii(b); });
    return same ? ReplaceStep::ReplaceSelection : ReplaceStep::SearchOnly;
}

} // namespace sparvel
