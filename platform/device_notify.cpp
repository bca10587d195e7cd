/*
 * Merges two change sources behind one epoll descriptor: a libudev monitor filtered to whole USB
 * devices, and an inotify watch on the board folder that reacts only to ".sock" names. readChanges
 * drains both without blocking, udev changes first and then folder changes. TComponentUSB runs a
 * thread that polls that descriptor together with an eventfd. The destructor writes the eventfd to
 * wake the thread and end it, then joins it; every collected change goes to the arrival or removal
 * handler.
 */
#include "platform/device_notify.h"

#include "platform/usb/board_folder.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sparvel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSocketSuffix = ".sock";

// A name that is only ".sock" does not count: "b1.sock" matches, ".sock" is no longer than the
// suffix.
bool isBoardSocketName(std::string_view name) {
    return name.size() > kSocketSuffix.size() &&
           name.substr(name.size() - kSocketSuffix.size()) == kSocketSuffix;
}

// Level-triggered, so the epoll descriptor stays readable while either source still holds unread
// events.
bool addToEpoll(int epollFd, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) == 0;
}

} // namespace

DeviceChangeMonitor::Sources DeviceChangeMonitor::defaultSources() {
    return Sources{true, usb::defaultBoardFolder()};
}

// Without an epoll descriptor no source is opened, so fd() stays -1 and both watching flags stay
// false.
DeviceChangeMonitor::DeviceChangeMonitor(Sources sources) {
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        return;
    if (sources.realDevices)
        openUdev();
    if (sources.boardFolder)
        openBoardFolder(*sources.boardFolder);
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    // The monitor is released before the udev context it was made from.
    if (udevMonitor_)
        udev_monitor_unref(udevMonitor_);
    if (udev_)
        udev_unref(udev_);
    if (inotifyFd_ >= 0)
        ::close(inotifyFd_);
    if (epollFd_ >= 0)
        ::close(epollFd_);
}

void DeviceChangeMonitor::openUdev() {
    udev_ = udev_new();
    if (!udev_)
        return;
    udevMonitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // The devtype filter keeps whole USB devices, so one plug does not also report each of its
    // interfaces.
    if (udevMonitor_ &&
        udev_monitor_filter_add_match_subsystem_devtype(udevMonitor_, "usb", "usb_device") >= 0 &&
        udev_monitor_enable_receiving(udevMonitor_) >= 0 &&
        addToEpoll(epollFd_, udev_monitor_get_fd(udevMonitor_)))
        return;
    // Any failed step undoes the whole source, so watchingRealDevices is false and readUdev does
    // nothing.
    if (udevMonitor_)
        udev_monitor_unref(udevMonitor_);
    udevMonitor_ = nullptr;
    udev_unref(udev_);
    udev_ = nullptr;
}

void DeviceChangeMonitor::openBoardFolder(const fs::path& folder) {
    // The folder is the meeting point with the simulators; make it now, as a
    // simulator would, so that boards started later are seen from the first.
    std::error_code ec;
    // The mode is set only when this call made the folder; an existing folder keeps its own.
    // Errors are ignored here, and the watch below decides.
    if (fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Non-blocking, so readBoardFolder can drain until read fails.
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0)
        return;
    // Moves count too, so a socket renamed into or out of the folder is a plug or an unplug.
    const uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    if (::inotify_add_watch(inotifyFd_, folder.c_str(), events) >= 0 &&
        addToEpoll(epollFd_, inotifyFd_))
        return;
    ::close(inotifyFd_);
    inotifyFd_ = -1;
}

void DeviceChangeMonitor::readUdev(std::vector<DeviceChange>& out) {
    if (!udevMonitor_)
        return;
    // Ends once no event is pending; actions other than add and remove are dropped.
    while (udev_device* device = udev_monitor_receive_device(udevMonitor_)) {
        const char* action = udev_device_get_action(device);
        if (action && std::strcmp(action, "add") == 0)
            out.push_back(DeviceChange::Arrival);
        else if (action && std::strcmp(action, "remove") == 0)
            out.push_back(DeviceChange::Removal);
        udev_device_unref(device);
    }
}

void DeviceChangeMonitor::readBoardFolder(std::vector<DeviceChange>& out) {
    if (inotifyFd_ < 0)
        return;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(inotifyFd_, buffer.data(), buffer.size());
        // 0 or -1 (EAGAIN on this non-blocking descriptor, or any error) ends the drain.
        if (n <= 0)
            return; // EAGAIN: drained
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // The offset moves on first, so `continue` goes to the next record; each record is a
            // header plus `len` bytes of padded name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events without a name, and names without the socket suffix, are skipped.
            if (event->len == 0 || !isBoardSocketName(event->name))
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                out.push_back(DeviceChange::Arrival);
            else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                out.push_back(DeviceChange::Removal);
        }
    }
}

// Both sources are drained in full, so epoll is no longer readable afterwards.
std::vector<DeviceChange> DeviceChangeMonitor::readChanges() {
    std::vector<DeviceChange> changes;
    readUdev(changes);
    readBoardFolder(changes);
    return changes;
}

std::vector<DeviceChange> DeviceChangeMonitor::waitForChanges(int timeoutMs) {
    if (epollFd_ < 0)
        return {};
    pollfd p{epollFd_, POLLIN, 0};
    // A timeout, an error or an interrupting signal gives an empty list.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return {};
    return readChanges();
}

TComponentUSB::TComponentUSB(Handler OnUSBArrival, Handler OnUSBRemove,
                             DeviceChangeMonitor::Sources sources)
    : onArrival_(std::move(OnUSBArrival)), onRemove_(std::move(OnUSBRemove)),
      monitor_(std::move(sources)) {
    // Failing here throws before the thread starts, so no thread ever runs without its stop
    // descriptor.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { run(); });
}

TComponentUSB::~TComponentUSB() {
    const uint64_t one = 1;
    // Makes the eventfd readable, which the worker's poll takes as the stop request.
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
    ::close(stopFd_);
}

void TComponentUSB::run() {
    for (;;) {
        // Rebuilt each round because poll writes revents into the array.
        std::array<pollfd, 2> fds{pollfd{stopFd_, POLLIN, 0}, pollfd{monitor_.fd(), POLLIN, 0}};
        // With no source open, only the stop descriptor is watched and the thread just waits to be
        // ended.
        const int count = monitor_.fd() >= 0 ? 2 : 1;
        // Infinite wait; a signal retries it, and any other error ends the thread without a word.
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop wins over pending changes: once the eventfd is readable, no further handler is
        // called.
        if (fds[0].revents)
            return;
        for (DeviceChange change : monitor_.readChanges()) {
            // Handlers run on this thread in the order readChanges gives; an empty one is skipped.
            const Handler& handler = change == DeviceChange::Arrival ? onArrival_ : onRemove_;
            if (handler)
                handler();
        }
    }
}

} // namespace sparvel
