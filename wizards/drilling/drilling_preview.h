#pragma once
// Where the previews put their marks on the 200 x 200 pixel paint box. Both
// are schematic: the grid shows rows and columns in machining order, not to
// scale; the circle shows the holes' angles on a circle of fixed size.

#include <optional>
#include <vector>

namespace sparvel::drilling {

inline constexpr int kPreviewSize = 200;

struct PreviewPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PreviewPoint&, const PreviewPoint&) = default;
};

enum class MarkRole { First, Last, Other };

struct PreviewMark {
    PreviewPoint at;
    MarkRole role = MarkRole::Other;
    friend bool operator==(const PreviewMark&, const PreviewMark&) = default;
};

struct PreviewLine {
    PreviewPoint from;
    PreviewPoint to;
    friend bool operator==(const PreviewLine&, const PreviewLine&) = default;
};

struct LinearPreview {
    int radius = 1;
    std::vector<PreviewMark> marks; // drilled holes only
    std::vector<PreviewLine> rowLinks;
    int drilledCount = 0;
};

// `checked` holds one flag a hole in machining order.
LinearPreview linearPreview(int rows, int cols, const std::vector<bool>& checked);

struct CircularPreview {
    PreviewPoint centre{100, 100};
    int radius = 90;
    PreviewPoint start;
    std::optional<PreviewPoint> end; // only for an arc
    std::vector<PreviewPoint> holes; // drilled holes only
};

// `anglesDeg` holds one angle a hole, `checked` one flag a hole.
CircularPreview circularPreview(const std::vector<double>& anglesDeg, double a1, double a2,
                                bool fullCircle, const std::vector<bool>& checked);

} // namespace sparvel::drilling
