// The order of the close questions: which are asked in each state, and what
// the operator's answers decide.

#include "ui/main_window/close_decision.h"

#include <gtest/gtest.h>

#include <string>

namespace sparvel {
namespace {

struct Case {
    const char* what;
    CloseState state;
    bool yesEnabled; // answer to "Are you sure you want to close?"
    bool saveOk;     // the save prompt allowed closing
    bool yesSD;      // answer to the card-run question
    bool closes;
    const char* asked; // h = stop hint, e = enabled, s = save, d = card run
};

TEST(CloseDecision, AsksInOrderAndStopsAtTheFirstRefusal) {
    const Case cases[] = {
        {"idle, nothing to ask", {false, false, false}, false, true, false, true, "s"},
        {"running with the machine enabled: only the hint",
         {true, true, false},
         true,
         true,
         true,
         false,
         "h"},
        {"enabled, operator says No", {true, false, false}, false, true, true, false, "e"},
        {"enabled, Yes, then save prompt", {true, false, false}, true, true, true, true, "es"},
        {"save prompt cancelled", {false, false, false}, true, false, true, false, "s"},
        {"card run, Yes leaves it running", {false, false, true}, true, true, true, true, "sd"},
        {"card run, No keeps the window", {false, false, true}, true, true, false, false, "sd"},
        {"card run after a cancelled save: not asked", {false, false, true}, true, false, true,
         false, "s"},
        {"enabled card run, all yes", {true, false, true}, true, true, true, true, "esd"},
    };
    for (const Case& c : cases) {
        std::string asked;
        CloseQuestions ask;
        ask.showStopHint = [&] { asked += 'h'; };
        ask.confirmEnabledClose = [&] {
            asked += 'e';
            return c.yesEnabled;
        };
        ask.checkFileSave = [&] {
            asked += 's';
            return c.saveOk;
        };
        ask.confirmLeaveSDRun = [&] {
            asked += 'd';
            return c.yesSD;
        };
        EXPECT_EQ(mayClose(c.state, ask), c.closes) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

} // namespace
} // namespace sparvel
