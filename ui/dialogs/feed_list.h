#pragma once
// The feed finder's rows: every feed rate of the compiled program, tool by
// tool, in the order the feeds were recorded.

#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

class TGCodeLines;

struct FeedListItem {
    int32_t tool = 0; // the tool's ID
    int32_t line = 0; // 1-based source line
    std::string feed; // fixed point, 3 decimals

    bool operator==(const FeedListItem&) const = default;
};

std::vector<FeedListItem> feedList(const TGCodeLines& model);

} // namespace sparvel
