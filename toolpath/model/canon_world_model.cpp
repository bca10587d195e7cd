/*
 * Copies the canonical layer's world model out of an interp::Canon and back. `of` takes seventeen
 * fields into a CanonWorldModel value, and `restoreInto` writes the same seventeen back. A caller
 * snapshots before an interpretation and restores after it, so nothing that interpretation changed
 * stays behind.
 */
#include "toolpath/model/canon_world_model.h"

namespace sparvel {

CanonWorldModel CanonWorldModel::of(const interp::Canon& c) {
    CanonWorldModel m;
    m.position = c._program_position;
    m.origin = c._program_origin;
    m.probe = c._probe_position;
    m.plane = c._active_plane;
    m.activeSlot = c._active_slot;
    m.selectedSlot = c._selected_slot;
    m.feed = c._feed_rate;
    m.speed = c._spindle_speed;
    m.turning = c._spindle_turning;
    m.spindlePause = c._spindle_pause;
    m.flood = c._flood;
    m.mist = c._mist;
    m.unitType = c._length_unit_type;
    m.unitFactor = c._length_unit_factor;
    m.motionMode = c._motion_mode;
    m.toolChangeMode = c._tool_change_mode;
    m.toolChangeCount = c._tool_change_count;
    return m;
}

// Writes back exactly the fields `of` took, one for one. A field added to the struct must be added
// to both lists, or it keeps whatever the last interpretation left in it.
void CanonWorldModel::restoreInto(interp::Canon& c) const {
    c._program_position = position;
    c._program_origin = origin;
    c._probe_position = probe;
    c._active_plane = plane;
    c._active_slot = activeSlot;
    c._selected_slot = selectedSlot;
    c._feed_rate = feed;
    c._spindle_speed = speed;
    c._spindle_turning = turning;
    c._spindle_pause = spindlePause;
    c._flood = flood;
    c._mist = mist;
    c._length_unit_type = unitType;
    c._length_unit_factor = unitFactor;
    c._motion_mode = motionMode;
    c._tool_change_mode = toolChangeMode;
    c._tool_change_count = toolChangeCount;
}

} // namespace sparvel
