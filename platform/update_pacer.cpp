/*
 * Paces refreshes by remembering when the last shown one happened; due records each refresh it
 * lets through, and waitMs measures from that moment.
 */
#include "platform/update_pacer.h"

#include "platform/clock.h"

namespace sparvel {

bool UpdatePacer::due(uint32_t nowMs, bool final) {
    if (shownAny_ && !final && elapsedMs(lastMs_, nowMs) < intervalMs_)
        return false;
    shownAny_ = true;
    lastMs_ = nowMs;
    return true;
}

uint32_t UpdatePacer::waitMs(uint32_t nowMs) const {
    const uint32_t since = elapsedMs(lastMs_, nowMs);
    // For example, with a 200 ms interval and 50 ms since the last shown refresh, the wait is 150;
    // before any refresh is shown it is 0.
    return !shownAny_ || since >= intervalMs_ ? 0 : intervalMs_ - since;
}

} // namespace sparvel
