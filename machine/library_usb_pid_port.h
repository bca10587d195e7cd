#pragma once
// The board's USB product id: the two library exports that read and rewrite it,
// each called with coCCom held. Like the controller object's port, it leaves
// the library's functions to the final link.

#include <cstdint>

namespace sparvel {

class MachineState;

class LibraryUsbPidPort {
public:
    explicit LibraryUsbPidPort(MachineState& state) : state_(state) {}
    // The product id the library remembers from the last device listing.
    uint32_t MVGetUSBPID();
    // Rewrites the id in the USB chip's configuration memory; true when done.
    bool MVUpdatePID(uint16_t productId);

private:
    MachineState& state_;
};

} // namespace sparvel
