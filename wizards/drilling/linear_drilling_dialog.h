#pragma once
// "Linear grid drilling": rows and columns of holes from a first hole, with a
// row offset and a rotation about the first hole.

#include "wizards/drilling/drilling_dialog.h"

namespace sparvel::drilling {

class LinearDrillingDialog : public DrillingDialog {
    Q_OBJECT
public:
    explicit LinearDrillingDialog(QWidget* parent = nullptr);

    LinearGrid grid() const;

public slots:
    // Either count changed: the exclusion list gets one item a hole.
    void RowNumberChange();

protected:
    WizardKind kind() const override { return WizardKind::Linear; }
    std::vector<HolePoint> holePoints() const override;
    std::vector<CheckMessage> checks(int64_t drilled,
                                     const DrillingOptions& options) const override;
    void paintPreview(QPainter& painter) override;
    ToolDiameterTexts toolDiameterTexts() const override;
    void retranslateGeometry() override;
    void previewChanged() override;

private:
    TPBNumEdit* cx_;
    TPBNumEdit* cy_;
    TPBNumEdit* colIncrem_;
    TPBNumEdit* rowIncrem_;
    TPBNumEdit* rowOffset_;
    QCheckBox* alternate_;
    TPBNumEdit* colNumber_;
    TPBNumEdit* rowNumber_;
    TPBNumEdit* angle_;
};

} // namespace sparvel::drilling
