#include "library_usb_pid.h"

#include "controller_library/MorvaneController.h"
#include "machine/machine_state.h"

namespace sparvel {

bool LibraryUsbPid::connected() {
    return state_.USBConnected.load();
}

uint32_t LibraryUsbPid::MVGetUSBPID() {
    BoardCall hold(state_);
    return ::MVGetUSBPID();
}

std::string LibraryUsbPid::serialNumber() {
    return toStdString(state_.CInfo().SerialNumber);
}

bool LibraryUsbPid::MVUpdatePID(uint16_t productId) {
    BoardCall hold(state_);
    return ::MVUpdatePID(productId) != 0;
}

} // namespace sparvel
