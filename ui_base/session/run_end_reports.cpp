/*
 * Builds the ordered list of causes the operator is told about when a run ends, giving an empty
 * vector when no fact is set.
 */
#include "ui_base/session/run_end_reports.h"

namespace sparvel {

std::vector<RunEndReport> runEndReports(const RunEndFacts& facts) {
    std::vector<RunEndReport> out;
    if (facts.limit)
        out.push_back(RunEndReport::Limit);
    // The probe error is left out when the link failed, so that only the link report explains it.
    if (facts.probeError && !facts.linkFailed)
        out.push_back(RunEndReport::ProbeError);
    if (facts.toolChangeError)
        out.push_back(RunEndReport::ToolChangeError);
    if (facts.linkFailed)
        out.push_back(RunEndReport::LinkFailed);
    return out;
}

} // namespace sparvel
