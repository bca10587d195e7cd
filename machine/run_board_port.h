#pragma once
// The library calls that only the run thread makes: the streamed commands that
// have no operation on the controller object, and the probe read. The run
// thread reaches the shared ones (status read, moves, homing, backlash, spindle
// value) through BoardPort. The program uses LibraryRunBoardPort; tests give a
// fake board that implements both ports.
//
// The caller holds coCCom around every call.

#include "controller_library/MorvaneController.h"

#include <cstdint>

namespace sparvel {

class RunBoardPort {
public:
    virtual ~RunBoardPort() = default;

    virtual bool MVDelay(int32_t timeMs, MVCInfo* info) = 0;
    virtual bool MVSelectTool(uint16_t tool, MVCInfo* info) = 0;
    virtual bool MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info) = 0;
    virtual bool MVPrgPause(MVCInfo* info) = 0;
    virtual bool MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t direction,
                         MVCInfo* info) = 0;
    virtual bool MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info) = 0;
    virtual bool MVSetOrigin(float x, float y, float z, float a, float b, float c,
                             MVCInfo* info) = 0;
    virtual bool MVEnableTHC(uint8_t on, MVCInfo* info) = 0;
    virtual bool MVReadProbe(MVCInfo* info) = 0;
};

} // namespace sparvel
