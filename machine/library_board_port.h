/*
 * Declares the BoardPort overrides, each with the export's own name and arguments. They fall into
 * groups: connection, version and configuration, moves, status and control, outputs and overrides,
 * and scanning. All of them except MVOpenUSB and MVCloseUSB answer with a bool built from the
 * library's integer result.
 */
#pragma once
// The board port of the program: every call goes to the controller library's
// exported function of the same name. A target using it links either the shared
// library MorvaneController (the program) or its static build (end-to-end tests).

#include "machine/board_port.h"

namespace sparvel {

// Not marked final, unlike LibraryRunBoardPort, so it can still be derived from.
class LibraryBoardPort : public BoardPort {
public:
    bool MVUSBCheck(ShortString* serial, int32_t maxLength) override;
    int32_t MVOpenUSB() override;
    bool MVGetUSBController() override;
    int32_t MVCloseUSB() override;

    bool MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info) override;
    bool MVReadConfig(TConfigData* config, MVCInfo* info) override;
    // storeInFlash reaches the export as 1 or 0.
    bool MVStoreConfig(const TConfigData& config, bool storeInFlash, MVCInfo* info) override;
    bool MVConfigMatch(MVBoolean* match, MVCInfo* info) override;

    bool MVHomeAxis(uint8_t axisBits, uint8_t directionBits, int32_t speed, uint8_t divider,
                    uint8_t homeDelay, MVCInfo* info) override;
    bool MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                      int32_t speed, int32_t endSpeed, uint8_t axisFlags, MVCInfo* info) override;
    bool MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info) override;
    bool MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        int32_t speed, MVCInfo* info) override;

    // Apart from the record the library fills, these status calls carry no arguments.
    bool MVGetPosition(MVCInfo* info) override;
    bool MVPause(MVCInfo* info) override;
    bool MVRestart(MVCInfo* info) override;
    bool MVStop(MVCInfo* info) override;
    bool MVReset(MVCInfo* info) override;
    bool MVReadInputs(MVCInfo* info) override;
    bool MVGetSpindleValues(uint8_t* dacValue, uint8_t* spindleOverride, MVCInfo* info) override;

    bool MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info) override;
    bool MVSetFeedOverride(uint8_t value, MVCInfo* info) override;
    // These three setters take the status record by value rather than through a pointer like the
    // rest.
    bool MVSetSpindleOverride(uint8_t value, MVCInfo info) override;
    bool MVSetDAC(uint8_t value, MVCInfo info) override;
    bool MVSetTHC(uint8_t on, MVCInfo info) override;

    bool MVScanConfig(const TScanConfig& config, MVCInfo* info) override;
    bool MVDo3DScan(MVCInfo* info) override;
    bool MVReadScanData(TScanDataPoint* points, int32_t pointCount, MVCInfo* info) override;
};

} // namespace sparvel
