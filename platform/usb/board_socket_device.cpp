#include "platform/usb/board_socket_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sparvel::usb {

namespace {

using Steady = std::chrono::steady_clock;

// A receive FIFO past this size stops pulling from the socket, so a board that
// talks while nobody reads meets back-pressure instead of filling memory.
constexpr size_t kFifoLimit = 1 << 20;

int remainingMs(Steady::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string readWhole(int fd) {
    std::string text;
    char buf[512];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

std::string hex4(uint16_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4)
        s[static_cast<size_t>(i)] = digits[v & 0xF];
    return s;
}

} // namespace

Status BoardSocketDevice::open(const std::filesystem::path& folder, const std::string& serialNumber,
                               std::unique_ptr<Device>& device) {
    // Another user's folder could hold a board of theirs under any name.
    if (boardFolderRefusal(folder))
        return Status::DeviceNotFound;
    auto devPath = boardDevPath(folder, serialNumber);
    // Non-blocking: a FIFO in the .dev file's place must not hang the open.
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int lockFd = ::open(devPath.c_str(), O_RDWR | flags);
    if (lockFd < 0)
        lockFd = ::open(devPath.c_str(), O_RDONLY | flags);
    if (lockFd < 0)
        return Status::DeviceNotFound;
    struct stat st {};
    if (::fstat(lockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(lockFd);
        return Status::DeviceNotFound;
    }
    // The driver refuses a device that is already open, in this process or another.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return Status::DeviceNotOpened;
    }

    auto sockPath = boardSocketPath(folder, serialNumber);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (sockPath.native().size() >= sizeof addr.sun_path) {
        ::close(lockFd);
        return Status::DeviceNotOpened;
    }
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.native().size() + 1);
    // Non-blocking from the start: a board whose process is stopped leaves
    // its backlog full, and a blocking connect would wait there for ever.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::close(lockFd);
        return Status::DeviceNotOpened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    device = std::make_unique<BoardSocketDevice>(folder, serialNumber, fd, lockFd);
    return Status::Ok;
}

BoardSocketDevice::BoardSocketDevice(std::filesystem::path folder, std::string serialNumber,
                                     int socketFd, int lockFd)
    : folder_(std::move(folder)), serialNumber_(std::move(serialNumber)), socketFd_(socketFd),
      lockFd_(lockFd) {}

BoardSocketDevice::~BoardSocketDevice() {
    close();
}

Status BoardSocketDevice::close() {
    if (!isOpen())
        return Status::InvalidHandle;
    ::close(socketFd_);
    socketFd_ = -1;
    ::close(lockFd_); // releases the open lock
    lockFd_ = -1;
    fifo_.clear();
    head_ = 0;
    return Status::Ok;
}

void BoardSocketDevice::pump() {
    if (!isOpen() || peerClosed_)
        return;
    uint8_t buf[16384];
    while (available() < kFifoLimit) {
        ssize_t n = ::recv(socketFd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            if (head_ > 0 && head_ == fifo_.size()) {
                fifo_.clear();
                head_ = 0;
            }
            fifo_.insert(fifo_.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        peerClosed_ = true; // orderly close or a reset: the board was unplugged
        return;
    }
}

uint32_t BoardSocketDevice::take(uint8_t* out, uint32_t size) {
    auto n = static_cast<uint32_t>(std::min<size_t>(size, available()));
    if (n > 0)
        std::memcpy(out, fifo_.data() + head_, n);
    head_ += n;
    if (head_ == fifo_.size()) {
        fifo_.clear();
        head_ = 0;
    }
    return n;
}

Status BoardSocketDevice::read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) {
    bytesRead = 0;
    if (!isOpen())
        return Status::InvalidHandle;
    auto deadline = Steady::now() + std::chrono::milliseconds(readTimeoutMs_);
    for (;;) {
        pump();
        bytesRead += take(buffer + bytesRead, size - bytesRead);
        if (bytesRead == size)
            return Status::Ok;
        if (peerClosed_)
            return bytesRead > 0 ? Status::Ok : Status::IoError;
        int wait = remainingMs(deadline);
        if (wait == 0)
            return Status::Ok;
        pollfd p{socketFd_, POLLIN, 0};
        ::poll(&p, 1, wait);
    }
}

Status BoardSocketDevice::write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (!isOpen())
        return Status::InvalidHandle;
    auto deadline = Steady::now() + std::chrono::milliseconds(writeTimeoutMs_);
    while (bytesWritten < size) {
        ssize_t n = ::send(socketFd_, data + bytesWritten, size - bytesWritten,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            bytesWritten += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int wait = remainingMs(deadline);
            if (wait == 0)
                return Status::Ok; // timed out: the caller sees the short count
            pollfd p{socketFd_, POLLOUT, 0};
            ::poll(&p, 1, wait);
            continue;
        }
        peerClosed_ = true;
        return Status::IoError;
    }
    return Status::Ok;
}

