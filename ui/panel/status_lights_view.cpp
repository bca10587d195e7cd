/*
 * Paints the three status lights side by side from a stored StatusLightFrame. Also puts the Pause
 * and Stop actions up or down according to a frame's button positions.
 */
#include "ui/panel/status_lights_view.h"

#include "ui/panel/panel_pictures.h"

#include <QAction>
#include <QPainter>

namespace sparvel {

namespace {

constexpr int kLightSize = 20;
constexpr int kGap = 4;

} // namespace

StatusLightsView::StatusLightsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusLights"));
}

// Only the light images decide whether to repaint; a frame that differs only in its button
// positions is stored without one.
void StatusLightsView::showFrame(const StatusLightFrame& frame) {
    const bool changed = frame.RedLED != frame_.RedLED || frame.OrangeLED != frame_.OrangeLED ||
                         frame.GreenLed != frame_.GreenLed;
    frame_ = frame;
    if (changed)
        update();
}

QSize StatusLightsView::sizeHint() const {
    // Three 20 px lights with 4 px gaps around and between them: 76 by 28.
    return {3 * kLightSize + 4 * kGap, kLightSize + 2 * kGap};
}

void StatusLightsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int images[] = {frame_.RedLED, frame_.OrangeLED, frame_.GreenLed};
    int x = kGap;
    for (int image : images) {
        p.drawPixmap(x, kGap, statusLightPicture(image, kLightSize));
        x += kLightSize + kGap;
    }
}

void applyButtonPosition(QAction* action, PanelButtonPosition position) {
    if (position == PanelButtonPosition::Unchanged)
        return;
    action->setCheckable(true);
    action->setChecked(position == PanelButtonPosition::Down);
}

} // namespace sparvel
