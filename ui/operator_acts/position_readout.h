#pragma once
// What one poll of the board makes of the read-outs: the machine position from
// the board's steps, the program position (the origin off every axis, the tool
// length offset off Z), the figures and colours the read-outs show, the
// board's state text, a program the board starts or ends on its card, and
// whether the figures go out now or wait for the next refresh of a moving
// machine. The window paints what it is handed; the session keeps the
// positions and the card run's flag the rest of the program reads.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"
#include "platform/update_pacer.h"
#include "ui_base/session/operator_session.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sparvel {

// Board steps over each axis's resolution, in single precision as the
// read-outs show them; 0 on an axis without a resolution.
std::array<float, 6> machinePositionOf(const MVCInfo& info, const ConfigSnapshot& config);
// The same as a position.
TNCPosition machinePosition(const MVCInfo& info, const ConfigSnapshot& config);

// How a read-out is coloured: the board stands on a limit, or the axis was
// homed since the board was connected, or not.
enum class ReadoutColour { Limit, Homed, NotHomed };

// A program the board runs from its card, as a poll finds it: started (the
// window follows the tool) or ended (it stops following).
enum class CardRunChange { None, Started, Ended };

// One poll as the board reported it.
struct BoardReading {
    MVCInfo info{};
    // The tool length offset in force, mm, taken off Z.
    double toolLengthOffset = 0;
    bool connected = false;
    // The program's tick count when the poll is shown.
    uint32_t nowMs = 0;
    // The polling thread's own refresh, which may hold the figures back while
    // the machine moves; every other caller shows them at once.
    bool paced = false;
};

// What the window shows of one poll.
struct PositionFrame {
    std::array<float, 6> machine{};
    // The read-outs' texts, in machine or program coordinates as the operator
    // chose, three decimals.
    std::array<std::string, 6> figures;
    std::array<ReadoutColour, 6> colours{};
    // Index into StatusText of the board's state; none without a board or
    // with a state the table does not name.
    std::optional<size_t> statusTextIndex;
    CardRunChange cardRun = CardRunChange::None;
    // The read-outs, the lights, the buffer meter and the 3D tool go out now.
    bool figuresShown = true;
    // The run's progress, time to end, running line and feed are due.
    bool runShown = true;
};

class PositionReadout {
public:
    explicit PositionReadout(OperatorSession& session) : session_(session) {}

    // Works out the frame of one poll; sets the session's ControllerPosition,
    // ProgramPosition and, when the card run starts or ends, RunningSD.
    PositionFrame read(const BoardReading& reading, const ConfigSnapshot& config);

    // The last paced poll found the machine moving: whatever else the window
    // draws from a poll (the lights) waits for the figures too.
    bool paced() const { return paced_; }

    // The run's displays are redrawn a few times a second: they change with
    // every line sent.
    static constexpr uint32_t kRunDisplayIntervalMs = 250;

private:
    OperatorSession& session_;
    UpdatePacer runDisplays_{kRunDisplayIntervalMs};
    // The board's position at the last paced poll, to tell a moving machine.
    std::array<int32_t, 6> polledSteps_{};
    bool paced_ = false;
};

} // namespace sparvel
