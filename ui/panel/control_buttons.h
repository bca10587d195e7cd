#pragma once
// The tool-bar toggle buttons of the board's outputs (torch height control,
// spindle clockwise and counter-clockwise, flood, mist, auxiliary 1..8): what
// each button shows, kept in step with the board's outputs, and what the
// operator's clicks send to the board.
//
// Latching buttons (THC, auxiliary outputs) stay down while active. Blinking
// buttons (spindle, coolant) alternate their two pictures while active.

#include <array>
#include <cstdint>

namespace sparvel {

class TControllerCom;
class MachineState;

enum class OutputButton : uint8_t {
    THC,
    CW,
    CCW,
    Flood,
    Mist,
    Aux1,
    Aux2,
    Aux3,
    Aux4,
    Aux5,
    Aux6,
    Aux7,
    Aux8,
};
inline constexpr std::size_t kOutputButtonCount = 13;
inline constexpr OutputButton auxButton(int number) { // number 1..8
    return static_cast<OutputButton>(static_cast<int>(OutputButton::Aux1) + number - 1);
}
bool isLatching(OutputButton b);

// One button as shown: its state and pictures (tool-bar image numbers).
struct TSpindleButton {
    bool active = false;
    int32_t activeImage = 0;
    int32_t InactiveImage = 0;
    int32_t shownImage = 0;
    bool down = false;

    bool operator==(const TSpindleButton&) const = default;
};

// The board's outputs as the controller object reads them from the status.
struct BoardOutputs {
    bool cw = false, ccw = false;
    bool mist = false, flood = false;
    std::array<bool, 8> aux{};
    bool thc = false;
};
BoardOutputs boardOutputs(const TControllerCom& com);

// What a click needs of the board. An implementation holds the board lock
// around each call that reaches the board.
class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual bool connected() = 0;
    virtual bool CWON() = 0;
    virtual bool CCWON() = 0;
    virtual void SetSpindle(bool cw, bool ccw) = 0;
    virtual void SetFlood(bool ison) = 0;
    virtual void SetMist(bool ison) = 0;
    virtual void SetAux(int number, bool ison) = 0;
    virtual void SetTHC(bool ison) = 0;
};

// The port onto the program's controller object.
class ControllerOutputPort final : public OutputPort {
public:
    ControllerOutputPort(TControllerCom& com, MachineState& state) : com_(com), state_(state) {}
    bool connected() override;
    bool CWON() override;
    bool CCWON() override;
    void SetSpindle(bool cw, bool ccw) override;
    void SetFlood(bool ison) override;
    void SetMist(bool ison) override;
    void SetAux(int number, bool ison) override;
    void SetTHC(bool ison) override;
    // The outputs as the board's latest status shows them.
    BoardOutputs outputs() const { return boardOutputs(com_); }

private:
    TControllerCom& com_;
    MachineState& state_;
};

class ControlButtons {
public:
    // Bound to the tool-bar pictures of the main window; all inactive.
    ControlButtons();

    const TSpindleButton& button(OutputButton b) const { return buttons_[index(b)]; }

    // Board state in. Each does nothing when the board's state equals the one
    // it last received, so a click's display stays until the board changes.
    // True when a button changed.
    bool SetTHCButton(bool active);
    bool SetSpindleButtons(bool cw, bool ccw);
    bool SetCoolantbuttons(bool mist, bool flood);
    bool SetAuxButtons(const std::array<bool, 8>& aux);
    // All four from one status; true when a button changed.
    bool showBoardState(const BoardOutputs& outputs);

    // One blink step of the active spindle and coolant buttons (every 250 ms).
    // True when a picture changed.
    bool ButtonsTimer();

    // The operator's click on a button (THCClick, CWClick, ... Aux8Click).
    void click(OutputButton b, OutputPort& port);

private:
    static std::size_t index(OutputButton b) { return static_cast<std::size_t>(b); }
    TSpindleButton& at(OutputButton b) { return buttons_[index(b)]; }
    void showLatched(OutputButton b, bool active);
    void showInactive(OutputButton b);
    void spindleClick(OutputButton own, OutputButton other, OutputPort& port);

    std::array<TSpindleButton, kOutputButtonCount> buttons_{};
    // The board's states as last received.
    bool THCStat = false, cwstat = false, ccwstat = false, FloodStat = false, MistStat = false;
    std::array<bool, 8> auxstat{};
};

} // namespace sparvel
