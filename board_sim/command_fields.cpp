/*
 * Readers that take one queued command's fields off a ByteReader in the fixed order shared by link
 * requests and card records. The move, backlash and origin readers read only the leading `axes`
 * values, as i32 steps or f32 origins, before their trailing fields. The other readers read a
 * fixed run of bytes and 32-bit integers.
 */
#include "board_sim/command_fields.h"

namespace sparvel::board {

using morvane::ByteReader;

MoveCommand readMove(ByteReader& in, size_t axes) {
    MoveCommand c;
    for (size_t i = 0; i < axes; ++i)
        c.target[i] = in.i32();
    // Speed and end speed follow the targets whatever the axis count, so a five-axis record puts
    // them at bytes 20 and 24.
    c.speed = in.i32();
    c.endSpeed = in.i32();
    c.axisFlags = in.u8();
    return c;
}

BacklashCommand readBacklash(ByteReader& in, size_t axes) {
    BacklashCommand c;
    for (size_t i = 0; i < axes; ++i)
        c.distance[i] = in.i32();
    c.speed = in.i32();
    return c;
}

OriginCommand readOrigin(ByteReader& in, size_t axes) {
    OriginCommand c;
    for (size_t i = 0; i < axes; ++i)
        c.origin[i] = in.f32();
    return c;
}

OutputsCommand readOutputs(ByteReader& in) {
    OutputsCommand c;
    c.bits = in.u8();
    c.mask = in.u8();
    return c;
}

HomeCommand readHome(ByteReader& in) {
    HomeCommand c;
    c.axisBits = in.u8();
    c.directionBits = in.u8();
    c.speed = in.i32();
    c.divider = in.u8();
    c.delayMs = in.u8();
    return c;
}

ProbeCommand readProbe(ByteReader& in) {
    ProbeCommand c;
    c.x = in.i32();
    c.y = in.i32();
    c.z = in.i32();
    c.speed = in.i32();
    c.direction = in.u8();
    return c;
}

WaitInputCommand readWaitInput(ByteReader& in) {
    WaitInputCommand c;
    c.bits = in.u8();
    c.mask = in.u8();
    return c;
}

} // namespace sparvel::board
