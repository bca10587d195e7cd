#include "platform/qt/single_instance.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

namespace {

// How long a later start keeps trying to reach an instance that holds the lock
// but does not listen yet (it may be starting at this very moment).
constexpr int kHandOverLimitMs = 5000;
// A message is one short line; anything longer is not one of ours.
constexpr qint64 kLongestMessage = 256;

QString runtimeFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return folder;
}

std::string systemReason(int error) {
    return std::strerror(error);
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(runtimeFolder(), QString::fromLatin1(kSingleInstanceName), parent) {}

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent),
      serverPath_(QDir(folder).filePath(name + QLatin1Char('-') + QString::number(::getuid()))) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Outcome SingleInstance::fail(const std::string& reason) {
    reason_ = reason;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    return Outcome::Failed;
}

SingleInstance::Outcome SingleInstance::acquire() {
    if (!decided_) {
        decided_ = true;
        outcome_ = becomeFirst();
    }
    return outcome_;
}

SingleInstance::Outcome SingleInstance::becomeFirst() {
    const std::string lockPath = (serverPath_ + QStringLiteral(".lock")).toStdString();
    // In a shared temporary folder anyone can make these names first: a lock
    // file that others can open could be held by them, and the socket they
    // listen on would be told to come forward in our place.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        // Refused because it is a link or another user's: say which.
        const int error = errno;
        struct stat st {};
        if (::lstat(lockPath.c_str(), &st) == 0)
            if (auto foreign = whyNotOurs(lockPath, EntryKind::File, OthersMay::Nothing))
                return fail(*foreign);
        return fail("cannot open " + lockPath + ": " + systemReason(error));
    }
    if (auto foreign = whyNotOurs(lockFd_, lockPath, EntryKind::File, OthersMay::Nothing))
        return fail(*foreign);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return fail("cannot lock " + lockPath + ": " + systemReason(errno));
        return handOver();
    }
    return listenHoldingLock();
}

SingleInstance::Outcome SingleInstance::listenHoldingLock() {
    // Holding the lock, a socket of ours under our name is a crashed
    // instance's. One of another user's cannot be removed from a shared
    // temporary folder, and is no one's to remove: say whose it is rather
    // than fail on the listen with the system's bare error.
    const std::string socketPath = serverPath_.toStdString();
    struct stat st {};
    if (::lstat(socketPath.c_str(), &st) == 0 && st.st_uid != ::getuid())
        if (auto foreign = whyNotOurs(socketPath, EntryKind::Socket, OthersMay::Nothing))
            return fail(*foreign);
    QLocalServer::removeServer(serverPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(serverPath_))
        return fail("cannot listen on " + serverPath_.toStdString() + ": " +
                    server_.errorString().toStdString());
    return Outcome::First;
}

SingleInstance::Outcome SingleInstance::handOver() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Only the lock's holder, this user, could have made a socket of ours.
        const std::string socketPath = serverPath_.toStdString();
        if (auto foreign = whyNotOurs(socketPath, EntryKind::Socket, OthersMay::Nothing);
            foreign && QFileInfo::exists(serverPath_))
            return fail(*foreign);
        QLocalSocket socket;
        socket.connectToServer(serverPath_);
        if (socket.waitForConnected(500)) {
            socket.write(QByteArray(kSingleInstanceMessage) + '\n');
            bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (sent) {
                ::close(lockFd_);
                lockFd_ = -1;
                return Outcome::HandedOver;
            }
        }
        // The holder may have ended meanwhile: then this start is the first.
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return listenHoldingLock();
        if (waited.elapsed() > kHandOverLimitMs)
            return fail("another instance holds " + serverPath_.toStdString() +
                        ".lock but does not answer on " + serverPath_.toStdString());
        QThread::msleep(20);
    }
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readMessages = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine().trimmed() == kSingleInstanceMessage)
                    emit activationRequested();
            }
            if (socket->bytesAvailable() > kLongestMessage)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessages);
        readMessages();
    }
}

} // namespace sparvel
