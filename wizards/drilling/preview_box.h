#pragma once
// The wizards' 200 x 200 white paint box: the dialog paints either its
// preview or the help picture of the field under the pointer.

#include <QWidget>

#include <functional>

namespace sparvel::drilling {

class PreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit PreviewBox(QWidget* parent);
    void setPainter(std::function<void(QPainter&)> paint) { paint_ = std::move(paint); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> paint_;
};

// Help pictures, one per field group: a sketch of what the field measures
// and its caption lines.
enum HelpPicture : int {
    NoHelpPicture = -1,
    HelpSafeHeight = 0,
    HelpDepth = 1,
    HelpIncrement = 2,
    HelpHoleDiameter = 3,
    HelpToolDiameter = 4,
    HelpOffsets = 5,
    HelpOverlap = 6,
};
void drawHelpPicture(QPainter& painter, int picture);

} // namespace sparvel::drilling
