/*
 * Shows ControlButtons as a row of tool buttons, each driven by a QAction whose object name
 * matches ActionStates::entries, so enabled states applied by name reach them. A triggered action
 * sends the click to the model and the port. Board status and the blink timer update the model
 * first, then the icons. bindAction lets an outside action replace the panel's own; takePictures
 * adopts that action's icon as the lit and dark pictures, and showButton writes the chosen picture
 * back and records its cache key.
 */
#include "ui/panel/control_buttons_panel.h"

#include "ui/panel/panel_pictures.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace sparvel {

namespace {

// Both tables must follow the order of OutputButton, because they are indexed by its value.
constexpr std::array<const char*, kOutputButtonCount> kActionNames = {
    "THCbt", "SPCW", "SPCCW", "Flood", "Mist", "Aux1", "Aux2",
    "Aux3",  "Aux4", "Aux5",  "Aux6",  "Aux7", "Aux8"};
constexpr std::array<const char*, kOutputButtonCount> kButtonNames = {
    "tbTHC",  "tbcw",   "tbccw",  "tbflood", "tbmist", "tbaux1", "tbaux2",
    "tbaux3", "tbaux4", "tbAux5", "tbAux6",  "tbAux7", "tbAux8"};

} // namespace

const char* ControlButtonsPanel::actionName(OutputButton b) {
    return kActionNames[index(b)];
}
const char* ControlButtonsPanel::buttonName(OutputButton b) {
    return kButtonNames[index(b)];
}

ControlButtonsPanel::ControlButtonsPanel(OutputPort& port, QWidget* parent)
    : QWidget(parent), port_(port) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (std::size_t i = 0; i < kOutputButtonCount; ++i) {
        const auto b = static_cast<OutputButton>(i);
        litIcons_[i] = outputButtonIcon(b, true);
        darkIcons_[i] = outputButtonIcon(b, false);
        buttons_[i] = new QToolButton(this);
        buttons_[i]->setObjectName(QString::fromLatin1(kButtonNames[i]));
        buttons_[i]->setAutoRaise(true);
        layout->addWidget(buttons_[i]);
        auto* own = new QAction(this);
        own->setObjectName(QString::fromLatin1(kActionNames[i]));
        bindAction(b, own);
    }
    layout->addStretch();
}

void ControlButtonsPanel::bindAction(OutputButton b, QAction* action) {
    QAction*& slot = actions_[index(b)];
    // Only this panel's connections to the old action are removed.
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = action;
    // The recorded key is cleared, so the new action's icon is not taken for the one the panel set
    // last.
    shownIcons_[index(b)] = 0;
    // Latching buttons show their down state through the action's check.
    action->setCheckable(isLatching(b));
    connect(action, &QAction::triggered, this, [this, b] { click(b); });
    connect(action, &QAction::changed, this, [this, b] { takePictures(b); });
    buttons_[index(b)]->setDefaultAction(action);
    // takePictures may adopt the action's icon; showButton then replaces the action's icon with
    // the panel's chosen picture.
    takePictures(b);
    showButton(b);
}

void ControlButtonsPanel::takePictures(OutputButton b) {
    const std::size_t i = index(b);
    const QIcon given = actions_[i]->icon();
    // The picture shown is the panel's own; an action without pictures keeps
    // the panel's drawn ones.
    if (given.isNull() || given.cacheKey() == shownIcons_[i])
        return;
    // The action's off picture is the button's inactive one, its on picture
    // the active one, each with its disabled picture.
    const auto ofState = [&given](QIcon::State state) {
        QIcon icon;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(given.pixmap(QSize(32, 32), mode, state), mode);
        return icon;
    };
    darkIcons_[i] = ofState(QIcon::Off);
    litIcons_[i] = ofState(QIcon::On);
    showButton(b);
}

void ControlButtonsPanel::showButton(OutputButton b) {
    const TSpindleButton& r = model_.button(b);
    QAction* a = actions_[index(b)];
    // The lit icon is shown when the model's shown picture number equals the active one, so a
    // blink step swaps icons.
    const QIcon& shown = r.shownImage == r.activeImage ? litIcons_[index(b)] : darkIcons_[index(b)];
    shownIcons_[index(b)] = shown.cacheKey();
    a->setIcon(shown);
    // Only latching buttons are checkable, so only they show the model's down flag.
    if (a->isCheckable())
        a->setChecked(r.down);
}

void ControlButtonsPanel::refresh() {
    for (std::size_t i = 0; i < kOutputButtonCount; ++i)
        showButton(static_cast<OutputButton>(i));
}

void ControlButtonsPanel::showBoardState(const BoardOutputs& outputs) {
    // All thirteen buttons are redrawn, but only when the model reports a change.
    if (model_.showBoardState(outputs))
        refresh();
}

void ControlButtonsPanel::ButtonsTimer() {
    if (model_.ButtonsTimer())
        refresh();
}

void ControlButtonsPanel::click(OutputButton b) {
    model_.click(b, port_);
    // A checkable action has toggled itself already; the record decides.
    showButton(b);
    // A spindle click can change the other direction's button, so both are redrawn.
    if (b == OutputButton::CW || b == OutputButton::CCW) {
        showButton(OutputButton::CW);
        showButton(OutputButton::CCW);
    }
}

} // namespace sparvel
