/*
 * Passes each of the run thread's board calls to the controller library export of the same name
 * and turns its integer answer into a bool by comparing it with zero. The arguments, including the
 * float origin and the 16-bit tool number, go through untouched.
 */
#include "machine/library_run_board_port.h"

namespace sparvel {

bool LibraryRunBoardPort::MVDelay(int32_t timeMs, MVCInfo* info) {
    return ::MVDelay(timeMs, info) != 0;
}
bool LibraryRunBoardPort::MVSelectTool(uint16_t tool, MVCInfo* info) {
    return ::MVSelectTool(tool, info) != 0;
}
bool LibraryRunBoardPort::MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return ::MVSetOutputs(bits, mask, info) != 0;
}
bool LibraryRunBoardPort::MVPrgPause(MVCInfo* info) {
    return ::MVPrgPause(info) != 0;
}
bool LibraryRunBoardPort::MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t direction,
                                  MVCInfo* info) {
    return ::MVProbe(x, y, z, speed, direction, info) != 0;
}
bool LibraryRunBoardPort::MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return ::MVWaitInput(bits, mask, info) != 0;
}
// The origin goes out as floats, unlike the integer coordinates of the moves.
bool LibraryRunBoardPort::MVSetOrigin(float x, float y, float z, float a, float b, float c,
                                      MVCInfo* info) {
    return ::MVSetOrigin(x, y, z, a, b, c, info) != 0;
}
bool LibraryRunBoardPort::MVEnableTHC(uint8_t on, MVCInfo* info) {
    return ::MVEnableTHC(on, info) != 0;
}
bool LibraryRunBoardPort::MVReadProbe(MVCInfo* info) {
    return ::MVReadProbe(info) != 0;
}

} // namespace sparvel
