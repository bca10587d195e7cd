/*
 * Builds the program lines from the holes and options. drillingProgram keeps only the drilled
 * holes and hands them to one writer by mode: canned cycles for Simple, Pause and Increment,
 * explicit pecks for ChipBreak, and spiral pockets for Milled. It then ends the program with G80.
 * Each writer opens with the tool change and spindle line and formats every number through num.
 * drillingExtents reads the same holes and options separately to bound where the tool centre goes.
 */
#include "wizards/drilling/drilling_program.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/numbers.h"

namespace sparvel::drilling {

namespace {

// A coordinate that rounds to zero is written without a sign: a rotated or
// circular hole on an axis lands a hair either side of it.
std::string num(double value, int decimals) {
    std::string text = formatFixed(value, decimals);
    // A text of only minus signs, zeros and points, such as "-0.0000", loses its minus; "-0.5000"
    // keeps it.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string xy(const HolePoint& p) {
    return "X" + num(p.x, 4) + " Y" + num(p.y, 4);
}

std::string spindleLine(const DrillingOptions& o) {
    // With coolant on, the two words run together as "M3M8".
    return std::string("M3") + (o.coolant ? "M8" : "") + " S" + num(o.spindleSpeed, 5);
}

std::string toolLine(const DrillingOptions& o) {
    // Index 0 is written T1M6.
    return "T" + std::to_string(o.toolIndex + 1) + "M6";
}

double bottomOf(const DrillingOptions& o) {
    // A depth of 5 and a depth of -5 both give -5.
    return -std::fabs(o.depth);
}

std::vector<const Hole*> drilledHoles(const std::vector<Hole>& holes) {
    // Pointers into `holes`: the caller's vector must outlive the result.
    std::vector<const Hole*> drilled;
    for (const Hole& h : holes)
        if (h.drilled)
            drilled.push_back(&h);
    return drilled;
}

void cannedCycles(std::vector<std::string>& code, const std::vector<const Hole*>& holes,
                  const DrillingOptions& o) {
    code.push_back(o.retractMode == RetractMode::G98 ? "G98" : "G99");
    code.push_back(toolLine(o));
    code.push_back(spindleLine(o));
    // Depth and retract plane are written once, on the first hole's cycle line.
    const std::string zr = " Z" + num(bottomOf(o), 4) + " R" + num(o.safeHeight, 4);
    const std::string f = " F" + num(o.feed, 3);
    bool first = true;
    for (const Hole* h : holes) {
        if (!first) {
            // The cycle is modal: a position alone drills the next hole.
            code.push_back(xy(h->at));
            continue;
        }
        first = false;
        // Any mode other than Pause and Increment writes G81.
        switch (o.mode) {
        case DrillingMode::Pause:
            code.push_back("G82 " + xy(h->at) + zr + " P" + num(o.pause, 3) + f);
            break;
        case DrillingMode::Increment:
            // The peck increment is written unsigned; the pause above is written as given.
            code.push_back("G83 " + xy(h->at) + zr + " Q" + num(std::fabs(o.increment), 4) + f);
            break;
        default:
            code.push_back("G81 " + xy(h->at) + zr + f);
            break;
        }
    }
}

// Pecks count from Z 0, not from the safe height. The first feed line of each
// hole names G1 itself: it follows the rapid to the hole, and a bare "Z.."
// there would plunge at rapid.
void chipBreak(std::vector<std::string>& code, const std::vector<const Hole*>& holes,
               const DrillingOptions& o) {
    code.push_back(toolLine(o));
    code.push_back(spindleLine(o));
    const double bottom = bottomOf(o);
    // Capped at the depth so that a peck never passes it: a depth of 1 with an increment of 2
    // pecks once, to -1.
    const double inc = std::min(std::fabs(o.increment), std::fabs(bottom));
    // Written as a negated test so that a NaN increment is refused too; a zero depth or zero
    // increment also throws.
    if (!(inc > 0))
        throw std::invalid_argument("chip break needs an increment and a depth");
    const std::string dwell = " G4 P" + num(std::fabs(o.pause), 3);
    const std::string safe = "G0 Z" + num(o.safeHeight, 4);
    // Feed is modal: only the very first peck of the program carries F.
    bool feedSet = false;
    for (const Hole* h : holes) {
        code.push_back(safe);
        code.push_back("G0 " + xy(h->at));
        bool firstOfHole = true;
        auto peck = [&](double z) {
            std::string line = "Z" + num(z, 4) + dwell;
            if (firstOfHole)
                line = "G1 " + line;
            if (!feedSet)
                line += " F" + num(o.feed, 3);
            code.push_back(line);
            firstOfHole = false;
            feedSet = true;
        };
        double z = o.safeHeight;
        // The first test starts from the safe height. With safe height 2, depth 5 and increment 2,
        // the pecks go to -2 and -4. The next, -6, would pass -5, so the loop stops and the last
        // peck goes to -5.
        for (int pecks = 1; z - inc > bottom; ++pecks) {
            // Multiplied, not summed, so that a fine increment lands on its depths.
            z = -pecks * inc;
            peck(z);
        }
        // Skipped when the last multiple landed exactly on the bottom.
        if (z > bottom)
            peck(bottom);
    }
    code.push_back(safe);
}

void milled(std::vector<std::string>& code, const std::vector<const Hole*>& holes,
            const DrillingOptions& o, WizardKind kind) {
    code.push_back(toolLine(o));
    code.push_back(spindleLine(o));
    const std::string safe = "G0 Z" + num(o.safeHeight, 4);
    // Up to the safe height before the first rapid across the work, in
    // both wizards: the tool may stand anywhere when the program starts.
    code.push_back(safe);
    // A 50 % overlap with a 3 mm tool gives 1.5 mm between turns of the spiral; a 10 mm hole with
    // that tool gives a last radius of 3.5 mm.
    const double spacing = (100.0 - o.overlapPercent) * o.toolDiameter / 100.0;
    const double lastRadius = (o.holeDiameter - o.toolDiameter) / 2.0;
    const double bottom = bottomOf(o);
    const double inc = std::fabs(o.increment);
    // A zero or NaN increment would never step down, so it is refused here.
    if (!(inc > 0))
        throw std::invalid_argument("a milled hole needs an increment");
    for (const Hole* h : holes) {
        code.push_back("G0 " + xy(h->at));
        double z = 0;
        // Levels step down by the increment, and the max stops them exactly at the bottom: depth 5
        // with increment 2 gives -2, -4 and -5. A depth of 0 gives no level, since 0 already
        // equals -0.
        for (int level = 1; z != bottom; ++level) {
            z = std::max(-level * inc, bottom);
            code.push_back("G1 Z" + num(z, 4) + " F" + num(o.plungeFeed, 3));
            // Only Y is passed: the arcs move along Y with X left where the rapid put it, and each
            // level's spiral starts and ends at the hole centre.
            makePocket(code, spacing, lastRadius, h->at.y, true, o.orientation, o.feed);
        }
        code.push_back(safe);
    }
    // After the last hole's own retract, the linear wizard writes the safe line once more.
    if (kind == WizardKind::Linear)
        code.push_back(safe);
}

} // namespace

std::vector<Hole> withChecks(const std::vector<HolePoint>& points,
                             const std::vector<bool>& checked) {
    std::vector<Hole> holes;
    holes.reserve(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        holes.push_back({points[k], k < checked.size() && checked[k]});
    return holes;
}

void makePocket(std::vector<std::string>& code, double spacing, double lastRadius, double py,
                bool upperArc, Orientation orientation, double feed) {
    // Negated tests, so that NaN is refused as well as zero and below.
    if (!(spacing > 0) || !(lastRadius > 0))
        throw std::invalid_argument("a milled hole needs a positive spacing and radius");
    // One word serves every arc, so the whole pocket turns one way.
    const std::string word = orientation == Orientation::CW ? "G2" : "G3";
    double step = 0;
    double y = py;
    double yprev = py;
    bool first = true;
    bool upper = upperArc;
    bool done = false;
    while (!done) {
        step += spacing;
        if (upper) {
            // Only an upward half circle can end the spiral, and the one that would pass py +
            // lastRadius is cut short to end there. With spacing 1.5, lastRadius 3.5 and py 0, the
            // arcs end at Y 1.5, -1.5, 3 and -3, and then 4.5 is cut to 3.5.
            if (y + step - py > lastRadius) {
                step = py + lastRadius - yprev;
                done = true;
            }
            y += step;
        } else {
            y -= step;
        }
        // j is the centre's offset from the arc's start along Y, half the move, so each centre
        // lies midway between the arc's ends.
        const double j = (y - yprev) / 2;
        yprev = y;
        std::string line = word + " Y" + num(y, 4) + " j" + num(j, 4);
        // Feed is given once, on the first arc.
        if (first)
            line += " F" + num(feed, 3);
        code.push_back(line);
        first = false;
        upper = !upper;
    }
    // Same start and end Y with the centre at py: a full circle of radius lastRadius, 3.5 in the
    // trace above.
    code.push_back(word + " Y" + num(y, 4) + " j" + num(py - y, 4));
    // Then a half circle back to the centre, leaving the tool where the next level's spiral
    // begins.
    code.push_back(word + " Y" + num(py, 4) + " j" + num((py - y) / 2, 4));
}

std::vector<std::string> drillingProgram(WizardKind kind, const std::vector<Hole>& holes,
                                         const DrillingOptions& options) {
    std::vector<std::string> code;
    const std::vector<const Hole*> drilled = drilledHoles(holes);
    switch (options.mode) {
    case DrillingMode::ChipBreak:
        chipBreak(code, drilled, options);
        break;
    case DrillingMode::Milled:
        milled(code, drilled, options, kind);
        break;
    default:
        cannedCycles(code, drilled, options);
        break;
    }
    // Written after every mode, not only after canned cycles.
    code.push_back("G80");
    return code;
}

std::string programText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

Extents drillingExtents(const std::vector<Hole>& holes, const DrillingOptions& options) {
    Extents e;
    // With no drilled hole, the X and Y bounds stay at 0 and only the milled widening and Z apply.
    bool any = false;
    for (const Hole& h : holes) {
        if (!h.drilled)
            continue;
        if (!any) {
            e.minX = e.maxX = h.at.x;
            e.minY = e.maxY = h.at.y;
            any = true;
        }
        e.minX = std::min(e.minX, h.at.x);
        e.maxX = std::max(e.maxX, h.at.x);
        e.minY = std::min(e.minY, h.at.y);
        e.maxY = std::max(e.maxY, h.at.y);
    }
    if (options.mode == DrillingMode::Milled) {
        // Clamped at 0 so that a tool wider than the hole does not shrink the box.
        const double r = std::max(0.0, (options.holeDiameter - options.toolDiameter) / 2.0);
        e.minX -= r;
        e.maxX += r;
        e.minY -= r;
        e.maxY += r;
    }
    // The same bottom as the program uses; the top is the safe height as given.
    e.minZ = -std::fabs(options.depth);
    e.maxZ = options.safeHeight;
    return e;
}

ModeOptions optionsOf(DrillingMode mode) {
    switch (mode) {
    case DrillingMode::Pause:
        return {true, false, false};
    case DrillingMode::Increment:
        return {false, true, false};
    case DrillingMode::ChipBreak:
        return {true, true, false};
    case DrillingMode::Milled:
        return {false, true, true};
    // Simple uses none of the optional fields.
    default:
        return {};
    }
}

} // namespace sparvel::drilling
