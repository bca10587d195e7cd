#include "wizards/drilling/drilling_checks.h"

#include <cmath>

#include "platform/translation.h"

namespace sparvel::drilling {

namespace {

using Kind = CheckMessage::Kind;

// The texts that differ between the two wizards' checks of the hole.
struct HoleTexts {
    std::string depth;
    std::string pause;
    std::string holeDiameter;
    std::string notWiderThanTool;
};

// Stops at the first failing check; its message goes after any warnings.
class Checks {
public:
    std::vector<CheckMessage> messages;

    bool failed() const { return !messages.empty() && messages.back().kind == Kind::Error; }
    void failWhen(bool failing, const std::string& text) {
        if (!failed() && failing)
            messages.push_back({Kind::Error, text});
    }
    // A field "must be > 0.0" fails only at 0: the generator takes the sign
    // off depths, increments and dwells.
    void nonZero(double value, const std::string& text) { failWhen(value == 0, text); }
    void warnWhen(bool warning, const std::string& text) {
        if (!failed() && warning)
            messages.push_back({Kind::OverlapWarning, text});
    }

    void holeAndMode(const DrillingOptions& o, int64_t drilledHoles, const HoleTexts& t) {
        failWhen(drilledHoles < 1, _("No holes included."));
        nonZero(o.depth, t.depth);
        // Canned cycles rapid down to this height, pecks and spirals start
        // from it: at or below the work's face the tool would plunge at rapid.
        failWhen(!(o.safeHeight > 0), _("Safe height must be > 0.0"));
        nonZero(o.feed, _("Feed rate must be > 0.0"));
        nonZero(o.spindleSpeed, _("Spindle speed must be > 0.0"));
        switch (o.mode) {
        case DrillingMode::Pause:
            nonZero(o.pause, t.pause);
            break;
        case DrillingMode::Increment:
            nonZero(o.increment, _("Increment must be > 0.0"));
            break;
        case DrillingMode::ChipBreak:
            nonZero(o.pause, t.pause);
            nonZero(o.increment, _("Increment must be > 0.0"));
            break;
        case DrillingMode::Milled:
            nonZero(o.increment, _("Increment must be > 0.0"));
            nonZero(o.holeDiameter, t.holeDiameter);
            failWhen(!(o.holeDiameter > o.toolDiameter), t.notWiderThanTool);
            nonZero(o.plungeFeed, _("Plunge rate must be > 0.0"));
            break;
        default:
            break;
        }
    }
};

} // namespace

std::vector<CheckMessage> checkLinear(const LinearGrid& grid, int64_t drilledHoles,
                                      const DrillingOptions& o) {
    Checks c;
    const double d = o.mode == DrillingMode::Milled ? o.holeDiameter : o.toolDiameter;
    // Rows may run toward -Y and columns toward -X: the distance counts.
    const auto overlap = [&](double increment) {
        c.warnWhen(!(std::fabs(increment) > d),
                   _("The increment is equal or less than the hole diameter."));
    };
    c.failWhen(gridHoleCount(grid) > kMaxGridHoles, _("A grid holds at most 99999 holes."));
    if (grid.rowNumber > 1) {
        c.nonZero(grid.rowIncrem, _("Thre row increment must be > 0.0"));
        overlap(grid.rowIncrem);
    }
    if (grid.colNumber > 1) {
        c.nonZero(grid.colIncrem, _("The column increment must be > 0.0"));
        overlap(grid.colIncrem);
    }
    c.holeAndMode(o, drilledHoles,
                  {_("Hole Depth must be > 0.0"), _("Pause time must be > 0.0"),
                   _("Hole diameter must be > 0.0"),
                   _("The hole diameter must be greater than the Tool diameter")});
    return c.messages;
}

std::vector<CheckMessage> checkCircular(const CircularPattern& pattern, int64_t drilledHoles,
                                        const DrillingOptions& o) {
    Checks c;
    c.nonZero(pattern.diameter, _("Circle diameter must be > 0.0"));
    c.holeAndMode(o, drilledHoles,
                  {_("Holes Depth must be > 0.0"), _("Pause Time must be > 0.0"),
                   _("Hole Diameter must be > 0.0"),
                   _("The Hole Diameter must be greater than the Tool Diameter")});
    return c.messages;
}

bool passed(const std::vector<CheckMessage>& messages) {
    return messages.empty() || messages.back().kind != Kind::Error;
}

} // namespace sparvel::drilling
