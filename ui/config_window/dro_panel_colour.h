#pragma once
// The colour of the main window's position panel and of the axis labels on it,
// decided here so that the main window only paints.

#include "config/config_snapshot.h"

namespace sparvel {

// The two colour values that mean "no colour" and "the default colour" in a
// settings file written by the program's earlier versions.
inline constexpr TColor kColourNone = 0x1FFFFFFF;
inline constexpr TColor kColourDefault = 0x20000000;

struct DroPanelColours {
    TColor panel;     // black for -1 and the two special values
    bool blackLabels; // the brightest of red, green, blue is 100 or more
};

DroPanelColours droPanelColours(TColor clDROPanel);

} // namespace sparvel
