#pragma once
// The canonical call layer: the one boundary between the interpreter core and
// the rest of the system. It keeps the canonical world model, answers the core's
// queries from it, and forwards each action with its source line downstream,
// gated by the interpreter mode.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/canon_ports.h"

namespace sparvel::interp {

class Canon {
public:
    Canon();
    // The ports point into the object itself: it is never copied.
    Canon(const Canon&) = delete;
    Canon& operator=(const Canon&) = delete;

    // --- wiring -------------------------------------------------------------
    void SET_LINE_CONTAINER(ToolpathSink* lcont) {
        _path_container = lcont ? lcont : &nullSink_;
        sinkAttached_ = lcont != nullptr;
    }
    // See ToolpathSink::takeMoveRefused. Without a sink nothing is refused,
    // held or cancelled: a bare interpretation asks no one, line after line.
    bool takeMoveRefused() { return sinkAttached_ && _path_container->takeMoveRefused(); }
    // See ToolpathSink::overMemoryBudget.
    bool pathOverMemoryBudget() { return sinkAttached_ && _path_container->overMemoryBudget(); }
    bool compileCancelled() { return sinkAttached_ && _path_container->compileCancelled(); }
    void setTorchHeightSink(TorchHeightSink* sink) { thc_ = sink; }
    void setMachine(CanonMachine* machine) { machine_ = machine ? machine : &defaultMachine_; }
    void setTrace(CanonTrace* trace) { trace_ = trace; }
    void setCore(CanonCore* core) { core_ = core; }
    void setInterpreterMode(TInterpreterMode mode) { _interpreter_mode = mode; }
    TInterpreterMode interpreterMode() const { return _interpreter_mode; }
    void setProgramFolder(std::string folder) { rs274path = std::move(folder); }
    int32_t GetRs274LineNumber() const { return core_ ? core_->rs274ngc_seq_number() : 0; }

    // --- set-up and queries ---------------------------------------------------
    void INIT_CANON();
    void SET_FEED_REFERENCE(int32_t feed_ref);
    int32_t GET_EXTERNAL_QUEUE_EMPTY() const { return 1; }
    CANON_TOOL_TABLE GET_EXTERNAL_TOOL_TABLE(int32_t n) const { return machine_->toolBySlot(n); }
    int32_t GET_EXTERNAL_TOOL_MAX() const { return CANON_TOOL_MAX; }
    double GET_EXTERNAL_TOOL_LENGTH_OFFSET() const { return machine_->toolLengthOffset(); }
    double GET_EXTERNAL_TRAVERSE_RATE() const { return 0.0; }
    double GET_EXTERNAL_PROBE_VALUE() const { return 0.0; }
    int32_t GET_EXTERNAL_SPINDLE() const { return _spindle_turning; }
    double GET_EXTERNAL_SPEED() const { return _spindle_speed; }
    // The core keeps its own plane; this answer never follows SELECT_PLANE.
    int32_t GET_EXTERNAL_PLANE() const { return CANON_PLANE_XY; }
    int32_t GET_EXTERNAL_LENGTH_UNIT_TYPE() const { return _length_unit_type; }
    int32_t GET_EXTERNAL_FLOOD() const { return _flood; }
    int32_t GET_EXTERNAL_MIST() const { return _mist; }
    double GET_EXTERNAL_FEED_RATE() const { return _feed_rate; }
    int32_t GET_EXTERNAL_TOOL_SLOT() const { return _active_slot; }
    int32_t GET_EXTERNAL_MOTION_CONTROL_MODE() const { return _motion_mode; }
    // Program folder and parameter file name, whole even when longer than
    // `max_size` (the caller refuses such a name rather than use a cut one).
    std::string GET_EXTERNAL_PARAMETER_FILE_NAME(int32_t max_size) const;
    double GET_EXTERNAL_PROBE_POSITION_X() const { return _probe_position[0]; }
    double GET_EXTERNAL_PROBE_POSITION_Y() const { return _probe_position[1]; }
    double GET_EXTERNAL_PROBE_POSITION_Z() const { return _probe_position[2]; }
    double GET_EXTERNAL_PROBE_POSITION_A() const { return _probe_position[3]; }
    double GET_EXTERNAL_PROBE_POSITION_B() const { return _probe_position[4]; }
    double GET_EXTERNAL_PROBE_POSITION_C() const { return _probe_position[5]; }
    double GET_EXTERNAL_ORIGIN_X() const { return _program_origin[0]; }
    double GET_EXTERNAL_ORIGIN_Y() const { return _program_origin[1]; }
    double GET_EXTERNAL_ORIGIN_Z() const { return _program_origin[2]; }
    double GET_EXTERNAL_ORIGIN_A() const { return _program_origin[3]; }
    double GET_EXTERNAL_ORIGIN_B() const { return _program_origin[4]; }
    double GET_EXTERNAL_ORIGIN_C() const { return _program_origin[5]; }
    double GET_EXTERNAL_POSITION_X() const { return _program_position[0]; }
    double GET_EXTERNAL_POSITION_Y() const { return _program_position[1]; }
    double GET_EXTERNAL_POSITION_Z() const { return _program_position[2]; }
    double GET_EXTERNAL_POSITION_A() const { return _program_position[3]; }
    double GET_EXTERNAL_POSITION_B() const { return _program_position[4]; }
    double GET_EXTERNAL_POSITION_C() const { return _program_position[5]; }
    void GET_EXTERNAL_HOME_POSITIONS(double& x, double& y, double& z, double& a, double& b,
                                     double& c) const;
    // The axis settings the reference search reads from the configuration.
    HomingSettings homingSettings() const { return machine_->homingSettings(); }
    int32_t GET_TOOL_CHANGE_COUNT() const { return _tool_change_count; }
    int32_t GET_ACTIVE_TOOL() const { return _active_slot; }
    int32_t GET_SELECTED_TOOL() const { return _selected_slot; }

