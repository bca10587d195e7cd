// Exports whose board commands are not offered yet: each answers False and
// sends nothing.

#include "controller_library/MorvaneController.h"

extern "C" {

// Each export in this group returns 0 at once. None of them writes through its pointer arguments
// or uses the link, so an out-flag or buffer the caller passes keeps whatever it held before.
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
// The name arguments are never read, so their contents do not matter.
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
// The time and date record is taken by value and then ignored.
MVBoolean MVSetClock(TControllerTimeDate, MVBoolean*) {
    return 0;
}

} // extern "C"
