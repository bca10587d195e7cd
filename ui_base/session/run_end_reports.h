#pragma once
// What the operator is told when a program run or an MDI line has ended, and
// in which order. A board that stopped answering fails every command at the
// end of a run (a probe finds nothing, a move is never acknowledged): the
// operator is told the link failed, not that the probe did.

#include "machine/event_log.h"

#include <vector>

namespace sparvel {

struct RunEndFacts {
    bool limit = false;           // the board ended at a limit
    bool probeError = false;      // a probe found nothing
    bool toolChangeError = false; // an automatic tool change ended stopped
    bool linkFailed = false;      // the board was lost or stopped answering
};

// The operator is told each cause the event log records.
using RunEndReport = RunEndCause;

std::vector<RunEndReport> runEndReports(const RunEndFacts& facts);

} // namespace sparvel
