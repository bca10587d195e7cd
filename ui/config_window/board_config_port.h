#pragma once
// The board's configuration block at the end of a save: compared with the
// board's copy and stored only when it differs, under the board lock.

#include <array>
#include <cstdint>
#include <string>

namespace sparvel {

class MachineState;
class TControllerCom;

enum class BoardStore { NotConnected, Unchanged, Stored, Refused };

// The board's input bytes and analog readings, as its status record holds them.
struct BoardInputs {
    uint8_t inbits = 0;
    uint8_t homebits = 0;
    uint8_t ctrlbits = 0;
    std::array<uint16_t, 4> analog{};
    bool connected = false;
};

class BoardConfigPort {
public:
    virtual ~BoardConfigPort() = default;
    // Stores the block in the board's working memory when it differs, then in
    // its flash when `onFlash` and the flash copy differs.
    virtual BoardStore storeIfDifferent(bool onFlash) = 0;
    // Asks a connected board for its inputs; otherwise the last ones it sent.
    virtual BoardInputs readInputs() = 0;
};

// Over the controller object: only while the connection state is ccConnected,
// holding coCCom throughout (released on every path, exceptions included).
class ControllerBoardConfig final : public BoardConfigPort {
public:
    ControllerBoardConfig(MachineState& state, TControllerCom& com) : state_(state), com_(com) {}
    BoardStore storeIfDifferent(bool onFlash) override;
    BoardInputs readInputs() override;

private:
    MachineState& state_;
    TControllerCom& com_;
};

} // namespace sparvel
