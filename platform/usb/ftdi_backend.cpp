#include "platform/usb/ftdi_backend.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include "platform/usb/board_folder.h"
#include "platform/usb/ftdi_eeprom.h"

namespace sparvel::usb {

namespace {

using Steady = std::chrono::steady_clock;

// libftdi's largest configuration memory image.
constexpr size_t kMaxEepromSize = 256;

// Owns a libusb device list.
class DeviceList {
public:
    explicit DeviceList(libusb_context* ctx) {
        ssize_t n = libusb_get_device_list(ctx, &list_);
        count_ = n > 0 ? static_cast<size_t>(n) : 0;
        if (n < 0)
            list_ = nullptr;
    }
    ~DeviceList() {
        if (list_)
            libusb_free_device_list(list_, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    bool ok() const { return list_ != nullptr; }
    size_t size() const { return count_; }
    libusb_device* operator[](size_t i) const { return list_[i]; }

private:
    libusb_device** list_ = nullptr;
    size_t count_ = 0;
};

struct UsbStrings {
    std::string description, serialNumber;
    bool readable = false;
};

UsbStrings readStrings(libusb_device* dev, const libusb_device_descriptor& desc) {
    UsbStrings s;
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) != 0)
        return s;
    unsigned char buf[256];
    if (desc.iProduct && libusb_get_string_descriptor_ascii(h, desc.iProduct, buf, sizeof buf) > 0)
        s.description = reinterpret_cast<char*>(buf);
    if (desc.iSerialNumber &&
        libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, buf, sizeof buf) > 0)
        s.serialNumber = reinterpret_cast<char*>(buf);
    libusb_close(h);
    s.readable = true;
    return s;
}

uint32_t locationOf(libusb_device* dev) {
    // Bus number and port path packed as the D2XX location id packs them.
    uint8_t ports[8];
    int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    uint32_t loc = static_cast<uint32_t>(libusb_get_bus_number(dev)) << 4;
    for (int i = 0; i < n && i < 4; ++i)
        loc = (loc << 4) | (ports[i] & 0xF);
    return loc;
}

// FTDI chip types in the D2XX numbering, from the device release number.
uint32_t chipType(uint16_t bcdDevice) {
    switch (bcdDevice) {
    case 0x0200:
        return 0; // BM
    case 0x0500:
        return 4; // 2232C
    case 0x0600:
        return 5; // 232R
    case 0x0700:
        return 6; // 2232H
    case 0x0800:
        return 7; // 4232H
    case 0x0900:
        return 8; // 232H
    case 0x1000:
        return 9; // X series
    default:
        return 3; // unknown
    }
}

class FtdiDevice final : public Device {
public:
    explicit FtdiDevice(ftdi_context* ctx) : ctx_(ctx) {
        // The chip answers a bulk read within its latency timer, so a read that
        // takes longer means trouble; never let the queue status hang on it.
        ctx_->usb_read_timeout = 50;
    }
    ~FtdiDevice() override {
        close();
        if (ctx_)
            ftdi_free(ctx_);
    }
    FtdiDevice(const FtdiDevice&) = delete;
    FtdiDevice& operator=(const FtdiDevice&) = delete;

    // libftdi closes the handle even when releasing the interface fails, as it
    // does for a device that was unplugged: the device is closed either way.
    // Reporting that as a failure would keep the link open on a dead device,
    // and a board plugged back in would never be opened again.
    Status close() override {
        if (!open_)
            return Status::InvalidHandle;
        ftdi_usb_close(ctx_);
        open_ = false;
        fifo_.clear();
        return Status::Ok;
    }

