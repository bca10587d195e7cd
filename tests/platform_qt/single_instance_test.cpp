/*
 * Tests the single-instance guard by starting a separate helper program on a shared guard folder
 * and reading the lines it prints. It prints "first" when it became the instance, "handed-over"
 * when it passed its start to a running one, and "activated" when a running one was asked to come
 * forward. Start wraps one such process, reads its lines within a deadline and kills it if it
 * still runs at the end of its scope. Other tests use SingleInstance directly in this process,
 * which needs the QCoreApplication that SetUp makes once through ensureApplication. One test
 * builds lock files and sockets with a wrong mode, kind or owner, some only as root, and expects
 * acquire to fail with a reason that names the place.
 */
#include "platform/qt/single_instance.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using sparvel::SingleInstance;
using sparvel::test_support::TempFolder;

namespace {

// Qt needs one QCoreApplication per process before any QObject or event work is done. A static
// local makes it once and keeps it for the whole test run. argc and argv are static too, because
// Qt requires them to stay valid for the application's whole life.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "platform_single_instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// One start of the program (the helper), in the guard folder of the test.
class Start {
public:
    explicit Start(const TempFolder& folder) {
        // The guard folder is the helper's only argument. The helper's own path comes from the
        // SINGLE_INSTANCE_HELPER build definition.
        process_.start(QStringLiteral(SINGLE_INSTANCE_HELPER),
                       {QString::fromStdString(folder.path().string())});
    }
    // A test that stops early on a failed assertion would otherwise leave a helper holding the
    // guard, and the next test in the folder would see it.
    ~Start() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // The next line it printed; empty when none came in time.
    std::string nextLine(int limitMs = 20000) {
        // Waits in slices of 50 ms so that a helper that ended, or a deadline that passed, is
        // noticed without waiting the whole limit.
        QDeadlineTimer deadline(limitMs);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || !process_.waitForReadyRead(50)) {
                // Before giving up, a line that came with the last data is still returned.
                // nextLine(0) starts with an expired deadline, so it only reads what is already
                // there.
                if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                    return process_.canReadLine() ? nextLine(0) : std::string();
            }
        }
        // trimmed drops the line end, so callers compare against bare words such as "first".
        return process_.readLine().trimmed().toStdString();
    }
    // Returns false when the helper has not finished within the limit.
    bool ended(int limitMs = 20000) { return process_.waitForFinished(limitMs); }
    int exitCode() const { return process_.exitCode(); }
    // No destructor or exit handler of the helper runs, so its socket file stays behind. The
    // stale-socket tests rely on this.
    void crash() {
        process_.kill(); // SIGKILL: nothing of the program runs any more
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    TempFolder folder_{"instance"};
    // The guard here is only asked for its path and never acquires anything. The assertions
    // compare this path, for folder_ and the name "Guard", with what the helper leaves behind.
    QString socketPath() const {
        return SingleInstance(QString::fromStdString(folder_.path().string()),
                              QStringLiteral("Guard"))
            .serverName();
    }
};

// The loop runs twice to show that the first instance keeps answering after a handover, printing
// "activated" once for each second start, which ends with code 0.
TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstForwardAndEnds) {
    Start first(folder_);
    ASSERT_EQ(first.nextLine(), "first");

    for (int i = 0; i < 2; ++i) {
        Start second(folder_);
        EXPECT_EQ(second.nextLine(), "handed-over");
        ASSERT_TRUE(second.ended());
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.nextLine(), "activated");
    }
}

// After the kill, the leftover socket must not make the next start hand over to a dead instance.
// The later start shows that the next one really listens.
TEST_F(SingleInstanceTest, TheSocketOfAKilledInstanceDoesNotBlockTheNextStart) {
    {
        Start crashed(folder_);
        ASSERT_EQ(crashed.nextLine(), "first");
        crashed.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(socketPath())) << "the killed instance leaves its socket";

    Start next(folder_);
    EXPECT_EQ(next.nextLine(), "first");
    Start later(folder_);
    EXPECT_EQ(later.nextLine(), "handed-over");
    EXPECT_EQ(next.nextLine(), "activated");
}

// All eight start at once over a stale socket. Each line is read in vector order, and each read
// may wait up to 20 s, since all helpers run in parallel.
TEST_F(SingleInstanceTest, StartsRacingEachOtherEndWithExactlyOneInstance) {
    // Also over a stale socket, which every racer may try to clear at once.
    {
        Start crashed(folder_);
        ASSERT_EQ(crashed.nextLine(), "first");
        crashed.crash();
    }
    constexpr int kStarts = 8;
    std::vector<std::unique_ptr<Start>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(std::make_unique<Start>(folder_));

    Start* survivor = nullptr;
    int handedOver = 0;
    for (auto& start : starts) {
        std::string line = start->nextLine();
        if (line == "first") {
            // A second "first" would mean two instances hold the guard at once.
            EXPECT_EQ(survivor, nullptr) << "two instances";
            survivor = start.get();
        } else {
            EXPECT_EQ(line, "handed-over");
            ++handedOver;
        }
    }
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(handedOver, kStarts - 1);
    // The survivor prints "activated" once for each start that handed over, here 7.
    for (int i = 0; i < handedOver; ++i)
        EXPECT_EQ(survivor->nextLine(), "activated");
}

