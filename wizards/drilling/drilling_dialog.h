#pragma once
// What the two drilling wizards share: the machining fields, the modes and
// their options, the tool list, the exclusion list, the preview, the checks'
// messages and the generation. Each wizard adds where its holes lie.
//
// The main window connects programGenerated() to the end of its editor
// document and runs exec(); the dialog closes after handing the text out.

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

#include "ui_base/kit/dialog_service.h"
#include "wizards/drilling/drilling_checks.h"
#include "wizards/drilling/drilling_program.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace sparvel {
class TPBNumEdit;
}

namespace sparvel::drilling {

class PreviewBox;

class DrillingDialog : public QDialog {
    Q_OBJECT
public:
    // Messages and the input box go to `service` from now on; it must outlive
    // the dialog. Until then they are real message boxes.
    void setDialogService(DialogService* service);

    // Refilled by the configuration when the language changes.
    void FillModes();
    void FillTools();

    DrillingOptions drillingOptions() const;
    double toolDiameter() const { return ToolDiameter; }
    int currentHelpImage() const { return CurrentHelpImage; }
    // One flag a hole of the exclusion list, in machining order.
    std::vector<bool> checkedHoles() const;
    int64_t drilledHoleCount() const;
    // The program of the last generation, one line a string.
    const std::vector<std::string>& code() const { return Code; }

signals:
    void programGenerated(const QString& text);

public slots:
    // "Generate code": checks, then hands the program out and closes.
    void generateClick();
    // "Ø": asks for the tool diameter.
    void toolDiameterClick();
    void GModeChange();

protected:
    DrillingDialog(QWidget* parent, const char* depthName, const char* depthLabel);

    virtual WizardKind kind() const = 0;
    virtual std::vector<HolePoint> holePoints() const = 0;
    virtual std::vector<CheckMessage> checks(int64_t drilled,
                                             const DrillingOptions& options) const = 0;
    virtual void paintPreview(QPainter& painter) = 0;
    struct ToolDiameterTexts {
        QString caption, prompt, invalidSuffix;
    };
    virtual ToolDiameterTexts toolDiameterTexts() const = 0;
    virtual void retranslateGeometry() = 0;
    // Before each redraw of the preview.
    virtual void previewChanged() {}
    // The wizard's constructor calls this once its own fields are in place.
    void finishCreation();

    // Numeric fields with the decimal point whatever the locale; min and max
    // both 0 mean no limits.
    TPBNumEdit* number(const char* name, int decimals, double min, double max, double value);
    TPBNumEdit* count(const char* name, int min, int max, int value);
    // Adds a labelled row to the wizard's geometry group; the label's source
    // text is translated again on a language change.
    // Two fields side by side in one row.
    QWidget* pair(QWidget* first, QWidget* second);
    QLabel* addGeometryRow(const char* label, QWidget* field);
    QGroupBox* geometryGroup() const { return geometry_; }
    QLabel* holesLabel() const { return holesLabel_; }
    // The exclusion list gets items "1" to `holes`, all checked, the first
    // selected; the preview is redrawn.
    void fillHoleList(int64_t holes);
    void redraw();
    // The pointer over `field` shows help picture `picture` in the preview.
    void watchHelp(QWidget* field, int picture);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

    double ToolDiameter = 3.0;
    int CurrentHelpImage = -1;
    std::vector<std::string> Code;

private:
    DialogService& service();
    QLabel* addRow(QFormLayout* form, const char* label, QWidget* field);
    void buildMachiningFields(const char* depthName, const char* depthLabel);
    void buildOptions();
    void retranslateUi();
    void paintBox(QPainter& painter);
    void showHelp(int picture);

    std::unique_ptr<QtDialogService> ownService_;
    DialogService* service_ = nullptr;
    std::vector<std::pair<QLabel*, const char*>> labels_;
    std::vector<std::pair<QWidget*, int>> helpFields_;

    QGroupBox* geometry_ = nullptr;
    QFormLayout* geometryForm_ = nullptr;
    QGroupBox* machining_ = nullptr;
    QFormLayout* machiningForm_ = nullptr;
    QGroupBox* options_ = nullptr;
    QFormLayout* optionsForm_ = nullptr;

    TPBNumEdit* depth_ = nullptr;
    TPBNumEdit* retract_ = nullptr;
    TPBNumEdit* feed_ = nullptr;
    TPBNumEdit* spindlespeed_ = nullptr;
    QComboBox* toolid_ = nullptr;
    QPushButton* toolButton_ = nullptr;
    QComboBox* rMode_ = nullptr;
    QComboBox* gMode_ = nullptr;
    TPBNumEdit* pause_ = nullptr;
    TPBNumEdit* increment_ = nullptr;
    TPBNumEdit* holeDiameter_ = nullptr;
    TPBNumEdit* overlap_ = nullptr;
    QComboBox* orientation_ = nullptr;
    TPBNumEdit* velTuffo_ = nullptr;
    QCheckBox* coolant_ = nullptr;
    QLabel* excludeLabel_ = nullptr;
    QListWidget* holeList_ = nullptr;
    PreviewBox* paintBox_ = nullptr;
    QLabel* holesLabel_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace sparvel::drilling
