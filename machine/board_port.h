#pragma once
// The controller library as the controller object sees it: the library calls
// it makes, one virtual function each, with the library's own names and
// arguments. The program uses LibraryBoardPort, which forwards to the exported
// functions; tests hand the object a fake board instead.
//
// The caller holds coCCom around every call (the library is not re-entrant).

#include "controller_library/MorvaneController.h"

#include <cstdint>

namespace sparvel {

class BoardPort {
public:
    virtual ~BoardPort() = default;

    // Connection.
    virtual bool MVUSBCheck(ShortString* serial, int32_t maxLength) = 0;
    virtual int32_t MVOpenUSB() = 0;
    virtual bool MVGetUSBController() = 0;
    virtual int32_t MVCloseUSB() = 0;

    // Version and configuration block.
    virtual bool MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info) = 0;
    virtual bool MVReadConfig(TConfigData* config, MVCInfo* info) = 0;
    virtual bool MVStoreConfig(const TConfigData& config, bool storeInFlash, MVCInfo* info) = 0;
    virtual bool MVConfigMatch(MVBoolean* match, MVCInfo* info) = 0;

    // Motion.
    virtual bool MVHomeAxis(uint8_t axisBits, uint8_t directionBits, int32_t speed, uint8_t divider,
                            uint8_t homeDelay, MVCInfo* info) = 0;
    virtual bool MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                              int32_t speed, int32_t endSpeed, uint8_t axisFlags,
                              MVCInfo* info) = 0;
    virtual bool MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info) = 0;
    virtual bool MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                                int32_t speed, MVCInfo* info) = 0;

    // Machine control and readings.
    virtual bool MVGetPosition(MVCInfo* info) = 0;
    virtual bool MVPause(MVCInfo* info) = 0;
    virtual bool MVRestart(MVCInfo* info) = 0;
    virtual bool MVStop(MVCInfo* info) = 0;
    virtual bool MVReset(MVCInfo* info) = 0;
    virtual bool MVReadInputs(MVCInfo* info) = 0;
    virtual bool MVGetSpindleValues(uint8_t* dacValue, uint8_t* spindleOverride, MVCInfo* info) = 0;

    // Outputs and overrides. The four that take the status record by value
    // leave the caller's record as it is.
    virtual bool MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info) = 0;
    virtual bool MVSetFeedOverride(uint8_t value, MVCInfo* info) = 0;
    virtual bool MVSetSpindleOverride(uint8_t value, MVCInfo info) = 0;
    virtual bool MVSetDAC(uint8_t value, MVCInfo info) = 0;
    virtual bool MVSetTHC(uint8_t on, MVCInfo info) = 0;

    // Scans.
    virtual bool MVScanConfig(const TScanConfig& config, MVCInfo* info) = 0;
    virtual bool MVDo3DScan(MVCInfo* info) = 0;
    virtual bool MVReadScanData(TScanDataPoint* points, int32_t pointCount, MVCInfo* info) = 0;
};

} // namespace sparvel
