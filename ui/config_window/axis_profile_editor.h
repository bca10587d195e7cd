#pragma once
// TAxisProfile: the velocity-profile editor of the axis tab "Velocity". Two
// sliders, two fields and the trapezoid chart of one axis at a time; the
// numbers come from AxisProfileState, this widget only shows them and
// forwards the operator's acts.

#include "ui/config_window/axis_profile.h"

#include <QWidget>

#include <optional>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QSlider;
class QValueAxis;

namespace sparvel {

class DialogService;
class TPBNumEdit;

class TAxisProfile final : public QWidget {
    Q_OBJECT
public:
    explicit TAxisProfile(DialogService& dialogs, QWidget* parent = nullptr);

    // Starts over from an axis record; `rotary` switches the texts to degrees.
    void Init(double acceleration, double velocity, double resolution, bool rotary);
    double Velocity() const { return state_ ? state_->Velocity() : 0; }
    double Acceleration() const { return state_ ? state_->Acceleration() : 0; }
    const std::optional<AxisProfileState>& state() const { return state_; }

    void retranslate();

    QSlider* AccelTrack = nullptr;
    QSlider* VelTrack = nullptr;
    TPBNumEdit* accel = nullptr;
    TPBNumEdit* vel = nullptr;
    QLabel* maxStepRateLabel = nullptr;
    QLabel* accelDistanceLabel = nullptr;
    QChartView* chartView = nullptr;
    QLineSeries* profileSeries = nullptr;
    QLineSeries* markSeries = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void AccelerationChange(int pos);
    void VelocityChange(int pos);
    void AccExit();
    void VelExit();
    // A typed value: taken through `set`; when refused the field shows the
    // value before, the operator is told the range and the focus stays there.
    void typed(TPBNumEdit& field, double (AxisProfileState::*current)() const,
               bool (AxisProfileState::*set)(double), const QString& refusal);
    void setAccelTrack();
    void SetNewChartValues();

    DialogService& dialogs_;
    std::optional<AxisProfileState> state_;
    bool rotary_ = false;
    bool updating_ = false;
    QChart* chart_ = nullptr;
    QValueAxis* timeAxis_ = nullptr;
    QValueAxis* velocityAxis_ = nullptr;
    QLabel* velUnit_ = nullptr;
    QLabel* accUnit_ = nullptr;
    QLabel* velCaption_ = nullptr;
    QLabel* accCaption_ = nullptr;
};

} // namespace sparvel
