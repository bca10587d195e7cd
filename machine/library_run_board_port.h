#pragma once
// The run thread's port onto the controller library's exported functions. Like
// LibraryBoardPort, it leaves the functions to the final link.

#include "machine/run_board_port.h"

namespace sparvel {

class LibraryRunBoardPort final : public RunBoardPort {
public:
    bool MVDelay(int32_t timeMs, MVCInfo* info) override;
    bool MVSelectTool(uint16_t tool, MVCInfo* info) override;
    bool MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info) override;
    bool MVPrgPause(MVCInfo* info) override;
    bool MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t direction,
                 MVCInfo* info) override;
    bool MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info) override;
    bool MVSetOrigin(float x, float y, float z, float a, float b, float c, MVCInfo* info) override;
    bool MVEnableTHC(uint8_t on, MVCInfo* info) override;
    bool MVReadProbe(MVCInfo* info) override;
};

} // namespace sparvel