Status BoardSocketDevice::getQueueStatus(uint32_t& bytesWaiting) {
    if (!isOpen())
        return Status::InvalidHandle;
    pump();
    if (peerClosed_ && available() == 0)
        return Status::IoError;
    bytesWaiting = static_cast<uint32_t>(available());
    return Status::Ok;
}

Status BoardSocketDevice::setTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs) {
    if (!isOpen())
        return Status::InvalidHandle;
    readTimeoutMs_ = readTimeoutMs;
    writeTimeoutMs_ = writeTimeoutMs;
    return Status::Ok;
}

// The socket has no latency timer, transfer sizes, special characters or pipe
// to reset: the settings are accepted so the library configures it as a chip.
Status BoardSocketDevice::setLatencyTimer(uint8_t) {
    return isOpen() ? Status::Ok : Status::InvalidHandle;
}
Status BoardSocketDevice::setUSBParameters(uint32_t, uint32_t) {
    return isOpen() ? Status::Ok : Status::InvalidHandle;
}
Status BoardSocketDevice::setChars(const SpecialChars&) {
    return isOpen() ? Status::Ok : Status::InvalidHandle;
}
Status BoardSocketDevice::setResetPipeRetryCount(uint32_t) {
    return isOpen() ? Status::Ok : Status::InvalidHandle;
}

Status BoardSocketDevice::purge(uint32_t mask) {
    if (!isOpen())
        return Status::InvalidHandle;
    if (mask & kPurgeRx) {
        // Everything received so far is dropped, including what still sits in
        // the socket; bytes the board sends later are kept.
        for (int round = 0; round < 16; ++round) {
            fifo_.clear();
            head_ = 0;
            pump();
            if (available() == 0)
                break;
        }
        fifo_.clear();
        head_ = 0;
    }
    return Status::Ok;
}

Status BoardSocketDevice::eeRead(EepromData& data) {
    if (!isOpen())
        return Status::InvalidHandle;
    BoardDescriptor board = parseDevFile(readWhole(lockFd_));
    data.vendorId = board.vendorId;
    data.productId = board.productId;
    data.manufacturer = "FTDI";
    data.manufacturerId = "FT";
    data.description = board.description;
    data.serialNumber = serialNumber_;
    return Status::Ok;
}

Status BoardSocketDevice::eeProgram(const EepromData& data) {
    if (!isOpen())
        return Status::InvalidHandle;
    if (data.signature1 != 0x00000000 || data.signature2 != 0xFFFFFFFF)
        return Status::InvalidParameter;
    // Only the product id line changes; every other line is kept as it stands.
    // The file is rewritten in place: its inode carries the open lock.
    std::string text = readWhole(lockFd_);
    std::string out;
    bool replaced = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(pos, next - pos);
        std::string_view key(line);
        key = key.substr(0, key.find('='));
        if (!replaced && line.find('=') != std::string::npos && key == "pid") {
            out += "pid=" + hex4(data.productId) + "\n";
            replaced = true;
        } else {
            out += line;
        }
        pos = next;
    }
    if (!replaced) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "pid=" + hex4(data.productId) + "\n";
    }
    ssize_t n = ::pwrite(lockFd_, out.data(), out.size(), 0);
    if (n != static_cast<ssize_t>(out.size()) ||
        ::ftruncate(lockFd_, static_cast<off_t>(out.size())) != 0)
        return Status::EepromWriteFailed;
    return Status::Ok;
}

Status BoardSocketDevice::getDriverVersion(uint32_t& version) {
    if (!isOpen())
        return Status::InvalidHandle;
    version = kUsbLibraryVersion;
    return Status::Ok;
}

} // namespace sparvel::usb
