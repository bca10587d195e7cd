#pragma once
// The drilling program both wizards write into the editor: canned cycles,
// chip-break pecks or milled holes, one line a string.

#include <string>
#include <vector>

#include "wizards/drilling/drilling_options.h"
#include "wizards/drilling/hole_patterns.h"

namespace sparvel::drilling {

enum class WizardKind { Linear, Circular };

struct Hole {
    HolePoint at;
    bool drilled = true; // its item in the exclusion list is checked
};

std::vector<Hole> withChecks(const std::vector<HolePoint>& points,
                             const std::vector<bool>& checked);

// The lines of the program, "G80" last. Expects options that passed the
// wizard's checks (at least one drilled hole, the values the checks demand).
std::vector<std::string> drillingProgram(WizardKind kind, const std::vector<Hole>& holes,
                                         const DrillingOptions& options);
// One text, a line ending after every line.
std::string programText(const std::vector<std::string>& lines);

// The spiral that widens a milled hole at the current depth: half circles
// along Y from the centre, alternately above and below it, each one spacing
// wider, until the last upward one ends at py + lastRadius; then the full
// circle there and a half circle back to the centre. Needs spacing > 0.
void makePocket(std::vector<std::string>& code, double spacing, double lastRadius, double py,
                bool upperArc, Orientation orientation, double feed);

// The box the tool centre stays in: the drilled holes (widened by the milled
// hole's last radius), from the depth up to the safe height.
struct Extents {
    double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};
Extents drillingExtents(const std::vector<Hole>& holes, const DrillingOptions& options);

} // namespace sparvel::drilling
