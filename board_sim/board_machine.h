#pragma once
// The simulated machine behind the board: machine states, the command buffer,
// motion in time, inputs and outputs, probing, homing, scanning and events.
// Time only moves through advance(): the caller decides whether that follows
// the wall clock (times a speed factor) or a test's steps. Not thread-safe; the
// owner serialises every call (SimulatedBoard does).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board_sim/board_commands.h"
#include "board_sim/board_config.h"
#include "board_sim/card_program.h"
#include "board_sim/linear_motion.h"
#include "controller_library/MorvaneController.h"

namespace sparvel::board {

// Control inputs (bits of ctrlbits).
inline constexpr uint8_t kCtrlPause = 1 << 2;
inline constexpr uint8_t kCtrlProbe = 1 << 3;
inline constexpr uint8_t kCtrlEStop = 1 << 4;
inline constexpr uint8_t kCtrlLimit = 1 << 5;
// Home switch bit of each axis X..C in homebits.
inline constexpr std::array<uint8_t, 6> kHomeBit = {1 << 4, 1 << 5, 1 << 6, 1 << 7, 1 << 0, 1 << 1};

inline constexpr size_t kScanBlockPoints = 40;
// An unused slot of a scan block.
inline constexpr int32_t kEmptyScanSlot = 0x7FFFFFFF;

struct BoardOptions {
    size_t bufferCapacity = 100;
    std::string version = "0049"; // four characters
    // The flash contents at power-on; empty for a board never configured.
    std::optional<TConfigData> flash;
};

// What a position read reports.
struct BoardStatus {
    StepVector position{};
    uint16_t commandsInBuffer = 0;
    TControllerStatus state = TControllerStatus::csIdle;
    uint8_t override = 100;
    uint8_t outputs = 0;
    uint8_t inputs = 0;
    uint8_t directions = 0;
    uint8_t analogOutput = 0;
    uint8_t thc = 0;
};

struct ProbeResult {
    std::array<int32_t, 3> position{};
    bool valid = false;
};

using ScanBlock = std::array<TScanDataPoint, kScanBlockPoints>;

// Height of the work surface in millimetres at (x, y) in millimetres, or NaN
// where there is none; the probe touches at or below it.
using SurfaceFunction = std::function<double(double xMm, double yMm)>;

class BoardMachine {
public:
    explicit BoardMachine(BoardOptions options = {});

    // --- Queued commands: taken into the buffer, executed in order.
    Acceptance queue(const BoardCommand& command);

    // --- Immediate commands.
    void stop();
    void pause();
    void restart();
    void reset();
    // distance 0 ends a jog; a jog only starts while nothing else runs, or in
    // a limit when it moves away from it. It ends at a soft limit at the latest.
    void jog(uint8_t axis, int32_t frequency, int32_t distance);
    void setFeedOverride(uint8_t value);
    void setOutputsNow(uint8_t bits, uint8_t mask);
    void setAnalogOutputNow(uint8_t value) { analogOutput_ = value; }
    void setSpindleOverride(uint8_t value) { spindleOverride_ = value; }
    void setTorchHeightControl(bool on) { thc_ = on; }
    void setScanConfig(const TScanConfig& config) { scanConfig_ = config; }
    // Starts the raster of the last scan set-up; ignored unless the board is idle.
    void startScan();
    // Runs a program from the card (state csExecuteSD until its end mark has
    // been executed); false unless the board is idle. Pause and stop act on it as
    // on a streamed program; a record it cannot read stops the machine.
    bool startCardProgram(CardProgram program);
    bool cardProgramRunning() const { return cardProgram_.has_value(); }

    // --- Configuration.
    ConfigStore& configStore() { return config_; }
    // Stores a configuration as the board's store request does; home switches
    // not placed by setHomeSwitches follow its soft limits.
    void storeConfig(const TConfigData& config, bool inFlash);
    const TConfigData& config() const { return config_.active(); }
    const std::string& version() const { return version_; }
    void setVersion(std::string fourChars);

    // --- Readings.
    BoardStatus status() const;
    TControllerStatus state() const;
    size_t commandsInBuffer() const { return buffer_.size() + (current_ ? 1 : 0); }
    size_t bufferCapacity() const { return capacity_; }
    // The oldest pending event, or EV_NO_EVENT; each read takes one.
    uint8_t takeEvent();
    ProbeResult probe() const { return probe_; }
    // The oldest complete scan block; all slots empty when none waits.
    ScanBlock takeScanBlock();
    uint8_t inputs() const { return inputs_; }
    uint8_t controlInputs() const; // levels as wired (normally-closed ones inverted)
    uint8_t homeInputs() const;    // likewise
    uint16_t analogInput(int index) const { return analog_.at(index); }
    uint8_t analogOutput() const { return analogOutput_; }
    uint8_t spindleOverride() const { return spindleOverride_; }
    bool torchHeightControl() const { return thc_; }
    uint16_t tool() const { return tool_; }
    const std::array<float, 6>& origin() const { return origin_; }
    AxisVector exactPosition() const { return pos_; }

    // --- Time.
    void advance(double ms);
    double nowMs() const { return nowMs_; }

