// What the end of a run says, and in which order.

#include "ui_base/session/run_end_reports.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

using R = RunEndReport;

TEST(RunEndReports, EachFaultIsToldInOrderAndALostBoardIsNotCalledAProbeError) {
    struct Case {
        const char* name;
        RunEndFacts facts;
        std::vector<R> told;
    };
    // A probe error together with a failed link gives LinkFailed alone; several faults come in the
    // order Limit, ToolChangeError, LinkFailed.
    const Case cases[] = {
        {"a clean end", {}, {}},
        {"a limit", {.limit = true}, {R::Limit}},
        {"a probe that found nothing", {.probeError = true}, {R::ProbeError}},
        {"a board silent during a probe", {.probeError = true, .linkFailed = true}, {R::LinkFailed}},
        {"everything at once",
         {.limit = true, .probeError = false, .toolChangeError = true, .linkFailed = true},
         {R::Limit, R::ToolChangeError, R::LinkFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole lists makes an extra, missing or reordered report fail the case.
        EXPECT_EQ(runEndReports(c.facts), c.told);
    }
}

} // namespace
} // namespace sparvel
