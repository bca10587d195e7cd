/*
 * Answers the jog, origin and connection acts' requests of the window by passing each one to a
 * widget in the parts the adapter holds or to a public call of the main window. The origin
 * adapter's read-outs dock and origin panel, and the connection adapter's message bar, are set
 * only by bind(), so the methods that use them need bind() first. Most methods are a single
 * forward. The ones with steps of their own are the position dialog, the origin panel and the
 * firmware update.
 */
#include "ui/main_window/acts_window_adapters.h"

#include "ui/config_window/config_pages.h"
#include "ui/dialogs/position_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/panel/jog_distance_box.h"
#include "ui/panel/jog_pad.h"
#include "ui/panel/message_bar.h"
#include "ui/sd/firmware_update_dialog.h"
#include "ui_base/kit/widget_style.h"
#include "ui_base/scene/main_view_3d.h"

#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>

#include <utility>

namespace sparvel {

// --- jogging ------------------------------------------------------------------------------

void JogWindowAdapter::setFeedOverrideEnabled(bool enabled) {
    overrides_.feedOverrideSlider->setEnabled(enabled);
}

void JogWindowAdapter::showJogging(bool jogging) {
    // The pad only shows whether jogging is on; starting and stopping the jog is left to the
    // caller.
    jog_.jogPad->setJogging(jogging);
}

void JogWindowAdapter::releasePad() {
    jog_.jogPad->releasePad();
}

void JogWindowAdapter::rememberDistance() {
    jog_.distanceBox->AddJogDistance();
}

void JogWindowAdapter::refuseDistance(const QString& message) {
    jog_.distanceBox->showRefusal(message);
}

void JogWindowAdapter::showVelocityMode() {
    // The page at index 0 of the jog mode pages is the one this adapter brings up for velocity
    // mode.
    jog_.jogModePages->setCurrentIndex(0);
}

// --- the work origin ----------------------------------------------------------------------

bool OriginWindowAdapter::compiling() const {
    return window_.compiling();
}

void OriginWindowAdapter::mustCompileAgain() {
    window_.mustCompileAgain();
}

void OriginWindowAdapter::compile() {
    window_.compileEditorProgram();
}

void OriginWindowAdapter::updateMdi() {
    window_.showActiveCodes();
}

void OriginWindowAdapter::updatePosition() {
    window_.showPosition();
}

void OriginWindowAdapter::updateActions() {
    window_.updateActions();
}

void OriginWindowAdapter::showAxisMenu(int axis) {
    // The axis is stored in the position panel before the menu pops up at the mouse pointer. popup
    // returns at once, so later reads of AxisButton see this axis.
    position_.AxisButton = axis;
    menus_.axisMenu_->popup(QCursor::pos());
}

std::optional<std::array<double, 6>> OriginWindowAdapter::askPosition(int axis) {
    // The one shared position dialog is filled with the session's program position and the axis,
    // placed by the read-outs, then run modally.
    PositionDialog& dialog = *windows_.positionDialog;
    dialog.setValues(window_.session().ProgramPosition.get());
    dialog.CurrentAxis = axis;
    // The dock's geometry is relative to the window, so mapToGlobal turns its top-right corner
    // into the screen point for the dialog; readouts_ must have come from bind().
    dialog.move(window_.mapToGlobal(readouts_->geometry().topRight()));
    // Any result but Accepted, such as Cancel or closing the dialog, gives no position.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}

void OriginWindowAdapter::showOrigin(const std::string& text, std::optional<bool> red,
                                     const TNCPosition& origin) {
    QLabel& panel = *originPanel_;
    panel.setText(QString::fromStdString(text));
    // The 3D view gets the origin on every call, whatever red holds.
    window_.view()->setWorkOrigin(origin);
    // An empty red leaves the panel's style alone; true gives it red text and false an empty
    // style.
    if (red)
        setStyleOnChange(panel, *red ? QStringLiteral("color: red;") : QString());
}

void OriginWindowAdapter::refreshOffsets() {
    // When the configuration pages do not exist, there are no shown offsets to refresh.
    if (windows_.configPages_ != nullptr)
        windows_.configPages_->refreshOffsets();
}

// --- the board's connection ---------------------------------------------------------------

bool ConnectionWindowAdapter::closing() const {
    // This reads the window life record held by reference, so it reports closing as soon as the
    // window sets that flag.
    return life_.closing_;
}

void ConnectionWindowAdapter::post(std::function<void()> call) {
    // Queued, so the call runs later on the window's event loop and thread rather than inside the
    // caller.
    QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
}

bool ConnectionWindowAdapter::updateFirmware(const std::string& found,
                                             const std::string& required) {
    // A test's firmwareUpdate_, when set, replaces the firmware dialog, and its answer is returned
    // unchanged.
    return firmwareUpdate_ ? firmwareUpdate_(found, required)
                           : windows_.firmwareUpdateDialog->runUpdate(found, required);
}

void ConnectionWindowAdapter::showBoard() {
    window_.showBoardVersion();
}

void ConnectionWindowAdapter::updateActions() {
    window_.updateActions();
}

void ConnectionWindowAdapter::showBoardError(const QString& text) {
    // messages_ is set only by bind(), so board errors need bind() first.
    messages_->showBoardError(text);
}

void ConnectionWindowAdapter::showError(const QString& text) {
    messages_->showError(text);
}

void ConnectionWindowAdapter::close() {
    window_.close();
}

} // namespace sparvel