    Status read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) override {
        bytesRead = 0;
        if (!open_)
            return Status::InvalidHandle;
        auto deadline = Steady::now() + std::chrono::milliseconds(readTimeoutMs_);
        for (;;) {
            while (bytesRead < size && !fifo_.empty()) {
                buffer[bytesRead++] = fifo_.front();
                fifo_.pop_front();
            }
            if (bytesRead == size)
                return Status::Ok;
            if (!pump())
                return bytesRead > 0 ? Status::Ok : Status::IoError;
            if (fifo_.empty()) {
                if (Steady::now() >= deadline)
                    return Status::Ok;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    Status write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) override {
        bytesWritten = 0;
        if (!open_)
            return Status::InvalidHandle;
        int n = ftdi_write_data(ctx_, data, static_cast<int>(size));
        if (n < 0)
            return Status::IoError;
        bytesWritten = static_cast<uint32_t>(n);
        return Status::Ok;
    }

    // libftdi1 has no queue status: what the chip holds is read at once into a
    // FIFO of our own, and the FIFO's size is the queue status.
    Status getQueueStatus(uint32_t& bytesWaiting) override {
        if (!open_)
            return Status::InvalidHandle;
        if (!pump())
            return Status::IoError;
        bytesWaiting = static_cast<uint32_t>(fifo_.size());
        return Status::Ok;
    }

    Status setTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs) override {
        if (!open_)
            return Status::InvalidHandle;
        readTimeoutMs_ = readTimeoutMs;
        ctx_->usb_write_timeout = static_cast<int>(writeTimeoutMs);
        return Status::Ok;
    }

    Status setLatencyTimer(uint8_t ms) override {
        Status s = check(ftdi_set_latency_timer(ctx_, std::max<uint8_t>(ms, 1)));
        if (s == Status::Ok)
            latencyMs_ = std::max<uint8_t>(ms, 1);
        return s;
    }

    Status setUSBParameters(uint32_t inTransferSize, uint32_t outTransferSize) override {
        if (!open_)
            return Status::InvalidHandle;
        ftdi_read_data_set_chunksize(ctx_, inTransferSize);
        ftdi_write_data_set_chunksize(ctx_, outTransferSize);
        return Status::Ok;
    }

    Status setChars(const SpecialChars& c) override {
        if (!open_)
            return Status::InvalidHandle;
        Status s = check(ftdi_set_event_char(ctx_, c.eventChar, c.eventEnabled ? 1 : 0));
        if (s != Status::Ok)
            return s;
        return check(ftdi_set_error_char(ctx_, c.errorChar, c.errorEnabled ? 1 : 0));
    }

    // libusb retries nothing by itself and has no such setting.
    Status setResetPipeRetryCount(uint32_t) override {
        return open_ ? Status::Ok : Status::InvalidHandle;
    }

    Status purge(uint32_t mask) override {
        if (!open_)
            return Status::InvalidHandle;
        if (mask & kPurgeRx) {
            fifo_.clear();
            if (ftdi_tciflush(ctx_) < 0)
                return Status::IoError;
        }
        if ((mask & kPurgeTx) && ftdi_tcoflush(ctx_) < 0)
            return Status::IoError;
        return Status::Ok;
    }

    Status eeRead(EepromData& data) override {
        if (!open_)
            return Status::InvalidHandle;
        if (!readImage(nullptr))
            return Status::EepromReadFailed;
        decoded(data);
        return Status::Ok;
    }

    // Rewrites the ids in place in the image the chip holds, and nothing else:
    // libftdi's own builder makes a new image from the fields it decodes and
    // may lose whatever it does not know of the chip's options. A write that
    // fails or reads back otherwise puts the old image back and is reported.
    Status eeProgram(const EepromData& data) override {
        if (!open_)
            return Status::InvalidHandle;
        if (data.signature1 != 0x00000000 || data.signature2 != 0xFFFFFFFF)
            return Status::InvalidParameter;
        std::vector<uint8_t> old;
        if (!readImage(&old))
            return Status::EepromReadFailed;
        EepromData now;
        decoded(now);
        // The strings would need a new layout of the image: never asked for.
        if (data.manufacturer != now.manufacturer || data.description != now.description ||
            data.serialNumber != now.serialNumber)
            return Status::NotSupported;
        auto image = ftdiEepromWithIds(old, data.vendorId, data.productId);
        if (!image)
            return Status::NotSupported; // a layout whose checksum we do not know
        if (*image == old)
            return Status::Ok;
        Status result = writeImage(*image, data.vendorId, data.productId);
        if (result != Status::Ok)
            writeImage(old, now.vendorId, now.productId);
        // Programming sets the chip's latency timer to its own value.
        ftdi_set_latency_timer(ctx_, latencyMs_);
        return result;
    }

    Status getDriverVersion(uint32_t& version) override {
        if (!open_)
            return Status::InvalidHandle;
        ftdi_version_info v = ftdi_get_library_version();
        version = (static_cast<uint32_t>(v.major) << 16) | (static_cast<uint32_t>(v.minor) << 8) |
                  static_cast<uint32_t>(v.micro & 0xFF);
        return Status::Ok;
    }

    bool open_ = true;

private:
    Status check(int rc) const {
        if (!open_)
            return Status::InvalidHandle;
        return rc < 0 ? Status::IoError : Status::Ok;
    }

    // Reads the chip's configuration memory and decodes it; the raw image into
    // image when asked for.
    bool readImage(std::vector<uint8_t>* image) {
        if (ftdi_read_eeprom(ctx_) < 0 || ftdi_eeprom_decode(ctx_, 0) < 0)
            return false;
        if (!image)
            return true;
        int size = 0;
        std::array<uint8_t, kMaxEepromSize> buf{};
        if (ftdi_get_eeprom_value(ctx_, CHIP_SIZE, &size) < 0 || size <= 0 ||
            size > static_cast<int>(buf.size()) ||
            ftdi_get_eeprom_buf(ctx_, buf.data(), static_cast<int>(buf.size())) < 0)
            return false;
        image->assign(buf.begin(), buf.begin() + size);
        return true;
    }

    // The fields of the image read last.
    void decoded(EepromData& data) {
        int vid = 0, pid = 0;
        ftdi_get_eeprom_value(ctx_, VENDOR_ID, &vid);
        ftdi_get_eeprom_value(ctx_, PRODUCT_ID, &pid);
        data.vendorId = static_cast<uint16_t>(vid);
        data.productId = static_cast<uint16_t>(pid);
        char manufacturer[128] = {}, product[128] = {}, serial[128] = {};
        ftdi_eeprom_get_strings(ctx_, manufacturer, sizeof manufacturer, product, sizeof product,
                                serial, sizeof serial);
        data.manufacturer = manufacturer;
        data.description = product;
        data.serialNumber = serial;
        data.manufacturerId = data.serialNumber.substr(0, 2);
    }

    // Writes a whole image and checks it by reading it back. libftdi writes
    // only an image it built for the device, so one is built (from the decoded
    // fields with these ids) and then replaced by the image to write.
    Status writeImage(const std::vector<uint8_t>& image, uint16_t vendorId, uint16_t productId) {
        if (ftdi_set_eeprom_value(ctx_, VENDOR_ID, vendorId) < 0 ||
            ftdi_set_eeprom_value(ctx_, PRODUCT_ID, productId) < 0 || ftdi_eeprom_build(ctx_) < 0 ||
            ftdi_set_eeprom_buf(ctx_, image.data(), static_cast<int>(image.size())) < 0 ||
            ftdi_write_eeprom(ctx_) < 0)
            return Status::EepromWriteFailed;
        std::vector<uint8_t> back;
        if (!readImage(&back) || back != image)
            return Status::EepromWriteFailed;
        return Status::Ok;
    }

    // Reads what the chip has now into the FIFO; false when the device is gone.
    bool pump() {
        uint8_t buf[4096];
        for (int round = 0; round < 64; ++round) {
            int n = ftdi_read_data(ctx_, buf, sizeof buf);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            fifo_.insert(fifo_.end(), buf, buf + n);
            if (n < static_cast<int>(sizeof buf))
                return true;
        }
        return true;
    }

    ftdi_context* ctx_;
    std::deque<uint8_t> fifo_;
    uint32_t readTimeoutMs_ = 500;
    uint8_t latencyMs_ = 16; // the chip's own until the link sets it
};

} // namespace

