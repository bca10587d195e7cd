/*
 * Moves an axis's settings between its record in the configuration snapshot and the single frame
 * of edit values, and keeps track of which record the frame belongs to. AxisFrameTabs holds
 * current_ as the index into s.Axis and homeItems_ as the number of home sequence items. Switching
 * tabs stores the frame into the record at the old index before current_ changes, then reloads the
 * frame from the new one.
 */
#include "axis_frame.h"

#include "config/setting_fields.h"

namespace sparvel {

AxisFrameValues GetAxisConfig(const TAxis& axis, int homeSequenceItems) {
    AxisFrameValues f;
    f.Resolution = fields::Resolution.load(axis.resolution);
    f.HPos = fields::HPos.load(axis.HomePosition);
    f.MinLim = fields::MinLim.load(axis.MinLim);
    f.MaxLim = fields::MaxLim.load(axis.MaxLim);
    f.HMOffs = fields::HMOffs.load(axis.HomeOffset);
    f.HmVel = fields::HmVel.load(axis.HomeVelocity1);
    f.negativeHome = axis.ReverseHome;
    f.IsRotational = axis.IsRotary;
    // An index outside the list, such as 5 with 4 items or -1, shows item 0.
    f.homeSequence =
        axis.HomeSequence >= 0 && axis.HomeSequence < homeSequenceItems ? axis.HomeSequence : 0;
    f.BacklashValue = fields::BacklashValue.load(axis.Backlash);
    return f;
}

void StoreAxisConfig(const AxisFrameValues& f, TAxis& axis) {
    axis.resolution = f.Resolution;
    axis.HomePosition = f.HPos;
    axis.MinLim = f.MinLim;
    axis.MaxLim = f.MaxLim;
    axis.HomeOffset = f.HMOffs;
    axis.HomeVelocity1 = f.HmVel;
    axis.ReverseHome = f.negativeHome;
    axis.IsRotary = f.IsRotational;
    axis.HomeSequence = f.homeSequence;
    axis.Backlash = f.BacklashValue;
}

AxisFrameUnits axisFrameUnits(int axis) {
    if (axis >= 3) {
        return {"\u00B0", "Step/\u00B0"};
    }
    return {"mm", "Step/mm"};
}

std::vector<std::string> homeSequenceItems(int numberOfAxes) {
    std::vector<std::string> items;
    for (int i = 1; i <= numberOfAxes; ++i) {
        items.push_back(std::to_string(i));
    }
    return items;
}

void AxisFrameTabs::AxisNumberChange(const ConfigSnapshot& s) {
    homeItems_ = s.numberOfAxes();
    // Resets to tab 0 before loading, so an index past a smaller new number of axes is never used;
    // the frame is not stored first.
    current_ = 0;
    GetAxisConfig(s);
}

void AxisFrameTabs::AxisPgControlChange(ConfigSnapshot& s, int tab) {
    StoreAxisConfig(s);
    current_ = tab;
    GetAxisConfig(s);
}

void AxisFrameTabs::homeSequenceChange(ConfigSnapshot& s, int item) {
    // The new item goes into the frame before the store, so the record gets it together with every
    // other edit still in the frame.
    frame_.homeSequence = item;
    StoreAxisConfig(s);
}

void AxisFrameTabs::StoreAxisConfig(ConfigSnapshot& s) const {
    // at() throws std::out_of_range when current_ is not an index of the snapshot's axes.
    sparvel::StoreAxisConfig(frame_, s.Axis.at(current_));
}

void AxisFrameTabs::GetAxisConfig(const ConfigSnapshot& s) {
    frame_ = sparvel::GetAxisConfig(s.Axis.at(current_), homeItems_);
}

} // namespace sparvel
