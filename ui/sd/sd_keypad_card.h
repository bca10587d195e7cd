#pragma once
// The keypad file's way onto the board's card: the card page's file manager,
// with the board held and marked busy for the whole of a session.

#include "ui/config_window/keypad_file.h"

#include <memory>

namespace sparvel {

class MachineState;
class SdFileManager;
class TControllerCom;

class SdKeypadCard final : public KeypadCard {
public:
    SdKeypadCard(SdFileManager& files, MachineState& state, TControllerCom& com)
        : files_(files), state_(state), com_(com) {}
    std::unique_ptr<KeypadCardSession> open() override;

private:
    SdFileManager& files_;
    MachineState& state_;
    TControllerCom& com_;
};

} // namespace sparvel
