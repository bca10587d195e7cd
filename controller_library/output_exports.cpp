// Outputs, input waits, tools, overrides, the analog output and the torch
// height control.

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"

using morvane::acknowledgedCommand;
using morvane::acknowledgedCommandKeepingError;
using morvane::orScratch;

namespace {

MVBoolean bitsAndMask(uint8_t code, uint8_t bits, uint8_t mask, MVCInfo* info) {
    return acknowledgedCommand(code, orScratch(info), {bits, mask});
}

MVBoolean oneByte(uint8_t code, uint8_t value, MVCInfo& info) {
    return acknowledgedCommand(code, info, {value});
}

} // namespace

extern "C" {

MVBoolean MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return bitsAndMask(CM_SET_OUTPUT, bits, mask, info);
}

MVBoolean MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return bitsAndMask(CM_SET_OUTPUT_I, bits, mask, info);
}

MVBoolean MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return bitsAndMask(CM_WAIT_INPUT, bits, mask, info);
}

MVBoolean MVSelectTool(uint16_t tool, MVCInfo* info) {
    return acknowledgedCommand(CM_SEL_TOOL, orScratch(info), {tool});
}

MVBoolean MVSetFeedOverride(uint8_t value, MVCInfo* info) {
    return oneByte(CM_SET_OVERRIDE, value, orScratch(info));
}

// Leaves the caller's previous error in place when the link is not open.
MVBoolean MVEnableTHC(uint8_t on, MVCInfo* info) {
    return acknowledgedCommandKeepingError(CM_ENABLE_THC, orScratch(info), {on});
}

// The four below take the record by value: the caller sees only the Boolean,
// which is False whenever the board did not take the command (no link, short
// write, no answer, full buffer, any other answer), so the caller can resend.
MVBoolean MVSetDAC(uint8_t value, MVCInfo info) {
    return oneByte(CM_SET_DAC, value, info);
}

MVBoolean MVSetDACI(uint8_t value, MVCInfo info) {
    return oneByte(CM_SET_DACI, value, info);
}

MVBoolean MVSetSpindleOverride(uint8_t value, MVCInfo info) {
    return oneByte(CM_SET_SPINDLE_OVERRIDE, value, info);
}

MVBoolean MVSetTHC(uint8_t on, MVCInfo info) {
    return acknowledgedCommandKeepingError(CM_THC_ENABLE, info, {on});
}

} // extern "C"
