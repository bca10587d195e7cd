/*
 * Resolves the stored panel colour into the colour that is painted and whether the labels on it
 * are black.
 */
#include "dro_panel_colour.h"

#include <algorithm>

namespace sparvel {

DroPanelColours droPanelColours(TColor clDROPanel) {
    const bool none = clDROPanel == -1 || clDROPanel == kColourNone || clDROPanel == kColourDefault;
    const TColor panel = none ? RGBToInt(0, 0, 0) : clDROPanel;
    // Black, the fallback included, has a brightest channel of 0 and so never gets black labels.
    const int brightest = std::max({panel & 0xFF, (panel >> 8) & 0xFF, (panel >> 16) & 0xFF});
    return {panel, brightest >= 100};
}

} // namespace sparvel
