#pragma once
// One running program per user. The first start takes a lock that the system
// releases when the process ends however it ends, and listens on a local socket;
// a later start finds the lock taken, connects, says "SparvelApplicationMessage"
// and ends, and the first brings its window forward.
//
// Both names are "SparvelApplicationMutex" followed by the user id, in the
// user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder). A socket
// left behind by a crashed instance never blocks a start: the lock is free
// then, and the new instance removes the stale socket and listens in its place.
// Removing and listening happen only while holding the lock, so two starts
// racing each other still end with exactly one instance. In a shared temporary
// folder another user can make both names first: a lock file or socket that is
// not this user's (left behind or listening), or a lock file others may open,
// fails the guard (reason() names it and its owner) rather than handing over to
// whoever made it.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <string>

namespace sparvel {

inline constexpr const char* kSingleInstanceName = "SparvelApplicationMutex";
inline constexpr const char* kSingleInstanceMessage = "SparvelApplicationMessage";

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,      // this is the only instance; it now answers later starts
        HandedOver, // another instance runs and was told to come forward: exit quietly
        Failed,     // the guard could not be made; reason() says why
    };

    // The guard of this user in the runtime folder.
    explicit SingleInstance(QObject* parent = nullptr);
    // The guard in `folder` under `name` (tests use a folder of their own).
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides once; later calls return the first outcome.
    Outcome acquire();
    // Why the guard failed: names the file and the system's reason.
    const std::string& reason() const { return reason_; }
    // The socket's path; the lock file is this path with ".lock" appended.
    QString serverName() const { return serverPath_; }

signals:
    // A later start asked this instance to come forward (First only).
    void activationRequested();

private:
    Outcome becomeFirst();
    Outcome listenHoldingLock();
    Outcome handOver();
    void onNewConnection();
    Outcome fail(const std::string& reason);

    QString serverPath_;
    int lockFd_ = -1;
    QLocalServer server_;
    bool decided_ = false;
    Outcome outcome_ = Outcome::Failed;
    std::string reason_;
};

} // namespace sparvel
