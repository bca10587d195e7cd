// The wizards' checks: each failure's text in its order, overlap warnings that
// let generation go on, and the safe height.

#include <gtest/gtest.h>

#include <functional>

#include "tests/wizards_drilling/drilling_options_fixture.h"
#include "wizards/drilling/drilling_checks.h"

namespace sparvel::drilling {
namespace {

using test::validOptions;

using Kind = CheckMessage::Kind;

// One row of the table below: the mode to start from, an edit made to the fixture's valid options,
// and the single error each wizard must report, or null when the options must pass with no message
// at all.
struct Case {
    const char* name;
    DrillingMode mode;
    // Applied to a copy of the valid options for the mode, so each case differs from passing
    // options by this edit alone.
    std::function<void(DrillingOptions&)> change;
    const char* linearError;   // nullptr: passes
    const char* circularError; // nullptr: passes
};

TEST(DrillingChecks, EachFailureNamesItsFieldInBothWizards) {
    using M = DrillingMode;
    // Where two fields fail at once, only the first error in the checks' order is expected. The
    // same failure is worded differently in the two wizards, so both texts are listed. Negative
    // depths pass like positive ones.
    const Case cases[] = {
        {"all good", M::Milled, [](auto&) {}, nullptr, nullptr},
        {"depth", M::Simple, [](auto& o) { o.depth = 0; }, "Hole Depth must be > 0.0",
         "Holes Depth must be > 0.0"},
        {"negative depth is a depth", M::Simple, [](auto& o) { o.depth = -5; }, nullptr, nullptr},
        {"safe height 0", M::Simple, [](auto& o) { o.safeHeight = 0; }, "Safe height must be > 0.0",
         "Safe height must be > 0.0"},
        {"safe height below the face", M::ChipBreak, [](auto& o) { o.safeHeight = -1; },
         "Safe height must be > 0.0", "Safe height must be > 0.0"},
        {"depth before safe height", M::Simple,
         [](auto& o) {
             // Both fields fail here, yet only the depth error is expected: the depth is checked
             // before the safe height and one error is reported.
             o.depth = 0;
             o.safeHeight = 0;
         },
         "Hole Depth must be > 0.0", "Holes Depth must be > 0.0"},
        {"feed", M::Simple, [](auto& o) { o.feed = 0; }, "Feed rate must be > 0.0",
         "Feed rate must be > 0.0"},
        {"spindle", M::Simple, [](auto& o) { o.spindleSpeed = 0; }, "Spindle speed must be > 0.0",
         "Spindle speed must be > 0.0"},
        {"G82 pause", M::Pause, [](auto& o) { o.pause = 0; }, "Pause time must be > 0.0",
         "Pause Time must be > 0.0"},
        {"G81 ignores pause", M::Simple, [](auto& o) { o.pause = 0; }, nullptr, nullptr},
        {"G83 increment", M::Increment, [](auto& o) { o.increment = 0; }, "Increment must be > 0.0",
         "Increment must be > 0.0"},
        {"chip break pause first", M::ChipBreak,
         [](auto& o) {
             // Pause and increment both zero in chip-break mode: the pause error comes first and
             // the increment error is not reported.
             o.pause = 0;
             o.increment = 0;
         },
         "Pause time must be > 0.0", "Pause Time must be > 0.0"},
        {"chip break increment", M::ChipBreak, [](auto& o) { o.increment = 0; },
         "Increment must be > 0.0", "Increment must be > 0.0"},
        {"milled increment", M::Milled, [](auto& o) { o.increment = 0; }, "Increment must be > 0.0",
         "Increment must be > 0.0"},
        {"milled hole diameter", M::Milled, [](auto& o) { o.holeDiameter = 0; },
         "Hole diameter must be > 0.0", "Hole Diameter must be > 0.0"},
        {"milled hole as wide as the tool", M::Milled, [](auto& o) { o.holeDiameter = 3; },
         "The hole diameter must be greater than the Tool diameter",
         "The Hole Diameter must be greater than the Tool Diameter"},
        {"milled plunge", M::Milled, [](auto& o) { o.plungeFeed = 0; }, "Plunge rate must be > 0.0",
         "Plunge rate must be > 0.0"},
        {"milled ignores pause", M::Milled, [](auto& o) { o.pause = 0; }, nullptr, nullptr},
    };
    // A 2 x 2 grid 20 mm apart, wider than the 3 mm tool and the 10 mm milled hole, so no case
    // draws an overlap warning that would break the one-message expectation.
    const LinearGrid grid{.colIncrem = 20, .rowIncrem = 20, .colNumber = 2, .rowNumber = 2};
    // Four holes on a 50 mm circle. The 4 passed in both calls below is the number of drilled
    // holes, nonzero so that no case trips the empty-selection error.
    const CircularPattern circle{.diameter = 50, .holeCount = 4};
    const auto expectOutcome = [](const std::vector<CheckMessage>& messages, const char* error,
                                  const char* name) {
        // With no error expected the list must be empty; the streamed front() is evaluated only
        // when the expectation fails, that is when the list holds something.
        if (!error) {
            EXPECT_TRUE(messages.empty()) << name << ": " << messages.front().text;
            return;
        }
        // ASSERT inside the lambda returns from the lambda only, so a wrong message count skips
        // the comparison for this call and the loop goes on.
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_EQ(messages[0], (CheckMessage{Kind::Error, error})) << name;
    };
    for (const Case& c : cases) {
        DrillingOptions o = validOptions(c.mode);
        c.change(o);
        // Every case runs through both wizards with the same options, each compared with its own
        // wording.
        expectOutcome(checkLinear(grid, 4, o), c.linearError, c.name);
        expectOutcome(checkCircular(circle, 4, o), c.circularError, c.name);
    }
}

// The second argument, the number of drilled holes, is 0 here: a bad diameter or increment is
// reported instead of the empty selection, so geometry is checked first.
TEST(DrillingChecks, GeometryComesFirstAndAnEmptySelectionFails) {
    const DrillingOptions o = validOptions(DrillingMode::Simple);
    EXPECT_EQ(checkCircular({.diameter = 0, .holeCount = 4}, 0, o),
              (std::vector<CheckMessage>{{Kind::Error, "Circle diameter must be > 0.0"}}));
    EXPECT_EQ(checkCircular({.diameter = 10, .holeCount = 4}, 0, o),
              (std::vector<CheckMessage>{{Kind::Error, "No holes included."}}));
    // A zero row increment with two rows fails; the same zero passes with a single row, where no
    // step is taken across it.
    EXPECT_EQ(checkLinear({.colIncrem = 10, .rowIncrem = 0, .colNumber = 2, .rowNumber = 2}, 0, o),
              (std::vector<CheckMessage>{{Kind::Error, "Thre row increment must be > 0.0"}}));
    EXPECT_EQ(checkLinear({.colIncrem = 0, .rowIncrem = 10, .colNumber = 2, .rowNumber = 2}, 0, o),
              (std::vector<CheckMessage>{{Kind::Error, "The column increment must be > 0.0"}}));
    // A single row or column needs no increment across it.
    EXPECT_TRUE(checkLinear({.colIncrem = 10, .colNumber = 2, .rowNumber = 1}, 2, o).empty());
    // A 1 x 1 grid needs no increments, so with nothing drilled the only failure left is the empty
    // selection.
    EXPECT_EQ(checkLinear({.colNumber = 1, .rowNumber = 1}, 0, o),
              (std::vector<CheckMessage>{{Kind::Error, "No holes included."}}));
    // 1000 x 1000 is 1,000,000 grid positions, past the 99999 limit; one checked hole gets past
    // the empty-selection error, and the limit is reported alone.
    EXPECT_EQ(checkLinear({.colNumber = 1000, .rowNumber = 1000}, 1, o),
              (std::vector<CheckMessage>{{Kind::Error, "A grid holds at most 99999 holes."}}));
}

TEST(DrillingChecks, OverlapWarnsAndGenerationGoesOn) {
    // A warning kind rather than an error: passed() below does not count it as a failure.
    const CheckMessage overlap{Kind::OverlapWarning,
                               "The increment is equal or less than the hole diameter."};
    DrillingOptions o = validOptions(DrillingMode::Simple); // tool 3 mm
    // Rows 3 apart (equal to the tool) warn, columns 4 apart do not.
    EXPECT_EQ(checkLinear({.colIncrem = 4, .rowIncrem = 3, .colNumber = 2, .rowNumber = 2}, 4, o),
              std::vector<CheckMessage>{overlap});
    // Toward -X the distance counts, not the sign.
    EXPECT_TRUE(
        checkLinear({.colIncrem = -10, .rowIncrem = 10, .colNumber = 2, .rowNumber = 2}, 4, o)
            .empty());
    // Milled holes compare with the hole diameter; both warnings, then the error.
    o = validOptions(DrillingMode::Milled); // hole 10 mm
    // A zero feed adds a real error, to show that warnings are listed before errors and do not
    // hide them.
    o.feed = 0;
    const auto messages =
        checkLinear({.colIncrem = 10, .rowIncrem = 8, .colNumber = 2, .rowNumber = 2}, 4, o);
    // Columns 10 apart equal the 10 mm hole and rows 8 apart are less, so each direction warns
    // once, both ahead of the feed error.
    EXPECT_EQ(messages, (std::vector<CheckMessage>{
                            overlap, overlap, {Kind::Error, "Feed rate must be > 0.0"}}));
    // passed() fails on any error, while a list holding only overlap warnings passes, which is
    // what lets generation go on.
    EXPECT_FALSE(passed(messages));
    EXPECT_TRUE(passed({overlap}));
    // The circular wizard has no overlap warning.
    EXPECT_TRUE(
        checkCircular({.diameter = 1, .holeCount = 40}, 40, validOptions(DrillingMode::Simple))
            .empty());
}

} // namespace
} // namespace sparvel::drilling
