#pragma once
// The arguments of a search in the program editor and the two decisions the
// find and replace dialogs take on them: whether a search starts anew, and
// whether a single replace may replace what is selected.

#include <string>
#include <string_view>

namespace sparvel {

struct SearchFlags {
    bool caseSensitive = false;
    bool regularExpression = false;
    bool regExprSubstitution = false;
    bool wholeWords = false;
    bool confirmReplace = false;

    bool operator==(const SearchFlags&) const = default;
};

enum class SearchDirection { Forward, Backward };
// Where a search that starts anew begins: at the caret, or at the end of the
// text that lies in its direction's opposite (the start going forward, the end
// going backward).
enum class SearchStart { FromCaret, FromEntireScope };

struct SearchArgs {
    std::string SearchText;
    std::string ReplaceText;
    SearchFlags Options;
    SearchDirection Direction = SearchDirection::Forward;
    SearchStart Start = SearchStart::FromCaret;
};

// True when the two records differ in the search text, the replace text, the
// options, the direction or the start: the search must then start anew
// instead of continuing after the last hit.
bool SearchOptionsChanged(const SearchArgs& old, const SearchArgs& now);

// What a single replace does with the editor's selection.
enum class ReplaceStep {
    ReplaceSelection, // the selection is a hit: replace it, then search again
    SearchOnly,       // select the next hit first; the next replace replaces it
};

// The selection counts as a hit only when it is the search text itself (in any
// case when the search ignores case), so that a replace never overwrites text
// the search would not have found. Case is folded for ASCII letters; other
// characters must match exactly.
ReplaceStep planSingleReplace(std::string_view selected, const SearchArgs& args);

} // namespace sparvel
