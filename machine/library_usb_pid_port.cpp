/*
 * Each export runs inside a BoardCall, so coCCom is held throughout and the status is republished
 * after the call returns.
 */
#include "machine/library_usb_pid_port.h"

#include "controller_library/MorvaneController.h"
#include "machine/machine_state.h"

namespace sparvel {

uint32_t LibraryUsbPidPort::MVGetUSBPID() {
    BoardCall hold(state_);
    return ::MVGetUSBPID();
}

bool LibraryUsbPidPort::MVUpdatePID(uint16_t productId) {
    BoardCall hold(state_);
    return ::MVUpdatePID(productId) != 0;
}

} // namespace sparvel
