/*
 * Colours line-set nodes and keeps the scene's list of attached sets. A set stores grey flags only
 * for its first nodes, and every later node follows the set-wide flag. The scene keeps parent and
 * set pairs and bumps its revision on each change.
 */
#include "toolpath/model/scene.h"

#include <algorithm>

namespace sparvel {

void LineSet::setNodesGrey(int32_t first, int32_t last, bool grey) {
    first = std::max(first, 0);
    last = std::min(last, nodeCount() - 1);
    if (last < first)
        return;
    // Growing to every node, filled with the set-wide flag, keeps the colour of nodes before
    // first. Example: 10 nodes, none stored, setNodesGrey(3, 5, true) stores 10 flags with only 3
    // to 5 grey.
    if (grey_.size() <= static_cast<size_t>(last))
        grey_.resize(nodes_.size(), allGrey_);
    for (int32_t i = first; i <= last; ++i)
        grey_[static_cast<size_t>(i)] = grey;
}

std::optional<TColor> LineSet::singleColour(int32_t count) const {
    const size_t n = static_cast<size_t>(std::clamp(count, 0, nodeCount()));
    const size_t own = std::min(n, grey_.size());
    const bool grey = own > 0 ? grey_[0] : allGrey_;
    for (size_t k = 1; k < own; ++k)
        if (grey_[k] != grey)
            return std::nullopt;
    // Nodes past the stored flags take allGrey_, which must match too.
    if (n > own && allGrey_ != grey)
        return std::nullopt;
    return grey ? kGreyNodeColour : LineColor;
}

void LineSet::setAllGrey(bool grey) {
    allGrey_ = grey;
    // With no stored flags, every node follows allGrey_.
    grey_.clear();
}

void Scene::attach(std::string_view parent, const LineSet* set) {
    children_.push_back({std::string(parent), set, nullptr});
    ++revision_;
}

void Scene::attach(std::string_view parent, const PointSet* set) {
    children_.push_back({std::string(parent), nullptr, set});
    ++revision_;
}

void Scene::detach(const LineSet* set) {
    // Drops every entry with this set, under any parent, and bumps the revision even when none
    // matched.
    std::erase_if(children_, [set](const Child& c) { return c.lines == set; });
    ++revision_;
}

void Scene::detach(const PointSet* set) {
    std::erase_if(children_, [set](const Child& c) { return c.points == set; });
    ++revision_;
}

std::vector<const LineSet*> Scene::lineSets(std::string_view parent) const {
    std::vector<const LineSet*> out;
    for (const Child& c : children_)
        if (c.lines && c.parent == parent)
            out.push_back(c.lines);
    return out;
}

std::vector<const PointSet*> Scene::pointSets(std::string_view parent) const {
    std::vector<const PointSet*> out;
    for (const Child& c : children_)
        if (c.points && c.parent == parent)
            out.push_back(c.points);
    return out;
}

} // namespace sparvel
