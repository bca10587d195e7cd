/*
 * Builds a plain-text report of a loaded toolpath: object counts overall and per tool, each tool's
 * node, contour and feed counts, the extents, total distance and times. The records are walked
 * once in order, and each tool-change record advances the current tool. Every move after a tool
 * change is tallied to that tool as an arc, a rapid or a linear move. Origins are only counted.
 */
#include "toolpath/model/toolpath_summary.h"

#include "platform/numbers.h"
#include "toolpath/model/gcode_lines.h"

#include <vector>

namespace sparvel {

namespace {

struct ToolCounts {
    int lines = 0, arcs = 0, rapids = 0;
};

// An extent whose min.x exceeds max.x holds no point and prints as none. Otherwise it prints min
// then max, with four decimals each.
std::string box(const char* name, TVector3f min, TVector3f max) {
    std::string s = name;
    if (min.x > max.x)
        return s + " none\n";
    for (float v : {min.x, min.y, min.z, max.x, max.y, max.z})
        s += " " + formatFixed(v, 4);
    return s + "\n";
}

} // namespace

std::string formatToolpathSummary(const TGCodeLines& model) {
    const ToolpathStore& store = model.store();
    // One tally per tool, indexed as the store numbers its tools.
    std::vector<ToolCounts> perTool(static_cast<size_t>(store.toolCount()));
    ToolCounts all;
    int origins = 0;
    int toolIndex = -1;
    for (int32_t i = 0; i < store.size(); ++i) {
        switch (store.typeOf(i)) {
        case TObjectType::otToolChange:
            // Tool changes and origins are not moves, so they skip the tallies.
            ++toolIndex;
            continue;
        case TObjectType::otOrigin:
            ++origins;
            continue;
        default:
            break;
        }
        ToolCounts& t = perTool[static_cast<size_t>(toolIndex)];
        // Arcs are tested by kind before the line set, so an arc is never also counted as a rapid.
        if (store.isArc(i))
            ++t.arcs, ++all.arcs;
        else if (store.lineSetOf(i) == LineSetKind::Rapid)
            ++t.rapids, ++all.rapids;
        else
            ++t.lines, ++all.lines;
    }

    std::string out = "TOOLPATH objects=" + std::to_string(store.size()) +
                      " tools=" + std::to_string(store.toolCount()) +
                      " lines=" + std::to_string(all.lines) + " arcs=" + std::to_string(all.arcs) +
                      " rapids=" + std::to_string(all.rapids) +
                      " origins=" + std::to_string(origins) + "\n";
    for (int32_t i = 0; i < store.toolCount(); ++i) {
        const TGraphicTool& tool = store.tool(i);
        const ToolCounts& t = perTool[static_cast<size_t>(i)];
        // Tools print numbered from 1, followed by their own ID. nodes= lists the node counts of
        // the rapid, linear and arc sets.
        out += "TOOL " + std::to_string(i + 1) + " T" + std::to_string(tool.ID()) +
               " line=" + std::to_string(tool.NCLine()) + " lines=" + std::to_string(t.lines) +
               " arcs=" + std::to_string(t.arcs) + " rapids=" + std::to_string(t.rapids) +
               " nodes=" + std::to_string(tool.Rapids().nodeCount()) + "/" +
               std::to_string(tool.LinearFeed().nodeCount()) + "/" +
               std::to_string(tool.ArcFeed().nodeCount()) +
               " contour=" + std::to_string(tool.ContourNodes().count()) +
               " feeds=" + std::to_string(tool.FeedCount()) + "\n";
    }
    out += box("EXTENTS", model.MinExtent(), model.MaxExtent());
    out += box("RAPID_EXTENTS", model.MinExtentT(), model.MaxExtentT());
    out += "DISTANCE " + formatFixed(model.TotalDistance(), 4) + "\n";
    out += "TIME " + formatFixed(model.TotalTime(), 4) + " FIXED " +
           formatFixed(model.FixedTime(), 4) + "\n";
    return out;
}

} // namespace sparvel
