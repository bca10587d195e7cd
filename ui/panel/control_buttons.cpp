/*
 * Keeps the display model of the thirteen output buttons and links the operator's clicks to the
 * board through OutputPort. Board state comes in through showBoardState, which feeds four setters;
 * each compares with the state it last received and does nothing when it is equal, so a click's
 * display stays until the board's output changes. ButtonsTimer alternates the pictures of active
 * spindle and coolant buttons, while latching buttons record a down flag instead.
 * ControllerOutputPort wraps each call that changes an output in the board lock through BoardLock.
 */
#include "ui/panel/control_buttons.h"

#include "machine/controller_com.h"
#include "machine/machine_state.h"

#include <mutex>

namespace sparvel {

namespace {

struct Pictures {
    int32_t active, inactive;
};
// Tool-bar image numbers, in the order of OutputButton.
constexpr std::array<Pictures, kOutputButtonCount> kPictures = {{
    {23, 22},
    {3, 1},
    {4, 2},
    {16, 15},
    {6, 5},
    {23, 19},
    {24, 20},
    {25, 21},
    {26, 22},
    {34, 33},
    {36, 35},
    {38, 37},
    {40, 39},
}};

// Holds the board lock around one output command.
class BoardLock {
public:
    // The lock is entered in the constructor and left in the destructor, so it is released on
    // every way out of the command, including an exception.
    explicit BoardLock(MachineState& state) : state_(state) { state_.coCCom.Enter(); }
    ~BoardLock() { state_.coCCom.Leave(); }
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

private:
    MachineState& state_;
};

} // namespace

bool isLatching(OutputButton b) {
    // Relies on the enum order: Aux1..Aux8 come after every other button, so >= Aux1 selects
    // exactly the eight aux buttons.
    return b == OutputButton::THC || b >= OutputButton::Aux1;
}

BoardOutputs boardOutputs(const TControllerCom& com) {
    BoardOutputs o;
    o.cw = com.CWON();
    o.ccw = com.CCWON();
    // Only a value of 1 counts as on; any other value reads as off.
    o.mist = com.Mist() == 1;
    o.flood = com.Flood() == 1;
    for (int n = 1; n <= 8; ++n)
        o.aux[static_cast<std::size_t>(n - 1)] = com.AuxOn(n);
    o.thc = com.THCIsEnabled();
    return o;
}

// --- the controller's port ---------------------------------------------------------

bool ControllerOutputPort::connected() {
    // Connection is read from MachineState's comm status, not from the controller object.
    return state_.CommStatus == TSparvelComm::ccConnected;
}
bool ControllerOutputPort::CWON() {
    return com_.CWON();
}
bool ControllerOutputPort::CCWON() {
    return com_.CCWON();
}
void ControllerOutputPort::SetSpindle(bool cw, bool ccw) {
    BoardLock lock(state_);
    com_.SetSpindle(cw, ccw);
}
void ControllerOutputPort::SetFlood(bool ison) {
    BoardLock lock(state_);
    com_.SetFlood(ison);
}
void ControllerOutputPort::SetMist(bool ison) {
    BoardLock lock(state_);
    com_.SetMist(ison);
}
void ControllerOutputPort::SetAux(int number, bool ison) {
    BoardLock lock(state_);
    com_.SetAux(number, ison);
}
void ControllerOutputPort::SetTHC(bool ison) {
    BoardLock lock(state_);
    com_.SetTHC(ison);
}

// --- the buttons --------------------------------------------------------------------

ControlButtons::ControlButtons() {
    for (std::size_t i = 0; i < kOutputButtonCount; ++i) {
        buttons_[i].activeImage = kPictures[i].active;
        buttons_[i].InactiveImage = kPictures[i].inactive;
        // Every button starts showing its inactive picture.
        buttons_[i].shownImage = kPictures[i].inactive;
    }
}

void ControlButtons::showLatched(OutputButton b, bool active) {
    TSpindleButton& r = at(b);
    r.active = active;
    r.shownImage = active ? r.activeImage : r.InactiveImage;
    // Only latching buttons pass through here; showInactive leaves `down` untouched, because
    // blinking buttons never set it.
    r.down = active;
}

void ControlButtons::showInactive(OutputButton b) {
    TSpindleButton& r = at(b);
    r.active = false;
    r.shownImage = r.InactiveImage;
}

bool ControlButtons::SetTHCButton(bool active) {
    // An unchanged board state returns early, so a THC click's display is not overwritten by a
    // stale status.
    if (active == THCStat)
        return false;
    THCStat = active;
    showLatched(OutputButton::THC, active);
    return true;
}

bool ControlButtons::SetAuxButtons(const std::array<bool, 8>& aux) {
    if (aux == auxstat)
        return false;
    auxstat = aux;
    for (int n = 1; n <= 8; ++n)
        showLatched(auxButton(n), aux[static_cast<std::size_t>(n - 1)]);
    return true;
}

bool ControlButtons::SetSpindleButtons(bool cw, bool ccw) {
    if (cw == cwstat && ccw == ccwstat)
        return false;
    cwstat = cw;
    ccwstat = ccw;
    // Only the active flag of the running direction is set; its picture changes at the next
    // ButtonsTimer. If both cw and ccw are reported, CW wins and CCW is shown inactive.
    if (cw) {
        at(OutputButton::CW).active = true;
        showInactive(OutputButton::CCW);
    } else if (ccw) {
        at(OutputButton::CCW).active = true;
        showInactive(OutputButton::CW);
    } else {
        showInactive(OutputButton::CW);
        showInactive(OutputButton::CCW);
    }
    return true;
}

bool ControlButtons::SetCoolantbuttons(bool mist, bool flood) {
    if (mist == MistStat && flood == FloodStat)
        return false;
    MistStat = mist;
    FloodStat = flood;
    // An active button's picture is left to the blink.
    for (auto [b, on] :
         {std::pair{OutputButton::Mist, mist}, std::pair{OutputButton::Flood, flood}}) {
        if (on)
            at(b).active = true;
        else
            showInactive(b);
    }
    return true;
}

bool ControlButtons::showBoardState(const BoardOutputs& o) {
    // The |= operators (rather than ||) make all four setters run, even after the first one
    // reports a change.
    bool changed = SetSpindleButtons(o.cw, o.ccw);
    changed |= SetCoolantbuttons(o.mist, o.flood);
    changed |= SetAuxButtons(o.aux);
    changed |= SetTHCButton(o.thc);
    return changed;
}

bool ControlButtons::ButtonsTimer() {
    bool changed = false;
    for (OutputButton b :
         {OutputButton::Flood, OutputButton::Mist, OutputButton::CW, OutputButton::CCW}) {
        TSpindleButton& r = at(b);
        if (!r.active)
            continue;
        // Swaps between the two pictures: an active CW button shows 3, then 1, then 3 again.
        r.shownImage = r.shownImage == r.activeImage ? r.InactiveImage : r.activeImage;
        changed = true;
    }
    return changed;
}

void ControlButtons::spindleClick(OutputButton own, OutputButton other, OutputPort& port) {
    const bool clockwise = own == OutputButton::CW;
    if (port.connected()) {
        // When connected, the click only sends a command and the display waits for the board's
        // status. If this direction is on, the spindle stops; otherwise this direction is set and
        // the other is sent false.
        const bool on = clockwise ? port.CWON() : port.CCWON();
        if (on)
            port.SetSpindle(false, false);
        else
            port.SetSpindle(clockwise, !clockwise);
        return;
    }
    // Without a board the click only changes the display.
    if (at(own).active) {
        showInactive(own);
    } else {
        showInactive(other);
        at(own).active = true;
    }
}

void ControlButtons::click(OutputButton b, OutputPort& port) {
    switch (b) {
    case OutputButton::CW:
        spindleClick(OutputButton::CW, OutputButton::CCW, port);
        return;
    case OutputButton::CCW:
        spindleClick(OutputButton::CCW, OutputButton::CW, port);
        return;
    case OutputButton::Flood:
    case OutputButton::Mist: {
        TSpindleButton& r = at(b);
        // Flood and Mist toggle and send the command whether connected or not; a button turned on
        // keeps its picture until the next blink.
        r.active = !r.active;
        if (!r.active)
            r.shownImage = r.InactiveImage;
        if (b == OutputButton::Flood)
            port.SetFlood(r.active);
        else
            port.SetMist(r.active);
        return;
    }
    case OutputButton::THC:
        // The display is toggled first, and the new active state is then sent to the board.
        showLatched(b, !at(b).active);
        port.SetTHC(at(b).active);
        return;
    default: {
        showLatched(b, !at(b).active);
        // Maps an aux button to its board number: Aux3 gives 7 - 5 + 1 = 3.
        const int number = static_cast<int>(b) - static_cast<int>(OutputButton::Aux1) + 1;
        port.SetAux(number, at(b).active);
        return;
    }
    }
}

} // namespace sparvel