    // --- The world around the board, for tests and the operator's panel.
    void setInputs(uint8_t bits) { inputs_ = bits; }
    // Control inputs by meaning (a set bit is an active input whatever its wiring).
    void setControlInputsActive(uint8_t bits) { ctrlActive_ = bits; }
    // Home switches held active from outside, by meaning, in addition to those
    // the axes reach.
    void setHomeInputsActive(uint8_t bits) { homeForced_ = bits; }
    void setAnalogInput(int index, uint16_t value) { analog_.at(index) = value; }
    void pushEvent(uint8_t event);
    // A limit switch trips now.
    void triggerLimit();
    void setSurface(SurfaceFunction surface) {
        surface_ = std::move(surface);
        surfaceFollowsTravel_ = false;
    }
    // Where the axis's home switches sit, in steps of the machine's own frame
    // (equal to the position counter until the first homing or set-position);
    // low >= high: the axis has none.
    void setHomeSwitches(int axis, double lowSteps, double highSteps);

private:
    struct MoveRun {
        LinearMotion motion;
        bool countsPosition; // false for a backlash take-up
    };
    struct DelayRun {
        double leftMs;
    };
    struct WaitInputRun {};
    struct ProbeRun {
        LinearMotion motion;
        uint8_t direction;
        bool tripped = false;
    };
    struct HomeAxis {
        int axis;
        int direction; // +1 / -1
        enum Phase { Search, Settle, Rest, Release, Arrive, Offset, Done } phase = Search;
        AxisRunner runner;
        double travelled = 0;
        double restLeftMs = 0;
        double offsetLeft = 0;
    };
    struct HomeRun {
        std::vector<HomeAxis> axes;
        double speed;
        double releaseSpeed;
        double restMs;
    };
    struct Running {
        BoardCommand command;
        std::variant<std::monostate, MoveRun, DelayRun, WaitInputRun, ProbeRun, HomeRun> run;
    };
    struct JogRun {
        LinearMotion motion;
        int axis;
        bool stopping = false;
    };
    struct ScanRun {
        TScanConfig setup;
        int cAxis; // axis along a row
        int rAxis; // axis the rows advance along
        uint32_t row = 0;
        uint32_t point = 0; // index within the row; every second column is probed
        uint32_t pointsPerRow = 0;
        enum Phase { Lift, Traverse, Approach, Leave } phase = Lift;
        std::optional<LinearMotion> motion;
        bool tripped = false;
        std::vector<TScanDataPoint> partial;
    };

    enum class Halt { None, Stop, StopPause, Limit };

    void tick(double dtMs);
    void watchInputs();
    void startNextCommands();
    // Takes card-program records into the buffer while it has room; true
    // when the card's blocks read this time held none, to read on next tick.
    bool feedCardProgram();
    // Starts a command; false when it finished at once.
    bool start(Running& running);
    std::optional<HomeRun> planHoming(const HomeCommand& command);
    void stepCurrent(double dtS);
    // True when the probe move has ended (touch and rest, or target reached).
    bool stepProbe(ProbeRun& run, double dtS);
    // True when every axis of the homing has finished.
    bool stepHoming(HomeRun& run, double dtS);
    void stepJog(double dtS);
    // Where a jog of `axis` in direction `dir` aimed at `wanted` ends.
    double jogEnd(int axis, int dir, double wanted) const;
    // Whether a jog in direction `dir` moves the axis away from the limit that
    // halted the machine (any direction for a limit from outside).
    bool jogLeavesLimit(int axis, int dir) const;
    void stepScan(double dtS);
    void finishScan();
    void scanPoint(const AxisVector& at);
    void halt(Halt kind, bool coast);
    void dropActivities(bool coast);
    // Moves the axes to `next`, honouring the soft limits unless told not to. An
    // axis that would pass a limit stays at it and the limit trips at the end of
    // the tick, so the running activity is never torn down under its own feet.
    void moveTo(const AxisVector& next, bool softLimits = true);
    void noteDirections(const AxisVector& from, const AxisVector& to);
    void setPositionCounter(int axis, double value);
    void placeSwitches();
    bool moving() const;
    bool probeActive() const;
    bool surfaceContact() const;
    // Height in millimetres added to the built-in surface.
    double surfaceBase() const;
    bool homeSwitchReached(int axis) const;
    uint8_t homeActiveBits() const;
    AxisCaps caps() const;
    double speedScale() const;
    std::optional<AxisVector> plannedEnd() const;
    bool nextIsMove() const;

    size_t capacity_;
    std::string version_;
    ConfigStore config_;

    // Position counters and the machine's own frame: physical = pos + frame offset.
    AxisVector pos_{};
    AxisVector frameOffset_{};
    std::array<double, 6> switchLow_{};
    std::array<double, 6> switchHigh_{};
    uint8_t directions_ = 0;
    bool switchesPlacedByHand_ = false;

    Halt halt_ = Halt::None;
    bool hold_ = false;
    std::deque<BoardCommand> buffer_;
    std::optional<Running> current_;
    std::optional<JogRun> jog_;
    std::optional<ScanRun> scan_;
    std::optional<LinearMotion> coasting_;
    std::optional<CardProgram> cardProgram_;
    bool cardProgramFed_ = false; // its end mark has been read
    double carrySpeed_ = 0;
    double accelLimit_ = 0;

    uint8_t override_ = 100;
    uint8_t outputs_ = 0;
    uint8_t analogOutput_ = 0;
    uint8_t spindleOverride_ = 100;
    bool thc_ = false;
    uint16_t tool_ = 0;
    std::array<float, 6> origin_{};

    uint8_t inputs_ = 0;
    uint8_t ctrlActive_ = 0;
    uint8_t homeForced_ = 0;
    uint8_t lastCtrl_ = 0;
    uint8_t lastHomeLimits_ = 0;
    std::array<uint16_t, 4> analog_{};

    ProbeResult probe_;
    SurfaceFunction surface_;
    bool surfaceFollowsTravel_ = true;
    TScanConfig scanConfig_{};
    std::deque<ScanBlock> scanBlocks_;
    std::deque<uint8_t> events_;

    bool limitPending_ = false;
    double nowMs_ = 0;
    double pendingMs_ = 0;
};

} // namespace sparvel::board
