/*
 * Defines LibrarySdCardPort, which is declared with the card port, by passing every card and file
 * call straight to the export of the same name. Unlike the board ports, the export's result is
 * returned without a comparison with zero, so the language does any conversion to bool and any
 * nonzero value still reads as true. Further outcomes come back through the out-arguments: done,
 * present, more, crcError and handle.
 */
#include "machine/sd_card_port.h"

namespace sparvel {

bool LibrarySdCardPort::MVGetDriveInfo(uint32_t* size, uint8_t* fatType, MVBoolean* present) {
    return ::MVGetDriveInfo(size, fatType, present);
}
bool LibrarySdCardPort::MVSetClock(TControllerTimeDate time, MVBoolean* done) {
    return ::MVSetClock(time, done);
}
bool LibrarySdCardPort::MVFindFirst(PDirEntry* table, uint8_t* count, MVBoolean* more) {
    return ::MVFindFirst(table, count, more);
}
bool LibrarySdCardPort::MVFindNext(PDirEntry* table, uint8_t* count, MVBoolean* more) {
    return ::MVFindNext(table, count, more);
}
bool LibrarySdCardPort::MVChangeDir(const ShortString* name) {
    return ::MVChangeDir(name);
}
bool LibrarySdCardPort::MVMDir(const ShortString* longName, const ShortString* name83,
                               MVBoolean* done) {
    return ::MVMDir(longName, name83, done);
}
bool LibrarySdCardPort::MVRemove(const ShortString* name, MVBoolean* done) {
    return ::MVRemove(name, done);
}
bool LibrarySdCardPort::MVFopen(const ShortString* longName, const ShortString* name83,
                                uint8_t mode, uint8_t* handle) {
    return ::MVFopen(longName, name83, mode, handle);
}
bool LibrarySdCardPort::MVFclose(uint8_t handle) {
    return ::MVFclose(handle);
}
// sectorCount is a byte, so one call moves at most 255 sectors, and the same limit holds for the
// sector write.
bool LibrarySdCardPort::MVReadFileSectors(uint8_t handle, void* buffer, uint8_t sectorCount,
                                          MVBoolean* crcError) {
    return ::MVReadFileSectors(handle, buffer, sectorCount, crcError);
}
bool LibrarySdCardPort::MVFWrite(const void* data, uint32_t count, uint8_t handle,
                                 MVBoolean* done) {
    return ::MVFWrite(data, count, handle, done);
}
bool LibrarySdCardPort::MVFWriteSectors(const void* data, uint8_t sectorCount, uint8_t handle,
                                        MVBoolean* done) {
    return ::MVFWriteSectors(data, sectorCount, handle, done);
}
bool LibrarySdCardPort::MVStartFromSD(const ShortString* name83, MVCInfo* info) {
    return ::MVStartFromSD(name83, info);
}
// Asks the board to reprogram its firmware and passes the status record on for the library to
// fill.
bool LibrarySdCardPort::MVReprogramFirmware(MVCInfo* info) {
    return ::MVReprogramFirmware(info);
}

} // namespace sparvel
