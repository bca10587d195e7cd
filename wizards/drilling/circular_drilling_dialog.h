#pragma once
// "Circular drilling": holes on a circle, or on an arc from a1 to a2
// counter-clockwise, about a centre.

#include "wizards/drilling/drilling_dialog.h"

namespace sparvel::drilling {

class CircularDrillingDialog : public DrillingDialog {
    Q_OBJECT
public:
    explicit CircularDrillingDialog(QWidget* parent = nullptr);

    CircularPattern pattern() const;
    bool IsFullCircle() const;

public slots:
    void hnumberChange();
    // The end angle follows the start angle until the operator sets it.
    void startAngleChange();
    void endAngleChange();

protected:
    WizardKind kind() const override { return WizardKind::Circular; }
    std::vector<HolePoint> holePoints() const override;
    std::vector<CheckMessage> checks(int64_t drilled,
                                     const DrillingOptions& options) const override;
    void paintPreview(QPainter& painter) override;
    ToolDiameterTexts toolDiameterTexts() const override;
    void retranslateGeometry() override;

private:
    TPBNumEdit* cx_;
    TPBNumEdit* cy_;
    TPBNumEdit* diameter_;
    TPBNumEdit* startAngle_;
    TPBNumEdit* endAngle_;
    TPBNumEdit* hnumber_;
};

} // namespace sparvel::drilling
