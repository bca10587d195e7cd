/*
 * Table-driven tests for two search helpers. The first checks that SearchOptionsChanged reports a
 * difference whenever one field of a SearchArgs differs from a fixed base: the search text, the
 * replace text, any option flag, the direction or the start. The second checks that
 * planSingleReplace replaces the current selection only when the selection matches the search
 * text, and otherwise only searches. Each case builds its arguments fresh, so no state passes from
 * one case to the next.
 */
#include "ui/editor/search_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sparvel {
namespace {

SearchArgs base() {
    SearchArgs a;
    a.SearchText = "G01";
    a.ReplaceText = "G1";
    return a;
}

TEST(SearchOptionsChangedTest, AnyOfTheFiveFieldsCounts) {
    struct Case {
        const char* what;
        std::function<void(SearchArgs&)> change;
        bool changed;
    };
    // The "search text case" row expects true because the text comparison is exact: "G01" against
    // "g01" counts as a change even with case sensitivity off.
    const std::vector<Case> cases = {
        {"nothing", [](SearchArgs&) {}, false},
        {"search text", [](SearchArgs& a) { a.SearchText = "G02"; }, true},
        {"search text case", [](SearchArgs& a) { a.SearchText = "g01"; }, true},
        {"replace text", [](SearchArgs& a) { a.ReplaceText = ""; }, true},
        {"case sensitive", [](SearchArgs& a) { a.Options.caseSensitive = true; }, true},
        {"whole words", [](SearchArgs& a) { a.Options.wholeWords = true; }, true},
        {"regular expression", [](SearchArgs& a) { a.Options.regularExpression = true; }, true},
        {"substitution", [](SearchArgs& a) { a.Options.regExprSubstitution = true; }, true},
        {"confirm replace", [](SearchArgs& a) { a.Options.confirmReplace = true; }, true},
        {"direction", [](SearchArgs& a) { a.Direction = SearchDirection::Backward; }, true},
        {"start", [](SearchArgs& a) { a.Start = SearchStart::FromEntireScope; }, true},
    };
    for (const Case& c : cases) {
        SearchArgs now = base();
        c.change(now);
        // Comparing in both orders shows that, for each field, the answer does not depend on which
        // side is the old value.
        EXPECT_EQ(SearchOptionsChanged(base(), now), c.changed) << c.what;
        EXPECT_EQ(SearchOptionsChanged(now, base()), c.changed) << c.what << " (reversed)";
    }
}

TEST(PlanSingleReplaceTest, OnlyASelectedHitIsReplaced) {
    struct Case {
        const char* selected;
        const char* searchText;
        bool caseSensitive;
        ReplaceStep step;
    };
    // In the last two rows a non-ASCII selection whose bytes differ from the search text is not a
    // hit even with case sensitivity off, while identical bytes are.
    const std::vector<Case> cases = {
        {"G01", "G01", false, ReplaceStep::ReplaceSelection},
        {"g01", "G01", false, ReplaceStep::ReplaceSelection},
        {"g01", "G01", true, ReplaceStep::SearchOnly},
        // Same length, other text: the selection is not a hit and stays.
        {"G02", "G01", false, ReplaceStep::SearchOnly},
        {"", "G01", false, ReplaceStep::SearchOnly},
        {"G0", "G01", false, ReplaceStep::SearchOnly},
        {"G01 ", "G01", false, ReplaceStep::SearchOnly},
        {"", "", false, ReplaceStep::SearchOnly},
        // Only ASCII letters fold.
        {"\xC3\xA8", "\xC3\x88", false, ReplaceStep::SearchOnly},
        {"\xC3\xA8", "\xC3\xA8", true, ReplaceStep::ReplaceSelection},
    };
    for (const Case& c : cases) {
        // A default SearchArgs for each case, so only the search text and the case flag affect the
        // plan; an empty search text gives SearchOnly even against an empty selection.
        SearchArgs args;
        args.SearchText = c.searchText;
        args.Options.caseSensitive = c.caseSensitive;
        EXPECT_EQ(planSingleReplace(c.selected, args), c.step)
            << "'" << c.selected << "' for '" << c.searchText << "'";
    }
}

} // namespace
} // namespace sparvel