// A guard in a folder that does not exist cannot be made. The reason must hold both the path and
// the system's text for that error.
TEST_F(SingleInstanceTest, AGuardThatCannotBeMadeSaysWhy) {
    const QString missing = QString::fromStdString((folder_.path() / "missing").string());
    SingleInstance guard(missing, QStringLiteral("Guard"));
    EXPECT_EQ(guard.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_NE(guard.reason().find(missing.toStdString()), std::string::npos) << guard.reason();
    EXPECT_NE(guard.reason().find("No such file or directory"), std::string::npos)
        << guard.reason();
}

// A listening socket at `path`, as another program would make it.
int listenAt(const std::string& path) {
    // SOCK_CLOEXEC keeps this descriptor out of any child process. The backlog of 4 only needs to
    // accept the guard's connection attempt.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

// In a shared temporary folder anyone can make the guard's names first. A lock
// file others can open, or one they made, could be held by them, and a socket
// of theirs would be told to come forward in our place: this start would end
// at once without a window. Such a place is refused, naming what is wrong.
TEST_F(SingleInstanceTest, APlaceOthersMadeOrMayOpenIsRefused) {
    namespace fs = std::filesystem;
    // Only root can chown a file to another user, so cases with needsRoot are skipped otherwise.
    const bool root = ::geteuid() == 0; // only root can give a file away
    struct Case {
        const char* name;
        bool needsRoot;
        const char* reason;
    };
    // Each reason is a substring expected in guard.reason(). 65534 is used as the user id of a
    // user other than the one running the test.
    const Case cases[] = {
        {"lock open to all", false, ".lock is open to other users (mode 0666)"},
        {"lock readable by others", false, ".lock is open to other users (mode 0644)"},
        {"lock is a link", false, ".lock is a link"},
        {"lock of another user", true, ".lock belongs to user 65534"},
        {"lock held, socket of another user", true, " belongs to user 65534"},
        // The lock is free, but the socket in its place, listening or left
        // behind, is another user's, which this user cannot remove.
        {"lock free, socket of another user", true, " belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue;
        // A fresh folder for each case, so no lock or socket of one case carries into the next.
        TempFolder folder{"instance-foreign"};
        const QString guardFolder = QString::fromStdString(folder.path().string());
        const std::string socket =
            SingleInstance(guardFolder, QStringLiteral("Guard")).serverName().toStdString();
        const std::string lock = socket + ".lock";
        int holder = -1, listening = -1;
        const std::string what = c.name;
        if (what == "lock is a link") {
            // The link target is a private 0600 file, so only the link itself is wrong.
            std::ofstream(folder.path() / "elsewhere") << "";
            fs::permissions(folder.path() / "elsewhere",
                            fs::perms::owner_read | fs::perms::owner_write);
            fs::create_symlink(folder.path() / "elsewhere", lock);
        } else {
            std::ofstream(lock) << "";
            // Cases other than the two mode cases get 0600, so only the owner or the socket makes
            // them fail.
            fs::permissions(lock, what == "lock readable by others" ? fs::perms(0644)
                                  : what == "lock open to all"      ? fs::perms(0666)
                                                                    : fs::perms(0600));
        }
        if (what == "lock of another user")
            ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
        if (what == "lock free, socket of another user") {
            listening = listenAt(socket);
            ASSERT_EQ(::chown(socket.c_str(), 65534, 65534), 0);
        }
        if (what == "lock held, socket of another user") {
            // The lock is ours and held (an instance of ours starting), but the
            // socket in its place is someone else's.
            holder = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            // LOCK_NB makes this fail at once instead of blocking if the lock is already taken.
            // Holding it plays an instance of ours in the middle of starting.
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            listening = listenAt(socket);
            ASSERT_EQ(::chown(socket.c_str(), 65534, 65534), 0);
        }

        SingleInstance guard(guardFolder, QStringLiteral("Guard"));
        // Every case must fail, and the reason must name the case's fault and the folder it is in.
        EXPECT_EQ(guard.acquire(), SingleInstance::Outcome::Failed);
        EXPECT_NE(guard.reason().find(c.reason), std::string::npos) << guard.reason();
        EXPECT_NE(guard.reason().find(folder.path().string()), std::string::npos) << guard.reason();
        // The descriptors are closed each round, so a socket or lock of one case is not still held
        // in the next.
        if (listening >= 0)
            ::close(listening);
        if (holder >= 0)
            ::close(holder);
    }
}

TEST_F(SingleInstanceTest, TheFirstInstanceInThisProcessAnswersAndLeavesNothingBehind) {
    const QString path = QString::fromStdString(folder_.path().string());
    {
        // This guard acquires in the test process itself, so the helper below is the one that
        // hands over to it.
        SingleInstance guard(path, QStringLiteral("Guard"));
        ASSERT_EQ(guard.acquire(), SingleInstance::Outcome::First) << guard.reason();
        // A second acquire returns the first outcome again and decides nothing new.
        EXPECT_EQ(guard.acquire(), SingleInstance::Outcome::First) << "decided once";
        int activations = 0;
        QObject::connect(&guard, &SingleInstance::activationRequested, [&] { ++activations; });

        QProcess second;
        second.start(QStringLiteral(SINGLE_INSTANCE_HELPER), {path});
        QDeadlineTimer deadline(20000);
        // The guard's answer and its activationRequested signal only run when this thread
        // processes events, and no event loop runs here. The loop stops after the first activation
        // or after 20 s.
        while (activations == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished();
        EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "handed-over");
        EXPECT_EQ(activations, 1);
    }
    // Destroying the guard at the end of the block must remove the socket file it listened on.
    EXPECT_FALSE(QFileInfo::exists(socketPath())) << "an instance that ends removes its socket";
}

} // namespace
