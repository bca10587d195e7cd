/*
 * Implements the canonical calls that the interpreter core makes. Each action traces itself when a
 * trace is attached and passes itself to the toolpath sink when forwarding() allows it. Whether or
 * not it was forwarded, it then updates the world model: position, origin, tool slots, spindle,
 * coolant and units. Home positions, tool-sensor readings and probe reports come from machine_,
 * which setMachine never leaves null. Probe calls extend the program position past the target and
 * back off from the trip point. BackupCanon and RestoreCanon share a single saved copy of the
 * position, origin and slots.
 */
#include "interpreter/canon.h"

#include <cmath>

namespace sparvel::interp {
namespace {

using A = CanonArg;

// Distance that a straight probe runs past its target and that END_PROBE backs off from the trip
// point, chosen by the current length unit; 0.254 mm is the same length as 0.01 inch.
constexpr double PROBE_OVERTRAVEL_MM = 0.254;
constexpr double PROBE_OVERTRAVEL_INCH = 0.01;

} // namespace

Canon::Canon() = default;

void Canon::INIT_CANON() {
    traceCall("INIT_CANON");
    // Only the tool-change counter is reset; every other part of the world model keeps its value.
    _tool_change_count = 0;
}

void Canon::SET_FEED_REFERENCE(int32_t feed_ref) {
    traceCall("SET_FEED_REFERENCE", A::i(feed_ref));
}

// The folder and the name are joined directly, with no separator inserted between them.
std::string Canon::GET_EXTERNAL_PARAMETER_FILE_NAME(int32_t /*max_size*/) const {
    // Never cut to fit: a shortened path names another file. The core refuses
    // a name longer than it can hold.
    return rs274path + _parameter_file_name;
}

void Canon::GET_EXTERNAL_HOME_POSITIONS(double& x, double& y, double& z, double& a, double& b,
                                        double& c) const {
    // Elements 0 to 5 of the machine's home positions are read as X, Y, Z, A, B, C.
    const auto home = machine_->homePositions();
    x = home[0];
    y = home[1];
    z = home[2];
    a = home[3];
    b = home[4];
    c = home[5];
}

void Canon::SELECT_PLANE(int32_t plane) {
    traceCall("SELECT_PLANE", A::i(plane));
    // Only recorded: GET_EXTERNAL_PLANE still answers XY, and ARC_FEED uses the core's plane
    // whenever a core is set.
    _active_plane = plane;
}

void Canon::SET_MOTION_CONTROL_MODE(int32_t mode) {
    traceCall("SET_MOTION_CONTROL_MODE", A::i(mode));
    // Any other value is ignored and the previous mode stays in force.
    if (mode == CANON_EXACT_STOP || mode == CANON_EXACT_PATH || mode == CANON_CONTINUOUS)
        _motion_mode = mode;
}

void Canon::SET_TOOL_CHANGE_MODE(int32_t mode) {
    _tool_change_mode = mode;
}
void Canon::SET_SPINDLE_PAUSE(double pause) {
    _spindle_pause = pause;
}

void Canon::SET_CURRENT_TOOL(int32_t id) {
    // Sets both the active and the selected slot, where SELECT_TOOL and CHANGE_TOOL each set one.
    // Nothing is forwarded.
    _active_slot = id;
    _selected_slot = id;
}

void Canon::SET_PROBE_POSITION(double x, double y, double z, double a, double b, double c) {
    _probe_position = {x, y, z, a, b, c};
}

void Canon::SET_PROGRAM_POSITION(double x, double y, double z, double a, double b, double c) {
    _program_position = {x, y, z, a, b, c};
}

void Canon::CANON_SYNCH_SETTINGS(double feed, double sspeed, int32_t sp_status, int32_t mist,
                                 int32_t flood, int32_t lut) {
    _feed_rate = feed;
    _spindle_speed = sspeed;
    _spindle_turning = sp_status;
    _mist = mist;
    _flood = flood;
    _length_unit_type = lut;
    // Factor from the length unit to millimetres: 1 for mm, MM_PER_INCH for inches.
    _length_unit_factor = lut == CANON_UNITS_MM ? 1.0 : MM_PER_INCH;
}

void Canon::BackupCanon() {
    // There is one saved copy, so a second backup overwrites the first. Feed, spindle and units
    // are not saved.
    _back_position = _program_position;
    _back_origin = _program_origin;
    _back_selected_slot = _selected_slot;
    _back_active_slot = _active_slot;
}

void Canon::RestoreCanon() {
    _program_position = _back_position;
    _program_origin = _back_origin;
    _selected_slot = _back_selected_slot;
    _active_slot = _back_active_slot;
}

void Canon::STRAIGHT_TRAVERSE(uint8_t axisflags, double x, double y, double z, double a, double b,
                              double c) {
    traceCall("STRAIGHT_TRAVERSE", A::i(axisflags), A::r(x), A::r(y), A::r(z), A::r(a), A::r(b),
              A::r(c));
    if (forwarding())
        _path_container->AddStraightTraverse(x, y, z, a, b, c, GetRs274LineNumber(), axisflags);
    // The position is updated even when nothing is forwarded, so later queries and relative moves
    // start from the target.
    _program_position = {x, y, z, a, b, c};
}

void Canon::ARC_FEED(double end1, double end2, double center1, double center2, int32_t turn,
                     double end3, double AA_end, double BB_end, double CC_end) {
    traceCall("ARC_FEED", A::r(end1), A::r(end2), A::r(center1), A::r(center2), A::i(turn),
              A::r(end3), A::r(AA_end), A::r(BB_end), A::r(CC_end));
    // The plane comes from the core when one is attached, otherwise from the last SELECT_PLANE. It
    // is stored back so that _active_plane follows the core.
    const int32_t plane = core_ ? core_->activePlane() : _active_plane;
    _active_plane = plane;
    if (forwardingMoves())
        _path_container->AddArc(end1, end2, center1, center2, turn, end3, AA_end, BB_end, CC_end,
                                plane, GetRs274LineNumber());
    auto& p = _program_position;
    // Maps the plane coordinates onto X, Y, Z. For example, a YZ arc with end1 5, end2 -2 and end3
    // 10 leaves X 10, Y 5, Z -2. Any plane other than XY or YZ is treated as XZ.
    if (plane == CANON_PLANE_XY) {
        p[0] = end1, p[1] = end2, p[2] = end3;
    } else if (plane == CANON_PLANE_YZ) {
        p[0] = end3, p[1] = end1, p[2] = end2;
    } else {
        p[0] = end2, p[1] = end3, p[2] = end1;
    }
    p[3] = AA_end, p[4] = BB_end, p[5] = CC_end;
}

void Canon::STRAIGHT_PROBE(double x, double y, double z, double a, double b, double c) {
    traceCall("STRAIGHT_PROBE", A::r(x), A::r(y), A::r(z), A::r(a), A::r(b), A::r(c));
    // Only X, Y and Z set the direction of travel; A, B and C keep their values.
    const double dx = x - _program_position[0];
    const double dy = y - _program_position[1];
    const double dz = z - _program_position[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double over =
        _length_unit_type == CANON_UNITS_MM ? PROBE_OVERTRAVEL_MM : PROBE_OVERTRAVEL_INCH;
    // The core refuses a probe target at its start, so the distance is not 0 here;
    // should it be, the move simply ends at the target.
    const double k = distance > 0 ? over / distance : 0.0;
    // Moves the end point beyond the target along the direction of travel. For example, from Z 0
    // to a target of Z -10 in mm: the distance is 10, k is 0.0254, and Z ends at -10.254.
    _program_position[0] = x + dx * k;
    _program_position[1] = y + dy * k;
    _program_position[2] = z + dz * k;
    // The sink receives X, Y, Z and only the A axis.
    if (forwarding())
        _path_container->AddProbe(_program_position[0], _program_position[1], _program_position[2],
                                  _program_position[3], GetRs274LineNumber());
}

void Canon::END_PROBE() {
    traceCall("END_PROBE");
    // The direction runs from the current position toward the trip point. For example, stopped at
    // Z -10.1 with the trip at Z -10.0: dz is 0.1, k is 2.54, and the rapid ends at Z -9.746.
    const double dx = _probe_position[0] - _program_position[0];
    const double dy = _probe_position[1] - _program_position[1];
    const double dz = _probe_position[2] - _program_position[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double back =
        _length_unit_type == CANON_UNITS_MM ? PROBE_OVERTRAVEL_MM : PROBE_OVERTRAVEL_INCH;
    // With the position exactly at the trip point there is no direction to back
    // off along: the rapid goes to the trip point itself.
    const double k = distance > 0 ? back / distance : 0.0;
    _program_position[0] = _probe_position[0] + dx * k;
    _program_position[1] = _probe_position[1] + dy * k;
    _program_position[2] = _probe_position[2] + dz * k;
    if (forwarding()) {
        const auto& p = _program_position;
        // The back-off is sent as a traverse with axis flags 0; A, B and C stay where they are.
        _path_container->AddStraightTraverse(p[0], p[1], p[2], p[3], p[4], p[5],
                                             GetRs274LineNumber(), 0);
    }
}

void Canon::SET_ORIGIN_OFFSETS(double ox, double oy, double oz, double oa, double ob, double oc,
                               int32_t oindex, bool docommand) {
    traceCall("SET_ORIGIN_OFFSETS", A::r(ox), A::r(oy), A::r(oz), A::r(oa), A::r(ob), A::r(oc),
              A::i(oindex), A::i(docommand ? 1 : 0));
    // docommand gates only the forwarding; the world model is updated either way.
    if (docommand && forwarding())
        _path_container->SetOriginOffset(ox, oy, oz, oa, ob, oc, oindex, GetRs274LineNumber());
    const std::array<double, 6> origin{ox, oy, oz, oa, ob, oc};
    // Re-expresses the same machine point in the new origin. For example, X 10 under origin 0
    // becomes X 6 under origin 4.
    for (size_t i = 0; i < 6; ++i)
        _program_position[i] = _program_position[i] + _program_origin[i] - origin[i];
    _program_origin = origin;
}

void Canon::SET_FEED_RATE(double feed) {
    traceCall("SET_FEED_RATE", A::r(feed));
    // Also while seeking: the feed must be right when the run resumes.
    if (sinkAttached_)
        _path_container->SetFeedRate(feed, GetRs274LineNumber());
    _feed_rate = feed;
}

void Canon::SET_SPINDLE_SPEED(double speed) {
    traceCall("SET_SPINDLE_SPEED", A::r(speed));
    if (forwarding())
        _path_container->SetSpindleSpeed(speed, GetRs274LineNumber());
    _spindle_speed = speed;
}

void Canon::START_SPINDLE_CLOCKWISE() {
    traceCall("START_SPINDLE_CLOCKWISE");
    if (forwarding()) {
        _path_container->StartSpindleClockwise(GetRs274LineNumber());
        _path_container->DWELL(_spindle_pause, GetRs274LineNumber());
    }
    // The spindle counts as stopped when its speed is 0, even though the start command and the
    // pause dwell were forwarded.
    _spindle_turning = _spindle_speed == 0 ? CANON_STOPPED : CANON_CLOCKWISE;
}

void Canon::START_SPINDLE_COUNTERCLOCKWISE() {
    traceCall("START_SPINDLE_COUNTERCLOCKWISE");
    if (forwarding()) {
        _path_container->StartSpindleCounterClockwise(GetRs274LineNumber());
        _path_container->DWELL(_spindle_pause, GetRs274LineNumber());
    }
    _spindle_turning = _spindle_speed == 0 ? CANON_STOPPED : CANON_COUNTERCLOCKWISE;
}

void Canon::STOP_SPINDLE_TURNING() {
    traceCall("STOP_SPINDLE_TURNING");
    if (forwarding())
        _path_container->StopSpindleTurning(GetRs274LineNumber());
    _spindle_turning = CANON_STOPPED;
}

void Canon::DWELL(double dwell) {
    traceCall("DWELL", A::r(dwell));
    if (forwarding())
        _path_container->DWELL(dwell, GetRs274LineNumber());
}

void Canon::MIST_ON() {
    traceCall("MIST_ON");
    if (forwarding())
        _path_container->AddMistOnCM(GetRs274LineNumber());
    _mist = 1;
}

void Canon::MIST_OFF() {
    traceCall("MIST_OFF");
    if (forwarding())
        _path_container->AddMISTOffCM(GetRs274LineNumber());
    _mist = 0;
}

void Canon::FLOOD_ON() {
    traceCall("FLOOD_ON");
    if (forwarding())
        _path_container->AddFloodOnCM(GetRs274LineNumber());
    _flood = 1;
}

void Canon::FLOOD_OFF() {
    traceCall("FLOOD_OFF");
    if (forwarding())
        _path_container->AddFloodOffCM(GetRs274LineNumber());
    _flood = 0;
}

namespace {
constexpr std::string_view auxOnNames[8] = {"AUX0_ON", "AUX1_ON", "AUX2_ON", "AUX3_ON",
                                            "AUX4_ON", "AUX5_ON", "AUX6_ON", "AUX7_ON"};
constexpr std::string_view auxOffNames[8] = {"AUX0_OFF", "AUX1_OFF", "AUX2_OFF", "AUX3_OFF",
                                             "AUX4_OFF", "AUX5_OFF", "AUX6_OFF", "AUX7_OFF"};
} // namespace

void Canon::AUX_ON(int32_t n) {
    // An output outside 0 to 7 is dropped without a trace; the check also keeps the indexes into
    // the name tables in range.
    if (n < 0 || n > 7)
        return;
    traceCall(auxOnNames[n]);
    if (forwarding())
        _path_container->AddAuxOnCM(n, GetRs274LineNumber());
}

void Canon::AUX_OFF(int32_t n) {
    if (n < 0 || n > 7)
        return;
    traceCall(auxOffNames[n]);
    if (forwarding())
        _path_container->AddAuxOffCM(n, GetRs274LineNumber());
}

void Canon::SELECT_TOOL(int32_t slot) {
    traceCall("SELECT_TOOL", A::i(slot));
    if (forwarding())
        _path_container->Selecttool(slot, GetRs274LineNumber());
    _selected_slot = slot;
}

void Canon::CHANGE_TOOL(int32_t slot) {
    traceCall("CHANGE_TOOL", A::i(slot));
    if (forwarding())
        _path_container->ToolChange(slot, GetRs274LineNumber());
    // The count rises on every call, including a change to the same slot and a call made while
    // nothing is forwarded.
    _active_slot = slot;
    ++_tool_change_count;
}

void Canon::USE_TOOL_LENGTH_OFFSET(double offset) {
    traceCall("USE_TOOL_LENGTH_OFFSET", A::r(offset));
    if (forwarding())
        _path_container->UseToolLengthOffset(offset, GetRs274LineNumber());
}

void Canon::USE_LENGTH_UNITS(int32_t units) {
    traceCall("USE_LENGTH_UNITS", A::i(units));
    // This is forwarded before the unit check, so it goes out even when the unit does not change.
    if (forwarding())
        _path_container->UseLengthUnits(units);
    double factor = 0;
    // Conversion happens only on a real switch. The same unit, or an unknown value, returns with
    // nothing converted.
    if (units == CANON_UNITS_INCHES && _length_unit_type == CANON_UNITS_MM) {
        _length_unit_type = CANON_UNITS_INCHES;
        _length_unit_factor = MM_PER_INCH;
        factor = 1.0 / MM_PER_INCH;
    } else if (units == CANON_UNITS_MM && _length_unit_type == CANON_UNITS_INCHES) {
        _length_unit_type = CANON_UNITS_MM;
        _length_unit_factor = 1.0;
        factor = MM_PER_INCH;
    } else {
        return;
    }
    // Only X, Y and Z are converted; A, B and C keep their values. factor only picks the
    // direction: going from inches to mm turns X 1 into X 25.4.
    for (size_t i = 0; i < 3; ++i) {
        if (factor < 1.0) {
            _program_origin[i] /= MM_PER_INCH;
            _program_position[i] /= MM_PER_INCH;
        } else {
            _program_origin[i] *= MM_PER_INCH;
            _program_position[i] *= MM_PER_INCH;
        }
    }
}

void Canon::PROGRAM_STOP() {
    traceCall("PROGRAM_STOP");
    if (forwarding())
        _path_container->AddPauseCM(GetRs274LineNumber());
}

void Canon::CANON_HOME_AXIS(uint8_t taxis, uint8_t directions, int32_t speed, int32_t ratio) {
    traceCall("CANON_HOME_AXIS", A::i(taxis), A::i(directions), A::i(speed), A::i(ratio));
    // Homing is not forwarded in imLine mode, the same as arcs.
    if (forwardingMoves())
        _path_container->AddHome(taxis, directions, speed, ratio, GetRs274LineNumber());
}

void Canon::INTERNAL_COMMAND(int32_t cmd) {
    traceCall("INTERNAL_COMMAND", A::i(cmd));
    if (forwarding())
        _path_container->AddInternalCMD(cmd, GetRs274LineNumber());
}

void Canon::WAIT_INPUT_COMMAND(uint8_t input, uint8_t cond) {
    traceCall("WAIT_INPUT_COMMAND", A::i(input), A::i(cond));
    // Inputs 0 to 7 fit the one-byte mask; the core's M66 check keeps them there.
    const auto mask = static_cast<uint8_t>(input < 8 ? 1u << input : 0u);
    const auto level = static_cast<uint8_t>(cond == 0 ? mask : 0);
    if (forwarding())
        _path_container->AddWaitInputCMD(level, mask, GetRs274LineNumber());
}

void Canon::ENABLE_THC() {
    traceCall("ENABLE_THC");
    // Goes to its own sink, which forwarding() does not gate, so it is passed on in every
    // interpreter mode whenever thc_ is set.
    if (thc_)
        thc_->AddEnableTHC(true, GetRs274LineNumber());
}

void Canon::DISABLE_THC() {
    traceCall("DISABLE_THC");
    if (thc_)
        thc_->AddEnableTHC(false, GetRs274LineNumber());
}

bool Canon::SET_TOOL_LENGTH(int32_t id, double offset) {
    traceCall("SET_TOOL_LENGTH", A::i(id), A::r(offset));
    // Outside imExecute the call reports success and stores nothing.
    if (_interpreter_mode != TInterpreterMode::imExecute)
        return true;
    const auto reading = machine_->toolSensorReading();
    // Without a probe result, or with a Z resolution of 0, there is no length
    // to take: the tool file keeps what it holds.
    if (!reading || reading->zResolution == 0)
        return false;
    // For example, sensorHeight 20 and zMinLimit -120 give 100, and probeZSteps 16000 at
    // zResolution 400 gives 40, so the length is 60.
    const double length = std::fabs(reading->sensorHeight + reading->zMinLimit) -
                          std::fabs(reading->probeZSteps / reading->zResolution);
    if (!std::isfinite(length))
        return false;
    machine_->setToolLength(id, length);
    // The tool table is reloaded so the core reads the length just stored.
    if (core_)
        core_->rs274ngc_load_tool_table();
    return true;
}

bool Canon::CANON_PROBE_END() {
    // With no report the call returns false and nothing changes. Otherwise the core's end-probe
    // handling runs only after the positions have been taken up.
    const auto report = machine_->probeReport();
    if (!report)
        return false;
    machine_->synchNCPosition();
    takeUpProbedPositions(report->position, report->probePosition);
    if (core_)
        core_->rs274ngc_end_probe();
    return true;
}

void Canon::takeUpProbedPositions(const std::array<double, 6>& machine,
                                  const std::array<double, 3>& probe) {
    const auto& o = _program_origin;
    // For example, machine Z -50, origin Z -100 and a length offset of 30 give program Z 20. A, B
    // and C of the probe position are set to 0.
    const double tip = core_ ? core_->toolLengthOffset() : 0.0;
    SET_PROGRAM_POSITION(machine[0] - o[0], machine[1] - o[1], machine[2] - o[2] - tip,
                         machine[3] - o[3], machine[4] - o[4], machine[5] - o[5]);
    SET_PROBE_POSITION(probe[0] - o[0], probe[1] - o[1], probe[2] - o[2] - tip, 0, 0, 0);
}

void Canon::ORIENT_SPINDLE(double orientation, double direction) {
    // Traced only; nothing is forwarded and nothing is stored.
    traceCall("ORIENT_SPINDLE", A::r(orientation), A::r(direction));
}

void Canon::MESSAGEO(std::string_view text) {
    traceCall("MESSAGEO", A::t(text));
}
void Canon::COMMENTO(std::string_view text) {
    traceCall("COMMENTO", A::t(text));
}

} // namespace sparvel::interp
