#pragma once
// One fetch of the update list from the maker's web server, asynchronous on
// the thread that starts it (the main thread): the window never waits on the
// network. Reports each step as it happens, then the list, or nothing when
// no complete answer with success status came.
//
// The server's name is looked up first on a thread nobody waits for: the
// toolkit's own lookup cannot be cancelled, and the end of the program would
// wait for it as long as a silent name server keeps it (seconds). Only a name
// that resolved is handed to the toolkit.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <string_view>

class QNetworkReply;

namespace sparvel {

class DetachedNameLookup;

class WebUpdateFetch final : public QObject {
    Q_OBJECT
public:
    // A longer list is not an update list.
    static constexpr qint64 kMaxListBytes = 1 << 20;

    explicit WebUpdateFetch(QObject* parent = nullptr);
    ~WebUpdateFetch() override;

    // Fetches `url` once, from the server and never from a cache; a server
    // that sends nothing for `timeoutMs` counts as unreachable.
    void start(const QUrl& url, int timeoutMs);

signals:
    // A progress line, as its untranslated source text.
    void progress(std::string_view line);
    // The end: `ok` with the whole list as the server sent it.
    void finished(bool ok, const QByteArray& list);

private:
    void nameLookedUp(bool resolved);
    void fetch();
    void fail();
    void noteConnected();
    void onFinished();

    QNetworkAccessManager manager_;
    std::unique_ptr<DetachedNameLookup> lookup_;
    QUrl url_;
    int timeoutMs_ = 0;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    bool connected_ = false;
    bool tooLong_ = false;
};

} // namespace sparvel
