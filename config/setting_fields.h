#pragma once
// What each settings control does to its value. The window's controls and the
// settings readers share these, so that a value loaded from a file is the value
// the operator would see in the field.

#include <cstdint>
#include <string>

namespace sparvel {

// A numeric entry field: shown with `decimals` decimals; minimum and maximum both
// 0 mean no limit.
struct NumberField {
    int decimals = 0;
    double minimum = 0;
    double maximum = 0;

    bool limited() const { return minimum != 0 || maximum != 0; }
    // A value put into the field by the program: it passes through the field's
    // text, so it comes back rounded to the field's decimals. It is not clamped.
    double load(double value) const;
    // The operator leaves the field: a value outside the limits becomes the
    // nearer limit (the window beeps and keeps the focus when `clamped`).
    struct Left {
        double value;
        bool clamped;
    };
    Left leave(double value) const;
    // The field's text for a value.
    std::string text(double value) const;
};

// A choice list or radio group. A loaded index outside the items is never kept:
// it becomes `fallback`, the item that means "none" where the list has one, else
// the setting's default.
struct ChoiceField {
    int count = 0;
    int fallback = 0;

    int load(int64_t index) const;
    constexpr ChoiceField withFallback(int item) const { return {count, item}; }
};

// A track bar: positions outside its range are moved to the nearer end.
struct TrackBarField {
    int minimum = 0;
    int maximum = 0;

    int load(int64_t position) const;
};

// The controls of the store, with the decimals, limits and items the operator
// sees; named as the controls are.
namespace fields {
// Program options
inline constexpr ChoiceField Language{3, 0};
inline constexpr NumberField GridStep{2, 0, 0};
inline constexpr NumberField GridZPos{2, 0, 0};
inline constexpr NumberField TipSize{0, 0, 16};
inline constexpr ChoiceField InitialView{2, 1};
inline constexpr ChoiceField ReductionValue{4, 0};
inline constexpr NumberField InitialFeedRate{2, 0, 200000};
inline constexpr NumberField InitialSpindleSpeed{2, 0, 200000};
inline constexpr NumberField RadiusTolerance{3, 0.005, 0.1};
inline constexpr TrackBarField DROSIze{20, 40};
// Axes
inline constexpr ChoiceField AxisNumber{5, 1};
inline constexpr NumberField Contouring{0, 0, 180};
inline constexpr NumberField HmVelDiv{0, 1, 200};
inline constexpr NumberField HomeDecDist{0, 0, 40};
inline constexpr NumberField MaxArcRadius{2, 0.01, 100000};
inline constexpr NumberField MinArcVel{2, 0.01, 100000};
inline constexpr NumberField AxisOrigin{3, 0, 0}; // AAxisOriginX .. CAxisOriginZ
inline constexpr ChoiceField AxisAlong{3, 0};     // default per axis: 0, 1, 2
// Axis frame
inline constexpr NumberField Resolution{7, 1, 1000000};
inline constexpr NumberField HPos{3, 0, 0};
inline constexpr NumberField MinLim{3, 0, 0};
inline constexpr NumberField MaxLim{3, 0, 0};
inline constexpr NumberField HMOffs{3, 0, 0};
inline constexpr NumberField HmVel{0, 0, 100};
inline constexpr NumberField BacklashValue{3, 0, 100};
// Tool change
inline constexpr ChoiceField ToolChangeMode{3, 0};
inline constexpr NumberField SensorDimension{3, 0, 0}; // SensorHeight, SensorWidth
inline constexpr NumberField SensorCoord{3, 0, 0};     // SensorCoordX, SensorCoordY
inline constexpr ChoiceField SensorShape{2, 0};
inline constexpr ChoiceField ZZeroType{2, 0};
inline constexpr NumberField SpindleStartTime{1, 0.1, 10000};
inline constexpr NumberField ToolMeasureSpeed{2, 1, 100000};
inline constexpr NumberField TCCoord{3, 0, 0}; // TCXCoord, TCYCoord, TCZCoord
inline constexpr ChoiceField ManualTCOutput{5, 0};
inline constexpr ChoiceField SpindleWaitInput{9, 0};
// Digitizer
inline constexpr NumberField ProbeTipRadius{3, 0, 100};
inline constexpr NumberField ApproachVelocity{0, 0, 100};
inline constexpr NumberField DetachVelocity{0, 0, 100};
inline constexpr TrackBarField ScanAccelOvr{5, 20};
inline constexpr ChoiceField ScanAxis{2, 0};
// Jog
inline constexpr NumberField JogSpeed{2, 0, 0};    // JS1 .. JS5
inline constexpr NumberField JogDistance{3, 0, 0}; // JD1 .. JD5
inline constexpr NumberField MaxJogDist{3, 0, 0};
// Inputs and outputs
inline constexpr ChoiceField FilterChoice{16, 0}; // the input filters' steps
inline constexpr ChoiceField ContactType{2, 0};   // "NO", "NC"
inline constexpr ChoiceField OutputChoice{9, 0};  // "None", "0" .. "7"
inline constexpr ChoiceField InputChoice{9, 0};   // "None", "0" .. "7"
inline constexpr NumberField SpindleSpeedMax{0, 1, 200000};
inline constexpr NumberField THCZMaxVel{0, 1, 100};
inline constexpr TrackBarField THCAccel{5, 200};
} // namespace fields

} // namespace sparvel