FtdiBackend::FtdiBackend() {
    if (libusb_init(&usb_) != 0)
        usb_ = nullptr;
}

FtdiBackend::~FtdiBackend() {
    if (usb_)
        libusb_exit(usb_);
}

Status FtdiBackend::listDevices(std::vector<DeviceInfo>& devices) {
    devices.clear();
    if (!usb_)
        return Status::OtherError;
    DeviceList list(usb_);
    if (!list.ok())
        return Status::IoError;
    for (size_t i = 0; i < list.size(); ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != kFtdiVendorId)
            continue;
        DeviceInfo info;
        info.id = (static_cast<uint32_t>(desc.idVendor) << 16) | desc.idProduct;
        info.location = locationOf(list[i]);
        UsbStrings strings = readStrings(list[i], desc);
        // A device we may not open (held by another program or no permission)
        // is listed as open, with its strings unknown, as the driver lists it.
        if (!strings.readable)
            info.flags |= kFlagOpened;
        info.serialNumber = strings.serialNumber.substr(0, kSerialNumberSize);
        info.description = strings.description.substr(0, kDescriptionSize);
        info.type = chipType(desc.bcdDevice);
        devices.push_back(std::move(info));
    }
    return Status::Ok;
}

Status FtdiBackend::open(std::string_view serialNumber, std::unique_ptr<Device>& device) {
    if (!usb_)
        return Status::DeviceNotFound;
    ftdi_context* ctx = ftdi_new();
    if (!ctx)
        return Status::InsufficientResources;
    // The device is looked up in the context that will own it. The list is
    // released before that context may be freed: its devices belong to it.
    Status result = Status::DeviceNotFound;
    {
        DeviceList list(ctx->usb_ctx);
        for (size_t i = 0; list.ok() && i < list.size(); ++i) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != kFtdiVendorId)
                continue;
            UsbStrings strings = readStrings(list[i], desc);
            if (!strings.readable ||
                strings.serialNumber.substr(0, kSerialNumberSize) != serialNumber)
                continue;
            result = ftdi_usb_open_dev(ctx, list[i]) < 0 ? Status::DeviceNotOpened : Status::Ok;
            break;
        }
    }
    if (result != Status::Ok) {
        ftdi_free(ctx);
        return result;
    }
    device = std::make_unique<FtdiDevice>(ctx);
    return Status::Ok;
}

} // namespace sparvel::usb