    // --- world-model setters (never forwarded) ----------------------------------
    void SELECT_PLANE(int32_t plane);
    void SET_MOTION_CONTROL_MODE(int32_t mode);
    void SET_TOOL_CHANGE_MODE(int32_t mode);
    void SET_SPINDLE_PAUSE(double pause);
    void SET_CURRENT_TOOL(int32_t id);
    void SET_PROBE_POSITION(double x, double y, double z, double a, double b, double c);
    void SET_PROGRAM_POSITION(double x, double y, double z, double a, double b, double c);
    void CANON_SYNCH_SETTINGS(double feed, double sspeed, int32_t sp_status, int32_t mist,
                              int32_t flood, int32_t lut);
    void BackupCanon();
    void RestoreCanon();

    // --- actions forwarded to the toolpath model ----------------------------------
    void STRAIGHT_TRAVERSE(uint8_t axisflags, double x, double y, double z, double a, double b,
                           double c);
    // Inline: the commonest call of a long program.
    void STRAIGHT_FEED(double x, double y, double z, double a, double b, double c) {
        traceCall("STRAIGHT_FEED", CanonArg::r(x), CanonArg::r(y), CanonArg::r(z), CanonArg::r(a),
                  CanonArg::r(b), CanonArg::r(c));
        if (forwarding())
            _path_container->AddStraightFeed(x, y, z, a, b, c, GetRs274LineNumber());
        _program_position = {x, y, z, a, b, c};
    }
    void ARC_FEED(double end1, double end2, double center1, double center2, int32_t turn,
                  double end3, double AA_end, double BB_end, double CC_end);
    void STRAIGHT_PROBE(double x, double y, double z, double a, double b, double c);
    void END_PROBE();
    void SET_ORIGIN_OFFSETS(double ox, double oy, double oz, double oa, double ob, double oc,
                            int32_t oindex, bool docommand);
    void SET_FEED_RATE(double feed);
    void SET_SPINDLE_SPEED(double speed);
    void START_SPINDLE_CLOCKWISE();
    void START_SPINDLE_COUNTERCLOCKWISE();
    void STOP_SPINDLE_TURNING();
    void DWELL(double dwell);
    void MIST_ON();
    void MIST_OFF();
    void FLOOD_ON();
    void FLOOD_OFF();
    // Auxiliary outputs 0 to 7 (AUX0_ON .. AUX7_ON, AUX0_OFF .. AUX7_OFF).
    void AUX_ON(int32_t n);
    void AUX_OFF(int32_t n);
    void SELECT_TOOL(int32_t slot);
    void CHANGE_TOOL(int32_t slot);
    void USE_TOOL_LENGTH_OFFSET(double offset);
    void USE_LENGTH_UNITS(int32_t units);
    void PROGRAM_STOP();
    void CANON_HOME_AXIS(uint8_t taxis, uint8_t directions, int32_t speed, int32_t ratio);
    void INTERNAL_COMMAND(int32_t cmd);
    void WAIT_INPUT_COMMAND(uint8_t input, uint8_t cond);
    void ENABLE_THC();
    void DISABLE_THC();
    // False when, in imExecute, there was no valid measurement to store.
    bool SET_TOOL_LENGTH(int32_t id, double offset);
    bool CANON_PROBE_END();
    // Where a probe left the machine, taken up as program and probe positions:
    // the origin off every axis and, on Z, the core's length offset, since
    // the program's Z is the tool's tip wherever moves go from there (the
    // back-off of the probe's end, a relative move, a touch read back).
    void takeUpProbedPositions(const std::array<double, 6>& machine,
                               const std::array<double, 3>& probe);

