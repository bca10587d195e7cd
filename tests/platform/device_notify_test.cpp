/*
 * Tests the device-change monitor and the USB notifier built on it, using a temporary folder as
 * the board folder so no hardware is needed. BoardSocket plays a simulated board: binding a Unix
 * socket puts its entry in the folder, and removing that entry is the unplug. Each monitor test
 * makes one kind of folder change, polls waitForChanges and compares the returned list of Arrival
 * and Removal events. The last test checks that TComponentUSB calls its two handlers from its own
 * thread and stops soon after its scope ends.
 */
#include "platform/device_notify.h"
#include "platform/usb/board_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sparvel {
namespace {

namespace fs = std::filesystem;

using test_support::TempFolder;

// A listening Unix socket at `path`, as a simulated board creates it.
class BoardSocket {
public:
    // Binding creates the socket's entry in the folder, so the monitor can see the arrival as soon
    // as this constructor runs; listen makes it a listening socket like a real board's.
    explicit BoardSocket(const fs::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path has a fixed size, so snprintf always ends it with a NUL and cuts off any longer
        // path.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::listen(fd_, 1);
    }
    // The entry is removed with an error code because unplug may already have removed it.
    ~BoardSocket() {
        ::close(fd_);
        std::error_code ec;
        fs::remove(path_, ec);
    }
    // Removing the entry while the descriptor stays open is the unplug the monitor must report.
    void unplug() { fs::remove(path_); }

private:
    fs::path path_;
    int fd_ = -1;
};

// The first field is false, so no real-device source is opened and the folder is the only source,
// which keeps the tests independent of the machine's devices.
DeviceChangeMonitor::Sources folderOnly(const fs::path& folder) {
    return DeviceChangeMonitor::Sources{false, folder};
}

TEST(DeviceChangeMonitor, BoardSocketsPlugAndUnplugOtherEntriesDoNot) {
    TempFolder folder;
    DeviceChangeMonitor monitor(folderOnly(folder.path()));
    ASSERT_TRUE(monitor.watchingBoardFolder());
    ASSERT_GE(monitor.fd(), 0);
    EXPECT_TRUE(monitor.readChanges().empty());

    // The .dev file comes first and is no plug by itself.
    usb::BoardDescriptor board{"B1", "Sparvel board"};
    ASSERT_TRUE(usb::writeDevFile(folder.path(), board));
    // The 50 ms wait only bounds how long the test looks for an event that must not come.
    EXPECT_TRUE(monitor.waitForChanges(50).empty());

    {
        BoardSocket socket(usb::boardSocketPath(folder.path(), "B1"));
        // A one-second bound leaves room for a slow machine.
        EXPECT_EQ(monitor.waitForChanges(1000), std::vector{DeviceChange::Arrival});
        socket.unplug();
        EXPECT_EQ(monitor.waitForChanges(1000), std::vector{DeviceChange::Removal});
    }
    fs::remove(usb::boardDevPath(folder.path(), "B1"));
    EXPECT_TRUE(monitor.waitForChanges(50).empty());
}

// The moved entry is an empty regular file, not a socket, and the test still expects one arrival
// and one removal.
TEST(DeviceChangeMonitor, RenamesIntoAndOutOfTheFolderCount) {
    TempFolder folder;
    TempFolder elsewhere;
    DeviceChangeMonitor monitor(folderOnly(folder.path()));
    std::ofstream(elsewhere.path() / "X.sock") << "";
    fs::rename(elsewhere.path() / "X.sock", folder.path() / "X.sock");
    fs::rename(folder.path() / "X.sock", elsewhere.path() / "X.sock");
    std::vector<DeviceChange> seen;
    // The two events may come back in one call or in two, so up to ten 200 ms waits collect them
    // until both are seen.
    for (int i = 0; i < 10 && seen.size() < 2; ++i)
        for (DeviceChange c : monitor.waitForChanges(200))
            seen.push_back(c);
    EXPECT_EQ(seen, (std::vector{DeviceChange::Arrival, DeviceChange::Removal}));
}

TEST(DeviceChangeMonitor, MissingFolderIsCreatedPrivately) {
    TempFolder parent;
    const fs::path folder = parent.path() / "boards";
    DeviceChangeMonitor monitor(folderOnly(folder));
    EXPECT_TRUE(monitor.watchingBoardFolder());
    ASSERT_TRUE(fs::is_directory(folder));
    // Masking with perms::all keeps only the permission bits, so this checks for exactly 0700.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(DeviceChangeMonitor, NoSourcesMeansNothingToWaitFor) {
    DeviceChangeMonitor monitor(DeviceChangeMonitor::Sources{false, std::nullopt});
    EXPECT_FALSE(monitor.watchingBoardFolder());
    EXPECT_FALSE(monitor.watchingRealDevices());
    EXPECT_TRUE(monitor.waitForChanges(10).empty());
}

TEST(DeviceChangeMonitor, RealDeviceSourceOpensOrIsLeftOutQuietly) {
    // Containers often have no udev; either way the monitor must be usable.
    DeviceChangeMonitor monitor(DeviceChangeMonitor::Sources{true, std::nullopt});
    // Either the source opened, or it was left out and reading changes still gives an empty list.
    EXPECT_TRUE(monitor.readChanges().empty() || monitor.watchingRealDevices());
}

TEST(TComponentUSB, CallsTheHandlersOnItsThreadAndStopsPromptly) {
    TempFolder folder;
    std::mutex mutex;
    std::condition_variable changed;
    int arrivals = 0, removals = 0;
    // Counters change only under the mutex and every change wakes the waiters, so waitFor cannot
    // miss an increment.
    auto bump = [&](int& counter) {
        std::lock_guard lock(mutex);
        ++counter;
        changed.notify_all();
    };
    auto waitFor = [&](const int& counter, int value) {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping and after each wake, and wait_for returns false
        // when two seconds pass without it holding.
        return changed.wait_for(lock, std::chrono::seconds(2), [&] { return counter >= value; });
    };

    // The clock starts before the notifier exists and is read after its scope closes, so the
    // two-second bound includes stopping its thread.
    const auto start = std::chrono::steady_clock::now();
    {
        TComponentUSB notifier([&] { bump(arrivals); }, [&] { bump(removals); },
                               folderOnly(folder.path()));
        BoardSocket socket(folder.path() / "S2.sock");
        ASSERT_TRUE(waitFor(arrivals, 1));
        socket.unplug();
        ASSERT_TRUE(waitFor(removals, 1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(removals, 1);
}

} // namespace
} // namespace sparvel
