#pragma once
// USB plug and unplug, as the main window wants to hear of them: "a device
// arrived" or "a device left". Two sources feed one stream of changes:
// - a libudev monitor for real USB devices (any USB device, as the main window
//   looks for the board itself afterwards);
// - a watch on the board folder, where a simulated board's socket appearing is
//   a plug and its removal an unplug.
//
// DeviceChangeMonitor is the pollable core: one file descriptor that becomes
// readable when either source has news (a Qt socket notifier or a poll loop can
// wait on it), and readChanges() to collect them. TComponentUSB wraps it in a
// thread of its own that calls OnUSBArrival and OnUSBRemove.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

struct udev;
struct udev_monitor;

namespace sparvel {

enum class DeviceChange : uint8_t { Arrival, Removal };

class DeviceChangeMonitor {
public:
    struct Sources {
        // Listen to the kernel's USB device events through libudev.
        bool realDevices = true;
        // The board folder to watch; nothing means no folder watch.
        std::optional<std::filesystem::path> boardFolder;
    };

    // The default sources: real devices and the default board folder.
    static Sources defaultSources();

    // A source that cannot be opened (no udev in a container, a folder that
    // cannot be created) is left out; the others still work.
    explicit DeviceChangeMonitor(Sources sources = defaultSources());
    ~DeviceChangeMonitor();
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    // Readable while changes wait to be collected; -1 when no source is open.
    int fd() const { return epollFd_; }
    bool watchingRealDevices() const { return udevMonitor_ != nullptr; }
    bool watchingBoardFolder() const { return inotifyFd_ >= 0; }

    // Collects what happened since the last call, oldest first, without
    // blocking.
    std::vector<DeviceChange> readChanges();
    // Waits up to timeoutMs for news, then collects it.
    std::vector<DeviceChange> waitForChanges(int timeoutMs);

private:
    void openUdev();
    void openBoardFolder(const std::filesystem::path& folder);
    void readUdev(std::vector<DeviceChange>& out);
    void readBoardFolder(std::vector<DeviceChange>& out);

    int epollFd_ = -1;
    udev* udev_ = nullptr;
    udev_monitor* udevMonitor_ = nullptr;
    int inotifyFd_ = -1;
};

// The USB notifier of the main window: calls OnUSBArrival or OnUSBRemove for
// every change, on a thread of its own (the handler marshals to the main
// thread where it must). The handlers are fixed at construction, so they can
// never be called while being replaced.
class TComponentUSB {
public:
    using Handler = std::function<void()>;

    TComponentUSB(Handler OnUSBArrival, Handler OnUSBRemove,
                  DeviceChangeMonitor::Sources sources = DeviceChangeMonitor::defaultSources());
    // Stops the thread; no handler runs after it returns.
    ~TComponentUSB();
    TComponentUSB(const TComponentUSB&) = delete;
    TComponentUSB& operator=(const TComponentUSB&) = delete;

    const DeviceChangeMonitor& monitor() const { return monitor_; }

private:
    void run();

    Handler onArrival_;
    Handler onRemove_;
    DeviceChangeMonitor monitor_;
    int stopFd_ = -1; // eventfd that wakes the thread to end it
    std::thread thread_;
};

} // namespace sparvel
