#pragma once
// The panel's pictures, drawn rather than loaded: the small input LEDs and the
// output buttons' on and off pictures.

#include "ui/panel/control_buttons.h"

#include <QIcon>
#include <QPixmap>

namespace sparvel {

// SmallLed: 0 off, 1 on, any other number a disabled (greyed) LED.
QPixmap smallLedPicture(int image, int size);
// An output button's picture, lit or not.
QIcon outputButtonIcon(OutputButton button, bool lit);

} // namespace sparvel