    // --- accepted and ignored ---------------------------------------------------
    void PROGRAM_END() { traceCall("PROGRAM_END"); }
    void OPTIONAL_PROGRAM_STOP() { traceCall("OPTIONAL_PROGRAM_STOP"); }
    void PALLET_SHUTTLE() { traceCall("PALLET_SHUTTLE"); }
    void ENABLE_FEED_OVERRIDE() { traceCall("ENABLE_FEED_OVERRIDE"); }
    void ENABLE_SPEED_OVERRIDE() { traceCall("ENABLE_SPEED_OVERRIDE"); }
    void DISABLE_FEED_OVERRIDE() { traceCall("DISABLE_FEED_OVERRIDE"); }
    void DISABLE_SPEED_OVERRIDE() { traceCall("DISABLE_SPEED_OVERRIDE"); }
    void TURN_PROBE_ON() { traceCall("TURN_PROBE_ON"); }
    void TURN_PROBE_OFF() { traceCall("TURN_PROBE_OFF"); }
    void ORIENT_SPINDLE(double orientation, double direction);
    void START_SPEED_FEED_SYNCH() { traceCall("START_SPEED_FEED_SYNCH"); }
    void STOP_SPEED_FEED_SYNCH() { traceCall("STOP_SPEED_FEED_SYNCH"); }
    void MESSAGEO(std::string_view text);
    void COMMENTO(std::string_view text);

    // --- the world model ---------------------------------------------------------
    std::string rs274path;
    std::string _parameter_file_name = "rs274ngc.var";
    std::array<double, 6> _program_position{};
    std::array<double, 6> _program_origin{};
    std::array<double, 6> _probe_position{};
    int32_t _active_plane = CANON_PLANE_XY;
    int32_t _active_slot = 0;
    int32_t _selected_slot = 0;
    double _feed_rate = 0;
    double _spindle_speed = 0;
    int32_t _spindle_turning = CANON_STOPPED;
    double _spindle_pause = 0;
    int32_t _flood = 0;
    int32_t _mist = 0;
    int32_t _length_unit_type = CANON_UNITS_MM;
    double _length_unit_factor = 1.0;
    int32_t _motion_mode = CANON_EXACT_PATH;
    int32_t _tool_change_mode = CANON_TOOLCHANGE_AUTO;
    int32_t _tool_change_count = 0;
    std::array<double, 6> _back_position{};
    std::array<double, 6> _back_origin{};
    int32_t _back_selected_slot = 0;
    int32_t _back_active_slot = 0;

private:
    // Nothing is passed on while seeking, nor when no sink is attached (the
    // null sink would drop it).
    bool forwarding() const {
        return sinkAttached_ && _interpreter_mode != TInterpreterMode::imskip;
    }
    bool forwardingMoves() const {
        return forwarding() && _interpreter_mode != TInterpreterMode::imLine;
    }
    // The arguments are gathered only when a trace watches: most calls of a
    // long program are made with no one watching.
    template <class... Args> void traceCall(std::string_view name, Args... args) {
        if (!trace_)
            return;
        if constexpr (sizeof...(Args) == 0) {
            trace_->call(GetRs274LineNumber(), name, {});
        } else {
            const CanonArg list[] = {args...};
            trace_->call(GetRs274LineNumber(), name, list);
        }
    }

    TInterpreterMode _interpreter_mode = TInterpreterMode::imExecute;
    NullToolpathSink nullSink_;
    CanonMachine defaultMachine_;
    ToolpathSink* _path_container = &nullSink_;
    bool sinkAttached_ = false;
    TorchHeightSink* thc_ = nullptr;
    CanonMachine* machine_ = &defaultMachine_;
    CanonTrace* trace_ = nullptr;
    CanonCore* core_ = nullptr;
};

} // namespace sparvel::interp
