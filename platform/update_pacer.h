#pragma once
// Spaces out the refreshes of something drawn on screen. A worker may report
// progress thousands of times a second; the operator reads a bar or a label a
// few times a second, and every refresh beyond that only costs drawing time.

#include <cstdint>

namespace sparvel {

class UpdatePacer {
public:
    // Refreshes at most every intervalMs milliseconds.
    explicit UpdatePacer(uint32_t intervalMs) : intervalMs_(intervalMs) {}

    // Whether a refresh at nowMs (a wrapping tick count) is to be shown. The
    // first one is, and so is a final one (the end of the work), so the last
    // figure is never held back; the others once the interval has passed
    // since the last one shown.
    bool due(uint32_t nowMs, bool final = false);
    // How long a refresh at nowMs would wait to be due: 0 when it is due now.
    // A caller that must not lose the last change shows it after that time.
    uint32_t waitMs(uint32_t nowMs) const;
    // The next refresh is shown whenever it comes (a new piece of work starts).
    void reset() { shownAny_ = false; }

private:
    uint32_t intervalMs_;
    uint32_t lastMs_ = 0;
    bool shownAny_ = false;
};

} // namespace sparvel
