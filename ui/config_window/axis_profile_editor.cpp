/*
 * Builds the velocity-profile editor: a vertical velocity slider, a horizontal acceleration
 * slider, a chart and two number fields. All of it works through the AxisProfileState in state_,
 * which exists only after Init; until then every handler returns at once. Slider moves go to the
 * state and then SetNewChartValues redraws the chart and rewrites the fields. Typed values go
 * through typed, which asks the state to take them, re-places the acceleration slider, redraws,
 * and warns on refusal. updating_ is set while the fields are rewritten, so that typed does
 * nothing during that time.
 */
#include "ui/config_window/axis_profile_editor.h"

#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/num_edit.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace sparvel {

namespace {

// The largest value a field takes, written with the field's decimals and never
// above the value itself.
QString limitText(double maximum, int decimals) {
    // Flooring rather than rounding keeps the shown limit acceptable: 123.456 with 2 decimals
    // gives floor(12345.6) / 100 = 123.45, where rounding would give 123.46, which is above the
    // limit.
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::floor(maximum * scale) / scale, 'f', decimals);
}

} // namespace

TAxisProfile::TAxisProfile(DialogService& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("AxisProfile"));
    auto* grid = new QGridLayout(this);

    VelTrack = new QSlider(Qt::Vertical);
    VelTrack->setObjectName(QStringLiteral("VelTrack"));
    VelTrack->setRange(0, AxisProfileState::kTrackSteps);
    VelTrack->setInvertedAppearance(true); // position 0, the fastest, at the top
    AccelTrack = new QSlider(Qt::Horizontal);
    AccelTrack->setObjectName(QStringLiteral("AccelTrack"));
    AccelTrack->setRange(AxisProfileState::kAccelTrackMin, AxisProfileState::kAccelTrackMax);

    chart_ = new QChart;
    chart_->legend()->hide();
    profileSeries = new QLineSeries;
    profileSeries->setObjectName(QStringLiteral("Series1"));
    QPen pen(Qt::red);
    pen.setWidth(3);
    profileSeries->setPen(pen);
    markSeries = new QLineSeries;
    markSeries->setObjectName(QStringLiteral("Series2"));
    markSeries->setPointsVisible(true);
    markSeries->setPointLabelsVisible(true);
    markSeries->setColor(Qt::darkGreen);
    markSeries->setPointLabelsColor(Qt::darkGreen);
    chart_->addSeries(profileSeries);
    chart_->addSeries(markSeries);
    timeAxis_ = new QValueAxis;
    velocityAxis_ = new QValueAxis;
    velocityAxis_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(velocityAxis_, Qt::AlignLeft);
    for (QLineSeries* s : {profileSeries, markSeries}) {
        s->attachAxis(timeAxis_);
        s->attachAxis(velocityAxis_);
    }
    chartView = new QChartView(chart_); // the view owns the chart
    chartView->setObjectName(QStringLiteral("Chart1"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumSize(360, 240);

    // What the board can hold depends on the axis resolution: the editor's own
    // check refuses the rest with that limit, so the fields take any number.
    constexpr double kAnyNumber = 1e15;
    accel = new TPBNumEdit(NumberField{2, -kAnyNumber, kAnyNumber}, nullptr);
    accel->setObjectName(QStringLiteral("accel"));
    vel = new TPBNumEdit(NumberField{1, -kAnyNumber, kAnyNumber}, nullptr);
    vel->setObjectName(QStringLiteral("vel"));
    maxStepRateLabel = new QLabel;
    maxStepRateLabel->setObjectName(QStringLiteral("LMaxSPS"));
    accelDistanceLabel = new QLabel;
    accelDistanceLabel->setObjectName(QStringLiteral("LAcDist"));
    velUnit_ = new QLabel;
    accUnit_ = new QLabel;
    velCaption_ = new QLabel;
    accCaption_ = new QLabel;

    grid->addWidget(VelTrack, 0, 0);
    grid->addWidget(chartView, 0, 1, 1, 4);
    grid->addWidget(AccelTrack, 1, 1, 1, 4);
    grid->addWidget(velCaption_, 2, 1);
    grid->addWidget(vel, 2, 2);
    grid->addWidget(velUnit_, 2, 3);
    grid->addWidget(maxStepRateLabel, 2, 4);
    grid->addWidget(accCaption_, 3, 1);
    grid->addWidget(accel, 3, 2);
    grid->addWidget(accUnit_, 3, 3);
    grid->addWidget(accelDistanceLabel, 3, 4);
    grid->setColumnStretch(1, 1);

    connect(AccelTrack, &QSlider::valueChanged, this, &TAxisProfile::AccelerationChange);
    connect(VelTrack, &QSlider::valueChanged, this, &TAxisProfile::VelocityChange);
    connect(accel, &QLineEdit::returnPressed, this, &TAxisProfile::AccExit);
    connect(accel, &QLineEdit::editingFinished, this, &TAxisProfile::AccExit);
    connect(vel, &QLineEdit::returnPressed, this, &TAxisProfile::VelExit);
    connect(vel, &QLineEdit::editingFinished, this, &TAxisProfile::VelExit);
    retranslate();
}

void TAxisProfile::Init(double acceleration, double velocity, double resolution, bool rotary) {
    rotary_ = rotary;
    // Replaces any earlier state, so each Init starts from the given values and not from earlier
    // edits.
    state_.emplace(acceleration, velocity, resolution);
    SetNewChartValues();
    // With the signals blocked, placing the sliders does not call AccelerationChange or
    // VelocityChange, which would recompute the values from the rounded slider positions instead
    // of keeping the given ones.
    const QSignalBlocker a(AccelTrack);
    const QSignalBlocker v(VelTrack);
    AccelTrack->setValue(state_->AccelerationToTrackPos());
    VelTrack->setValue(state_->VelocityToTrackPos());
    // The units and axis title depend on rotary_, which has just been set.
    retranslate();
}

void TAxisProfile::AccelerationChange(int pos) {
    if (!state_) {
        return;
    }
    state_->AccelerationChange(pos);
    SetNewChartValues();
}

void TAxisProfile::VelocityChange(int pos) {
    if (!state_) {
        return;
    }
    // The state derives the acceleration from the ramp time, so the current acceleration slider
    // position goes with the new velocity.
    state_->VelocityChange(pos, AccelTrack->value());
    SetNewChartValues();
}

void TAxisProfile::AccExit() {
    if (!state_) {
        return;
    }
    // The limit is written with two decimals here and one for the velocity, matching each field's
    // decimals, and floored by limitText so the number in the message is itself accepted.
    typed(*accel, &AxisProfileState::Acceleration, &AxisProfileState::SetAcceleration,
          qtr("The acceleration must be above 0 and at most %1 %2.")
              .arg(limitText(state_->maxTypedAcceleration(), 2), accUnit_->text()));
}

void TAxisProfile::VelExit() {
    if (!state_) {
        return;
    }
    typed(*vel, &AxisProfileState::Velocity, &AxisProfileState::SetVelocity,
          qtr("The max velocity must be above 0 and at most %1 %2.")
              .arg(limitText(state_->maxTypedVelocity(), 1), velUnit_->text()));
}

// current reads the state's value and set offers the typed one, so the acceleration and velocity
// fields share this one path.
void TAxisProfile::typed(TPBNumEdit& field, double (AxisProfileState::*current)() const,
                         bool (AxisProfileState::*set)(double), const QString& refusal) {
    if (!state_ || updating_) {
        return;
    }
    field.commit();
    // Both returnPressed and editingFinished call here for one entry. After the first call the
    // field holds the state's value again, so the second call stops here and the warning is not
    // given twice.
    if (field.value() == ((*state_).*current)()) {
        return;
    }
    // A ramp needs a value above zero, and the board a step rate it can hold.
    const bool taken = ((*state_).*set)(field.value());
    if (taken) {
        // Only the acceleration slider is moved, because a typed value changes the ramp time it
        // shows; the velocity slider stays where it was.
        setAccelTrack();
    }
    // Before the message: the focus it takes must find the field as it stays.
    SetNewChartValues();
    if (!taken) {
        dialogs_.warning(qtr("Velocity profile"), refusal);
        field.setFocus(Qt::OtherFocusReason);
        field.selectAll();
    }
}

void TAxisProfile::setAccelTrack() {
    // Unblocked, the move would call AccelerationChange, which would recompute the acceleration
    // from the rounded slider position and overwrite the typed value.
    const QSignalBlocker block(AccelTrack);
    AccelTrack->setValue(state_->AccelerationToTrackPos());
}

void TAxisProfile::SetNewChartValues() {
    // Dereferences state_ without a check, so callers must have had Init called first.
    const AxisProfileState& s = *state_;
    markSeries->clear();
    markSeries->append(s.mark().time, s.mark().velocity);
    // In QtCharts, "@yPoint" in a label format stands for the point's y value, here the velocity
    // followed by its unit.
    markSeries->setPointLabelsFormat(QStringLiteral("@yPoint ") +
                                  (rotary_ ? QStringLiteral("°/min") : QStringLiteral("mm/min")));
    profileSeries->clear();
    for (const ProfilePoint& p : s.trapezoid()) {
        profileSeries->append(p.time, p.velocity);
    }
    maxStepRateLabel->setText(QString::fromStdString(s.stepRateText()));
    accelDistanceLabel->setText(QString::fromStdString(s.accelDistanceText()));
    velocityAxis_->setRange(0, s.velocity().MaxRange);
    timeAxis_->setRange(0, s.timeRange());
    timeAxis_->setTickCount(s.timeTicks());
    // Builds a printf format such as "%.4f" when timeDecimals gives 4.
    timeAxis_->setLabelFormat(QStringLiteral("%.") + QString::number(s.timeDecimals()) +
                              QLatin1Char('f'));
    // Writing the fields can raise their signals; with updating_ set, typed ignores them, so the
    // state's own values are never fed back as typed input.
    updating_ = true;
    vel->setValue(s.Velocity());
    accel->setValue(s.Acceleration());
    updating_ = false;
}

void TAxisProfile::retranslate() {
    chart_->setTitle(qtr("Velocity profile"));
    timeAxis_->setTitleText(qtr("Time s"));
    velocityAxis_->setTitleText(rotary_ ? qtr("Velocity °/min") : qtr("Velocity mm/min"));
    velUnit_->setText(rotary_ ? QStringLiteral("°/min") : QStringLiteral("mm/min"));
    accUnit_->setText(rotary_ ? QStringLiteral("°/s²") : QStringLiteral("mm/s²"));
    velCaption_->setText(qtr("Max velocity"));
    accCaption_->setText(qtr("Acceleration"));
    vel->setCaption(velCaption_->text());
    accel->setCaption(accCaption_->text());
}

void TAxisProfile::changeEvent(QEvent* event) {
    // Catches a switch of language so the captions and titles are replaced by new translations;
    // the units are fixed strings.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace sparvel
