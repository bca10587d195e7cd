#pragma once
// The run panel's three status lights (RedLedPaint, OrangeLedPaint,
// GreenLEDPaint), drawn from a StatusLightFrame.

#include "ui/panel/status_lights.h"

#include <QWidget>

class QAction;

namespace sparvel {

class StatusLightsView : public QWidget {
    Q_OBJECT
public:
    explicit StatusLightsView(QWidget* parent = nullptr);

    void showFrame(const StatusLightFrame& frame);
    const StatusLightFrame& frame() const { return frame_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusLightFrame frame_{kLightDisconnected, kLightDisconnected, kLightDisconnected};
};

// Puts a Pause or Stop button down or up (a checkable action); Unchanged
// leaves it.
void applyButtonPosition(QAction* action, PanelButtonPosition position);

} // namespace sparvel
