/*
 * Implements LibraryBoardPort by passing each call unchanged to the controller library's global
 * export of the same name; the scope operator keeps the member from calling itself. The library
 * answers with an integer. The boolean methods turn any nonzero answer into true, while MVOpenUSB
 * and MVCloseUSB return the integer as it is. No lock is taken here. By the rule on coCCom the
 * caller holds it, for instance through a BoardCall whose info() is passed as the info argument,
 * so the answer lands in the working status record.
 */
#include "machine/library_board_port.h"

namespace sparvel {

bool LibraryBoardPort::MVUSBCheck(ShortString* serial, int32_t maxLength) {
    return ::MVUSBCheck(serial, maxLength) != 0;
}
int32_t LibraryBoardPort::MVOpenUSB() {
    // The integer result is returned unconverted, so its meaning is left to the caller.
    return ::MVOpenUSB();
}
bool LibraryBoardPort::MVGetUSBController() {
    return ::MVGetUSBController() != 0;
}
int32_t LibraryBoardPort::MVCloseUSB() {
    return ::MVCloseUSB();
}

bool LibraryBoardPort::MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info) {
    return ::MVGetVersion(v1, v2, v3, v4, info) != 0;
}
bool LibraryBoardPort::MVReadConfig(TConfigData* config, MVCInfo* info) {
    return ::MVReadConfig(config, info) != 0;
}
bool LibraryBoardPort::MVStoreConfig(const TConfigData& config, bool storeInFlash, MVCInfo* info) {
    // The bool goes to the export as 1 or 0.
    return ::MVStoreConfig(config, storeInFlash ? 1 : 0, info) != 0;
}
bool LibraryBoardPort::MVConfigMatch(MVBoolean* match, MVCInfo* info) {
    return ::MVConfigMatch(match, info) != 0;
}

bool LibraryBoardPort::MVHomeAxis(uint8_t axisBits, uint8_t directionBits, int32_t speed,
                                  uint8_t divider, uint8_t homeDelay, MVCInfo* info) {
    return ::MVHomeAxis(axisBits, directionBits, speed, divider, homeDelay, info) != 0;
}
bool LibraryBoardPort::MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b,
                                    int32_t c, int32_t speed, int32_t endSpeed, uint8_t axisFlags,
                                    MVCInfo* info) {
    return ::MVMoveXYZABC(x, y, z, a, b, c, speed, endSpeed, axisFlags, info) != 0;
}
bool LibraryBoardPort::MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info) {
    return ::MVJogAxis(axis, frequency, distance, info) != 0;
}
bool LibraryBoardPort::MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b,
                                      int32_t c, int32_t speed, MVCInfo* info) {
    return ::MVBacklashMove(x, y, z, a, b, c, speed, info) != 0;
}

bool LibraryBoardPort::MVGetPosition(MVCInfo* info) {
    return ::MVGetPosition(info) != 0;
}
bool LibraryBoardPort::MVPause(MVCInfo* info) {
    return ::MVPause(info) != 0;
}
bool LibraryBoardPort::MVRestart(MVCInfo* info) {
    return ::MVRestart(info) != 0;
}
bool LibraryBoardPort::MVStop(MVCInfo* info) {
    return ::MVStop(info) != 0;
}
bool LibraryBoardPort::MVReset(MVCInfo* info) {
    return ::MVReset(info) != 0;
}
bool LibraryBoardPort::MVReadInputs(MVCInfo* info) {
    return ::MVReadInputs(info) != 0;
}
bool LibraryBoardPort::MVGetSpindleValues(uint8_t* dacValue, uint8_t* spindleOverride,
                                          MVCInfo* info) {
    return ::MVGetSpindleValues(dacValue, spindleOverride, info) != 0;
}

bool LibraryBoardPort::MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info) {
    return ::MVSetOutputsI(bits, mask, info) != 0;
}
bool LibraryBoardPort::MVSetFeedOverride(uint8_t value, MVCInfo* info) {
    return ::MVSetFeedOverride(value, info) != 0;
}
// This setter and the two after it take the status record by value and pass that copy on, so
// nothing the library writes into it reaches the caller's record.
bool LibraryBoardPort::MVSetSpindleOverride(uint8_t value, MVCInfo info) {
    return ::MVSetSpindleOverride(value, info) != 0;
}
bool LibraryBoardPort::MVSetDAC(uint8_t value, MVCInfo info) {
    return ::MVSetDAC(value, info) != 0;
}
bool LibraryBoardPort::MVSetTHC(uint8_t on, MVCInfo info) {
    return ::MVSetTHC(on, info) != 0;
}

bool LibraryBoardPort::MVScanConfig(const TScanConfig& config, MVCInfo* info) {
    return ::MVScanConfig(config, info) != 0;
}
bool LibraryBoardPort::MVDo3DScan(MVCInfo* info) {
    return ::MVDo3DScan(info) != 0;
}
// The points are read in a call separate from the one that starts the scan, and pointCount is
// handed over as given. The machine state keeps kScanDataPointCount of these points.
bool LibraryBoardPort::MVReadScanData(TScanDataPoint* points, int32_t pointCount, MVCInfo* info) {
    return ::MVReadScanData(points, pointCount, info) != 0;
}

} // namespace sparvel
