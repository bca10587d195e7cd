#pragma once
// The board's USB product id for the controller page, through the library's
// port in machine/.

#include "machine/library_usb_pid_port.h"
#include "ui/config_window/controller_page.h"

namespace sparvel {

class MachineState;

class LibraryUsbPid final : public UsbPidPort {
public:
    explicit LibraryUsbPid(MachineState& state) : state_(state), port_(state) {}
    bool connected() override;
    uint32_t MVGetUSBPID() override;
    std::string serialNumber() override;
    bool MVUpdatePID(uint16_t productId) override;

private:
    MachineState& state_;
    LibraryUsbPidPort port_;
};

} // namespace sparvel
