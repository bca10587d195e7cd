// The motion commands: moves, jog, homing, probing, delays and the machine's
// counters and origin. Each is one acknowledged request.

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"

using morvane::acknowledgedCommand;
using morvane::orScratch;

extern "C" {

// The coordinates, both speeds and the axis flags go in one CM_MOVE request in the listed order.
// The path thread streams its points through here with a, b, c and the flags at zero.
MVBoolean MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                       int32_t speed, int32_t endSpeed, uint8_t axisFlags, MVCInfo* info) {
    return acknowledgedCommand(CM_MOVE, orScratch(info),
                               {x, y, z, a, b, c, speed, endSpeed, axisFlags});
}

// On the wire the two byte arguments come in the order 9, 8.
MVBoolean MVMoveArcCW(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4, int32_t arg5,
                      int32_t arg6, int32_t arg7, uint8_t arg8, uint8_t arg9, int32_t arg10,
                      int32_t arg11, MVCInfo* info) {
    // Only arg8 and arg9 trade places. Every other value goes in the order of the parameter list.
    return acknowledgedCommand(
        CM_MOVE_ARCW, orScratch(info),
        {arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg9, arg8, arg10, arg11});
}

MVBoolean MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                         int32_t speed, MVCInfo* info) {
    // Seven values: the six coordinates and one speed, with no end speed or axis flags.
    return acknowledgedCommand(CM_MOVE_BACKLASH, orScratch(info), {x, y, z, a, b, c, speed});
}

MVBoolean MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info) {
    return acknowledgedCommand(CM_JOG_AXIS, orScratch(info), {axis, frequency, distance});
}

MVBoolean MVHomeAxis(uint8_t axisBits, uint8_t directionBits, int32_t speed, uint8_t divider,
                     uint8_t homeDelay, MVCInfo* info) {
    // The axis and direction arguments are bit sets, sent together with the speed, divider and
    // delay as five values.
    return acknowledgedCommand(CM_HOME, orScratch(info),
                               {axisBits, directionBits, speed, divider, homeDelay});
}

MVBoolean MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t direction,
                  MVCInfo* info) {
    return acknowledgedCommand(CM_PROBE, orScratch(info), {x, y, z, speed, direction});
}

MVBoolean MVDelay(int32_t timeMs, MVCInfo* info) {
    // A request that carries a single value. The acceleration setting below has the same shape.
    return acknowledgedCommand(CM_DELAY, orScratch(info), {timeMs});
}

MVBoolean MVSetAcceleration(int32_t value, MVCInfo* info) {
    return acknowledgedCommand(CM_SET_ACCEL, orScratch(info), {value});
}

MVBoolean MVSetPosition(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        MVCInfo* info) {
    // The coordinates here are integers. The origin below takes the same six axes as floats.
    return acknowledgedCommand(CM_SET_POSITION, orScratch(info), {x, y, z, a, b, c});
}

MVBoolean MVSetOrigin(float x, float y, float z, float a, float b, float c, MVCInfo* info) {
    return acknowledgedCommand(CM_SET_ORIGIN, orScratch(info), {x, y, z, a, b, c});
}

MVBoolean MVReset(MVCInfo* info) {
    // This request and the two after it carry no values, only the command code.
    return acknowledgedCommand(CM_RESET, orScratch(info));
}

MVBoolean MVPrgPause(MVCInfo* info) {
    return acknowledgedCommand(CM_PRG_PAUSE, orScratch(info));
}

MVBoolean MVDo3DScan(MVCInfo* info) {
    return acknowledgedCommand(CM_DO_3DSCAN, orScratch(info));
}

} // extern "C"
