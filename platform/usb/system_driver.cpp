#include "platform/usb/board_folder_backend.h"
#include "platform/usb/ftdi_backend.h"
#include "platform/usb/usb_driver.h"

namespace sparvel::usb {

std::unique_ptr<Driver> makeSystemDriver() {
    auto driver = std::make_unique<Driver>();
    // Real devices come first in the list, then the simulated boards.
    auto ftdi = std::make_unique<FtdiBackend>();
    if (ftdi->usable())
        driver->addBackend(std::move(ftdi));
    driver->addBackend(std::make_unique<BoardFolderBackend>());
    return driver;
}

} // namespace sparvel::usb
