/*
 * Implements PollingHost over the operator session, the machine state, a few widgets, the acts and
 * the show callbacks. Flag queries read session fields directly. Setters write the session and
 * move any slider with its signals blocked, so a value from the board does not come back as an
 * operator move.
 */
#include "ui/main_window/polling_adapter.h"

#include "machine/machine_state.h"
#include "ui/main_window/controller_adapter.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/origin_acts.h"
#include "ui/operator_acts/run_acts.h"
#include "wizards/scanner/scanner_window.h"

#include <QAction>
#include <QSlider>

namespace sparvel {

bool PollingAdapter::Running() {
    return session_.Running;
}

bool PollingAdapter::Homing() {
    return session_.Homing;
}

bool PollingAdapter::Scanning() {
    return session_.ScannerStatus != TScannerStatus::scsIdle;
}

bool PollingAdapter::SimON() {
    return session_.SimON;
}

std::string PollingAdapter::programFileName() {
    return session_.OpenProgramFile.get();
}

void PollingAdapter::showLightsAndButtons() {
    shows_.drawLights();
}

int32_t PollingAdapter::OverrideValue() {
    return session_.OverrideValue;
}

bool PollingAdapter::OverrideChanged() {
    return session_.OverrideChanged;
}

// OverrideValue is always written. Only with moveSlider and an existing slider are
// FeedOverrideSet, the slider and the override display updated too.
void PollingAdapter::setOverrideValue(int32_t value, bool moveSlider) {
    session_.OverrideValue = value;
    // The operator's slider follows the board (an override knob on the board).
    if (moveSlider && w_.feedOverride != nullptr) {
        session_.FeedOverrideSet = value;
        // The blocker restores the slider's signals when it leaves scope.
        const QSignalBlocker quiet(w_.feedOverride);
        w_.feedOverride->setValue(value);
        shows_.showOverrides();
    }
}

int32_t PollingAdapter::SoverrideValue() {
    return session_.SoverrideValue;
}

bool PollingAdapter::SOverrideChanged() {
    return session_.SOverrideChanged;
}

void PollingAdapter::setSoverrideValue(int32_t value) {
    session_.SoverrideValue = value;
    // Unlike the feed path, SpindleOverrideSet is updated even when there is no slider.
    session_.SpindleOverrideSet = value;
    if (w_.spindleOverride != nullptr) {
        const QSignalBlocker quiet(w_.spindleOverride);
        w_.spindleOverride->setValue(value);
        shows_.showOverrides();
    }
}

void PollingAdapter::showPosition() {
    shows_.updatePosition();
}

void PollingAdapter::programFileChanged() {
    shows_.fileChanged();
}

void PollingAdapter::HomeExternal(int axis) {
    markAxisHomed(session_, axis);
}

bool PollingAdapter::RunActionEnabled() {
    // A missing Run action counts as disabled.
    return w_.run != nullptr && w_.run->isEnabled();
}

void PollingAdapter::RunPExecute() {
    acts_.run.acts_->run(acts_.run.request());
}

void PollingAdapter::ExternalZero(int axis) {
    acts_.origin.externalZero(axis);
}

int32_t PollingAdapter::AddPointsToScan() {
    // Passes the scan points held in the machine state to the scanner window and returns the count
    // the scanner reports.
    return w_.scanner->AddPointsToScan(state_.ScanDataPoints.get());
}

void PollingAdapter::NewAcquiredSample(int32_t added) {
    // The scanner is given a running total, its current count plus added, not the increment
    // itself.
    w_.scanner->NewAcquiredSample(w_.scanner->AcquiredSamples() + added);
}

void PollingAdapter::SaveScan() {
    w_.scanner->SaveScan();
}

void PollingAdapter::boardSilent() {
    acts_.connection.dropSilentBoard();
}

void PollingAdapter::boardReturned(BoardReturn how) {
    acts_.connection.takeReturnedBoard(how);
}

} // namespace sparvel
