#pragma once
// The board's USB product id through the controller library, holding coCCom
// around each call. Like the controller object's own port, it leaves the
// library's functions to the final link.

#include "ui/config_window/controller_page.h"

namespace sparvel {

class MachineState;

class LibraryUsbPid final : public UsbPidPort {
public:
    explicit LibraryUsbPid(MachineState& state) : state_(state) {}
    bool connected() override;
    uint32_t MVGetUSBPID() override;
    std::string serialNumber() override;
    bool MVUpdatePID(uint16_t productId) override;

private:
    MachineState& state_;
};

} // namespace sparvel
