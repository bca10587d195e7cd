/*
 * Keeps the cuts in two parallel vectors, paths and infos; every add and erase changes both
 * together, so one index names the same cut in each. The hover (temp_) and the selection are
 * indices into these vectors. Clearing and removing reset both, because later indices shift. The
 * editing actions touch only the selected cut.
 */
#include "wizards/tube/tube_cut_list.h"

namespace sparvel::tube {

size_t TubeCutList::add(Cut cut) {
    paths_.push_back(std::move(cut.path));
    infos_.push_back(cut.info);
    return paths_.size() - 1;
}

void TubeCutList::clearpaths() {
    paths_.clear();
    infos_.clear();
    selection_.reset();
    temp_.reset();
}

Vec3 TubeCutList::marker(size_t index) const {
    const CutPath& p = paths_.at(index);
    if (p.points.empty())
        return {p.xPosition, 0, 0};
    return scenePoint(p, p.points.front());
}

PathLook TubeCutList::look(size_t index) const {
    if (selection_ == index)
        return PathLook::Selected;
    if (temp_ == index)
        return PathLook::Hovered;
    return PathLook::Idle;
}

void TubeCutList::hover(std::optional<size_t> picked) {
    // An index past the end counts as no path, so look() and click() never get an index that is
    // out of range.
    if (picked && *picked >= paths_.size())
        picked.reset();
    temp_ = picked;
}

void TubeCutList::click() {
    if (!temp_)
        return;
    // Clicking the selected path again deselects it. Either way the hover is used up until the
    // pointer moves again.
    if (selection_ == temp_)
        selection_.reset();
    else
        selection_ = temp_;
    temp_.reset();
}

void TubeCutList::RemovePath() {
    if (!selection_)
        return;
    const auto at = static_cast<std::ptrdiff_t>(*selection_);
    paths_.erase(paths_.begin() + at);
    infos_.erase(infos_.begin() + at);
    // The later indices shift down by one, so both stored indices are dropped rather than left
    // pointing at a different cut.
    selection_.reset();
    temp_.reset();
}

void TubeCutList::setPosition(double value, bool relative) {
    if (!selection_)
        return;
    CutPath& p = paths_[*selection_];
    p.xPosition = static_cast<float>(relative ? p.xPosition + value : value);
}

std::optional<size_t> TubeCutList::duplicate(double value, bool relative) {
    if (!selection_)
        return std::nullopt;
    CutPath copy = paths_[*selection_];
    copy.xPosition = static_cast<float>(relative ? copy.xPosition + value : value);
    const size_t index = add({std::move(copy), infos_[*selection_]});
    selection_ = index;
    temp_.reset();
    return index;
}

void TubeCutList::setRotation(double degrees) {
    if (selection_)
        paths_[*selection_].rotation = degrees;
}

void TubeCutList::setDirection(bool left) {
    if (!selection_)
        return;
    CutPath& p = paths_[*selection_];
    const TCutInfo& info = infos_[*selection_];
    switch (info.ctype) {
    case TCutType::ctCut:
    case TCutType::ctHole:
        p.roll = left ? 0 : 180;
        break;
    case TCutType::ctanglecut:
        // For an angled cut, "Destra" rolls it by minus twice its angle: an angle of 30 gives a
        // roll of -60. "Sinistra" always sets the roll back to 0.
        p.roll = left ? 0 : -2 * info.angle;
        break;
    case TCutType::ctright:
    case TCutType::ctRectangle:
        break;
    }
}

bool TubeCutList::directionIsRight() const {
    return selection_ && paths_[*selection_].roll != 0;
}

} // namespace sparvel::tube
