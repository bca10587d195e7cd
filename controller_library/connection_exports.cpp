// The connection exports: discovery, open, close and the USB chip's settings.

#include "controller_library/MorvaneController.h"
#include "controller_library/usb_link.h"

using morvane::link;

extern "C" {

// Each export forwards to the one shared link and narrows a bool to 0 or 1; MVOpenUSB and
// MVCloseUSB return the link's own int32 code unchanged.
MVBoolean MVGetUSBController() {
    return link().discover() ? 1 : 0;
}

int32_t MVOpenUSB() {
    return link().open();
}

int32_t MVCloseUSB() {
    return link().close();
}

MVBoolean MVUSBCheck(sparvel::ShortString* serial, int32_t maxLength) {
    return link().usbCheck(serial, maxLength) ? 1 : 0;
}

uint32_t MVGetUSBPID() {
    return link().usbPid();
}

MVBoolean MVUpdatePID(uint16_t productId) {
    return link().updatePid(productId) ? 1 : 0;
}

MVBoolean MVPurge() {
    return link().purge() ? 1 : 0;
}

} // extern "C"
