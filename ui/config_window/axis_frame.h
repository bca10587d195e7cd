#pragma once
// The axis tab "Machine": one frame of axis fields shared by the six axis tabs.
// The frame holds the shown axis's values while the operator edits them; they
// go back into the axis record when another axis tab is shown, the home
// sequence changes, or the configuration is saved.

#include "config/config_snapshot.h"

#include <string>
#include <vector>

namespace sparvel {

// The frame's fields, named as its controls.
struct AxisFrameValues {
    double Resolution = 0;
    double HPos = 0;
    double MinLim = 0;
    double MaxLim = 0;
    double HMOffs = 0;
    double HmVel = 0;
    bool negativeHome = false;
    bool IsRotational = false;
    int homeSequence = 0; // item index
    double BacklashValue = 0;

    bool operator==(const AxisFrameValues&) const = default;
};

// Record to frame, each number as its field shows it; a home sequence that is
// not among the `homeSequenceItems` items shows the first.
AxisFrameValues GetAxisConfig(const TAxis& axis, int homeSequenceItems);
// Frame to record.
void StoreAxisConfig(const AxisFrameValues& frame, TAxis& axis);

// The units the frame shows for an axis (untranslated): "mm" and "Step/mm" for
// X, Y, Z; the degree sign and "Step/°" for A, B, C.
struct AxisFrameUnits {
    std::string length;
    std::string resolution;
};
AxisFrameUnits axisFrameUnits(int axis);

// The home sequence items "1" .. n.
std::vector<std::string> homeSequenceItems(int numberOfAxes);

// The axis tabs and the frame between them.
class AxisFrameTabs {
public:
    // The number of axes was applied: axis tab 0 shows, and the frame is reloaded
    // from its record (edits not yet stored are dropped).
    void AxisNumberChange(const ConfigSnapshot& s);
    // Another axis tab: the frame goes into the shown axis, then shows `tab`.
    void AxisPgControlChange(ConfigSnapshot& s, int tab);
    // The home sequence changed: the frame is stored at once.
    void homeSequenceChange(ConfigSnapshot& s, int item);
    // Frame into the shown axis record (Save).
    void StoreAxisConfig(ConfigSnapshot& s) const;
    // Frame from the shown axis record.
    void GetAxisConfig(const ConfigSnapshot& s);

    int CurrAxisConf() const { return current_; }
    const AxisFrameValues& frame() const { return frame_; }
    AxisFrameValues& frame() { return frame_; }
    int homeSequenceCount() const { return homeItems_; }

private:
    int current_ = 0;
    int homeItems_ = 5; // the placeholder items until the number of axes is applied
    AxisFrameValues frame_;
};

} // namespace sparvel
