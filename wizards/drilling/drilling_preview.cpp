/*
 * Turns hole counts, angles and exclusion flags into pixel positions for the two previews. The
 * grid layout spaces rows and columns evenly over the box and walks them in the same serpentine
 * order as the hole list, so flag k lands on hole k. The circle layout places each checked angle
 * on the fixed circle. Neither uses the holes' real coordinates.
 */
#include "wizards/drilling/drilling_preview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sparvel::drilling {

namespace {

bool isChecked(const std::vector<bool>& checked, size_t k) {
    // A flag list shorter than the holes leaves the rest unchecked.
    return k < checked.size() && checked[k];
}

PreviewPoint onCircle(const CircularPreview& p, double angleDeg) {
    const double a = angleDeg * std::numbers::pi / 180.0;
    // Screen Y runs downward: counter-clockwise on the machine is
    // counter-clockwise on the screen too.
    return {p.centre.x + p.radius * std::cos(a), p.centre.y - p.radius * std::sin(a)};
}

} // namespace

LinearPreview linearPreview(int rows, int cols, const std::vector<bool>& checked) {
    LinearPreview out;
    if (rows < 1 || cols < 1)
        return out;
    const double xStep = double(kPreviewSize) / (cols + 1);
    const double yStep = double(kPreviewSize) / (rows + 1);
    const int most = std::max(rows, cols);
    // Integer division: 4 columns by 3 rows gives 50 / 4 = 12 pixels, and above 50 in either count
    // the marks shrink to 1.
    out.radius = most > 50 ? 1 : 50 / most;
    size_t k = 0;
    std::optional<PreviewPoint> lastOfRow;
    for (int r = 1; r <= rows; ++r) {
        // Row 1 sits at the bottom: with 3 rows yStep is 50, so the rows fall at y 150, 100 and
        // 50.
        const double y = kPreviewSize - std::round(r * yStep);
        bool firstInRow = true;
        // k counts every position, checked or not, so it stays in step with the flags.
        for (int step = 0; step < cols; ++step, ++k) {
            const int c = r % 2 == 1 ? step + 1 : cols - step;
            const PreviewPoint at{std::round(c * xStep), y};
            // Kept even for an unchecked hole: the link into the next row starts from this
            // position.
            if (step == cols - 1 && r < rows)
                lastOfRow = at;
            if (!isChecked(checked, k))
                continue;
            // Only the first checked hole of each row after the first gets a link.
            if (firstInRow && r > 1 && lastOfRow)
                out.rowLinks.push_back({*lastOfRow, at});
            firstInRow = false;
            out.marks.push_back({at, MarkRole::Other});
        }
    }
    if (!out.marks.empty()) {
        // A single drilled hole stays First.
        out.marks.front().role = MarkRole::First;
        if (out.marks.size() > 1)
            out.marks.back().role = MarkRole::Last;
    }
    out.drilledCount = static_cast<int>(out.marks.size());
    return out;
}

CircularPreview circularPreview(const std::vector<double>& anglesDeg, double a1, double a2,
                                bool fullCircle, const std::vector<bool>& checked) {
    CircularPreview out;
    out.start = onCircle(out, a1);
    if (!fullCircle)
        out.end = onCircle(out, a2);
    for (size_t k = 0; k < anglesDeg.size(); ++k)
        if (isChecked(checked, k))
            out.holes.push_back(onCircle(out, anglesDeg[k]));
    return out;
}

} // namespace sparvel::drilling
