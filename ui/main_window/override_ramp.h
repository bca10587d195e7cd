#pragma once
// The feed override follows its slider in steps on a 70 ms timer, so a big
// move of the slider never jumps the machine's feed at once: by 1 when the gap
// is at most 10, else by 10. The mouse wheel moves a slider to the next
// multiple of 5 in its direction.

#include <cstdint>

namespace sparvel {

inline constexpr int kOverrideTimerMs = 70;

// The override value after one timer step towards `slider`.
inline int32_t rampOverride(int32_t value, int32_t slider) {
    if (value == slider)
        return value;
    const int32_t gap = slider > value ? slider - value : value - slider;
    const int32_t step = gap <= 10 ? 1 : 10;
    return slider > value ? value + step : value - step;
}

// The slider's position after one wheel notch: the next multiple of 5 above
// (forward) or below, within 0..maximum.
inline int32_t wheelSnap(int32_t position, bool forward, int32_t maximum) {
    int32_t next = forward ? (position / 5 + 1) * 5 : ((position + 4) / 5 - 1) * 5;
    if (next < 0)
        next = 0;
    if (next > maximum)
        next = maximum;
    return next;
}

} // namespace sparvel
