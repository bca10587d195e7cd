#pragma once
// The controller library's SD-card calls, the card-program start and the
// firmware reprogramming as the card's file manager and the firmware update
// make them: one virtual function each, with the library's own names and
// arguments. The program uses LibrarySdCardPort, which forwards to the exported
// functions; a test may hand in a fake card instead.
//
// The caller holds coCCom around every call (the library is not re-entrant).

#include "controller_library/MorvaneController.h"

#include <cstdint>

namespace sparvel {

class SdCardPort {
public:
    virtual ~SdCardPort() = default;

    virtual bool MVGetDriveInfo(uint32_t* size, uint8_t* fatType, MVBoolean* present) = 0;
    virtual bool MVSetClock(TControllerTimeDate time, MVBoolean* done) = 0;
    virtual bool MVFindFirst(PDirEntry* table, uint8_t* count, MVBoolean* more) = 0;
    virtual bool MVFindNext(PDirEntry* table, uint8_t* count, MVBoolean* more) = 0;
    virtual bool MVChangeDir(const ShortString* name) = 0;
    virtual bool MVMDir(const ShortString* longName, const ShortString* name83, MVBoolean* done) = 0;
    virtual bool MVRemove(const ShortString* name, MVBoolean* done) = 0;
    virtual bool MVFopen(const ShortString* longName, const ShortString* name83, uint8_t mode,
                         uint8_t* handle) = 0;
    virtual bool MVFclose(uint8_t handle) = 0;
    virtual bool MVReadFileSectors(uint8_t handle, void* buffer, uint8_t sectorCount,
                                   MVBoolean* crcError) = 0;
    virtual bool MVFWrite(const void* data, uint32_t count, uint8_t handle, MVBoolean* done) = 0;
    virtual bool MVFWriteSectors(const void* data, uint8_t sectorCount, uint8_t handle,
                                 MVBoolean* done) = 0;

    virtual bool MVStartFromSD(const ShortString* name83, MVCInfo* info) = 0;
    virtual bool MVReprogramFirmware(MVCInfo* info) = 0;
};

// Every call goes to the controller library's exported function of the same
// name; linked like LibraryBoardPort.
class LibrarySdCardPort : public SdCardPort {
public:
    bool MVGetDriveInfo(uint32_t* size, uint8_t* fatType, MVBoolean* present) override;
    bool MVSetClock(TControllerTimeDate time, MVBoolean* done) override;
    bool MVFindFirst(PDirEntry* table, uint8_t* count, MVBoolean* more) override;
    bool MVFindNext(PDirEntry* table, uint8_t* count, MVBoolean* more) override;
    bool MVChangeDir(const ShortString* name) override;
    bool MVMDir(const ShortString* longName, const ShortString* name83, MVBoolean* done) override;
    bool MVRemove(const ShortString* name, MVBoolean* done) override;
    bool MVFopen(const ShortString* longName, const ShortString* name83, uint8_t mode,
                 uint8_t* handle) override;
    bool MVFclose(uint8_t handle) override;
    bool MVReadFileSectors(uint8_t handle, void* buffer, uint8_t sectorCount,
                           MVBoolean* crcError) override;
    bool MVFWrite(const void* data, uint32_t count, uint8_t handle, MVBoolean* done) override;
    bool MVFWriteSectors(const void* data, uint8_t sectorCount, uint8_t handle,
                         MVBoolean* done) override;
    bool MVStartFromSD(const ShortString* name83, MVCInfo* info) override;
    bool MVReprogramFirmware(MVCInfo* info) override;
};

} // namespace sparvel
