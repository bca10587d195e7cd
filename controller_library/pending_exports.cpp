// Exports whose board commands are not offered yet: each reports the missing
// link in the library's usual way (ErrNo 8, False) and sends nothing.

#include "controller_library/MorvaneController.h"

namespace {

MVBoolean notOffered(MVCInfo* info) {
    if (info)
        info->ErrNo = TC_USB_NOT_OPEN;
    return 0;
}

} // namespace

extern "C" {

MVBoolean MVMoveXYZABC(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVMoveArcCW(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t,
                      uint8_t, int32_t, int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVBacklashMove(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVJogAxis(uint8_t, int32_t, int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVHomeAxis(uint8_t, uint8_t, int32_t, uint8_t, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVProbe(int32_t, int32_t, int32_t, int32_t, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVDelay(int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetAcceleration(int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetPosition(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetOrigin(float, float, float, float, float, float, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetOutputs(uint8_t, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetOutputsI(uint8_t, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVWaitInput(uint8_t, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSelectTool(uint16_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVSetFeedOverride(uint8_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVEnableTHC(uint8_t, MVCInfo*) {
    return 0;
}
MVBoolean MVSetDAC(uint8_t, MVCInfo) {
    return 0;
}
MVBoolean MVSetDACI(uint8_t, MVCInfo) {
    return 0;
}
MVBoolean MVSetSpindleOverride(uint8_t, MVCInfo) {
    return 0;
}
MVBoolean MVSetTHC(uint8_t, MVCInfo) {
    return 0;
}
MVBoolean MVStop(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVReset(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVPause(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVRestart(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVPrgPause(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVDo3DScan(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVGetPosition(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVReadInputs(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVReadProbe(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVGetVersion(char*, char*, char*, char*, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVGetSpindleValues(uint8_t*, uint8_t*, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVReadScanData(TScanDataPoint*, int32_t, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVScanConfig(TScanConfig, MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVStoreConfig(TConfigData, uint8_t, MVCInfo* info) {
    return notOffered(info);
}
// These two never write the caller's record.
MVBoolean MVReadConfig(TConfigData*, MVCInfo*) {
    return 0;
}
MVBoolean MVConfigMatch(MVBoolean*, MVCInfo*) {
    return 0;
}
MVBoolean MVReprogramFirmware(MVCInfo* info) {
    return notOffered(info);
}
MVBoolean MVStartFromSD(const sparvel::ShortString*, MVCInfo* info) {
    return notOffered(info);
}

MVBoolean MVGetDriveInfo(uint32_t*, uint8_t*, MVBoolean*) {
    return 0;
}
MVBoolean MVGetFreeDisk(uint32_t*) {
    return 0;
}
MVBoolean MVFindFirst(PDirEntry*, uint8_t*, MVBoolean*) {
    return 0;
}
MVBoolean MVFindNext(PDirEntry*, uint8_t*, MVBoolean*) {
    return 0;
}
MVBoolean MVChangeDir(const sparvel::ShortString*) {
    return 0;
}
MVBoolean MVMDir(const sparvel::ShortString*, const sparvel::ShortString*, MVBoolean*) {
    return 0;
}
MVBoolean MVRemove(const sparvel::ShortString*, MVBoolean*) {
    return 0;
}
MVBoolean MVFopen(const sparvel::ShortString*, const sparvel::ShortString*, uint8_t, uint8_t*) {
    return 0;
}
MVBoolean MVFclose(uint8_t) {
    return 0;
}
MVBoolean MVFread(uint8_t, void*, uint16_t*) {
    return 0;
}
MVBoolean MVFWrite(const void*, uint32_t, uint8_t, MVBoolean*) {
    return 0;
}
MVBoolean MVReadFileSectors(uint8_t, void*, uint8_t, MVBoolean*) {
    return 0;
}
MVBoolean MVFWriteSectors(const void*, uint8_t, uint8_t, MVBoolean*) {
    return 0;
}
MVBoolean MVSetClock(TControllerTimeDate, MVBoolean*) {
    return 0;
}

void MVClearPath() {}
void MVAddPositionToPath(int32_t, int32_t, int32_t) {}
MVBoolean MVExecutePath(int32_t, float) {
    return 0;
}
MVBoolean MVGetPathInfo(MVCInfo* info, int32_t*) {
    if (info)
        info->ErrNo = ER_PATH_NOT_RUNNING;
    return 0;
}

} // extern "C"
