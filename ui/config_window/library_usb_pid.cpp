/*
 * Answers the controller page's USB product id requests: connection and serial number from the
 * machine state, reading and updating the id through the library port.
 */
#include "library_usb_pid.h"

#include "machine/machine_state.h"

namespace sparvel {

bool LibraryUsbPid::connected() {
    return state_.USBConnected.load();
}

uint32_t LibraryUsbPid::MVGetUSBPID() {
    return port_.MVGetUSBPID();
}

std::string LibraryUsbPid::serialNumber() {
    return toStdString(state_.CInfo().SerialNumber);
}

bool LibraryUsbPid::MVUpdatePID(uint16_t productId) {
    return port_.MVUpdatePID(productId);
}

} // namespace sparvel
