/*
 * Flattens the model into one item per feed, in tool order and then feed order, skipping null
 * tools and formatting each feed rate to three decimals.
 */
#include "ui/dialogs/feed_list.h"

#include "platform/numbers.h"
#include "toolpath/model/gcode_lines.h"

namespace sparvel {

std::vector<FeedListItem> feedList(const TGCodeLines& model) {
    std::vector<FeedListItem> items;
    for (int32_t t = 0; t < model.GetToolCount(); ++t) {
        const TGraphicTool* tool = model.GetTool(t);
        if (!tool)
            continue;
        for (int32_t f = 0; f < tool->FeedCount(); ++f) {
            const TFeedInfo info = tool->Feed(f);
            items.push_back({tool->ID(), info.Row, formatFixed(info.Feed, 3)});
        }
    }
    return items;
}

} // namespace sparvel
