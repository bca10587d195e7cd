#pragma once
// One open link to a simulated board over its Unix-domain socket. Received
// bytes are pulled from the socket into a FIFO, which is what the queue status
// reports, as the chip's receive buffer would.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/usb/board_folder.h"
#include "platform/usb/usb_device.h"

namespace sparvel::usb {

class BoardSocketDevice final : public Device {
public:
    // Takes the .dev file's lock and connects; DeviceNotOpened when the board is
    // open elsewhere or its socket does not answer.
    static Status open(const std::filesystem::path& folder, const std::string& serialNumber,
                       std::unique_ptr<Device>& device);
    // Owns both descriptors from here on.
    BoardSocketDevice(std::filesystem::path folder, std::string serialNumber, int socketFd,
                      int lockFd);
    ~BoardSocketDevice() override;
    BoardSocketDevice(const BoardSocketDevice&) = delete;
    BoardSocketDevice& operator=(const BoardSocketDevice&) = delete;

    Status close() override;
    Status read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) override;
    Status write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) override;
    Status getQueueStatus(uint32_t& bytesWaiting) override;
    Status setTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs) override;
    Status setLatencyTimer(uint8_t ms) override;
    Status setUSBParameters(uint32_t inTransferSize, uint32_t outTransferSize) override;
    Status setChars(const SpecialChars& chars) override;
    Status setResetPipeRetryCount(uint32_t count) override;
    Status purge(uint32_t mask) override;
    Status eeRead(EepromData& data) override;
    Status eeProgram(const EepromData& data) override;
    Status getDriverVersion(uint32_t& version) override;

private:
    // Moves what the socket holds into the FIFO without waiting.
    void pump();
    size_t available() const { return fifo_.size() - head_; }
    uint32_t take(uint8_t* out, uint32_t size);
    bool isOpen() const { return socketFd_ >= 0; }

    std::filesystem::path folder_;
    std::string serialNumber_;
    int socketFd_ = -1;
    int lockFd_ = -1; // S.dev, flock-ed exclusively while open
    std::vector<uint8_t> fifo_;
    size_t head_ = 0;
    bool peerClosed_ = false;
    uint32_t readTimeoutMs_ = 500;
    uint32_t writeTimeoutMs_ = 500;
};

} // namespace sparvel::usb
