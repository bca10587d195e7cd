/*
 * Runs one fetch of the update list. start reports connecting, then fetches at once when the host
 * is empty or a literal address; otherwise it first resolves the name on a DetachedNameLookup,
 * while a timer fails the fetch if the lookup outlasts timeoutMs. nameLookedUp resets lookup_ on
 * its first call, so whichever of the answer and the timer comes second is ignored. fetch collects
 * the body piece by piece under kMaxListBytes, and onFinished decides success and hands on the
 * body only when the answer is whole.
 */
#include "web_update_fetch.h"

#include "update_list.h"

#include "platform/name_lookup.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace sparvel {

WebUpdateFetch::WebUpdateFetch(QObject* parent) : QObject(parent) {}

WebUpdateFetch::~WebUpdateFetch() = default;

void WebUpdateFetch::start(const QUrl& url, int timeoutMs) {
    emit progress(kProgressConnecting);
    url_ = url;
    timeoutMs_ = timeoutMs;
    const QString host = url.host();
    // A host that parses as an address needs no lookup.
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        fetch();
        return;
    }
    // Told on the lookup's thread; the handle is dropped with this object, so
    // the queued call never reaches a deleted one.
    lookup_ = std::make_unique<DetachedNameLookup>(host.toStdString(), [this](bool resolved) {
        // Queued onto this object's thread, so nameLookedUp never runs on the lookup's thread.
        QMetaObject::invokeMethod(this, [this, resolved] { nameLookedUp(resolved); },
                                  Qt::QueuedConnection);
    });
    // A name server silent for as long as a silent server counts as unreachable.
    QTimer::singleShot(timeoutMs, this, [this] {
        // lookup_ still set means no answer yet; once nameLookedUp has run, the timer does
        // nothing.
        if (lookup_)
            nameLookedUp(false);
    });
}

void WebUpdateFetch::nameLookedUp(bool resolved) {
    if (!lookup_)
        return;
    lookup_.reset();
    if (resolved)
        fetch();
    else
        fail();
}

void WebUpdateFetch::fail() {
    emit progress(kProgressDisconnect);
    emit finished(false, QByteArray());
}

void WebUpdateFetch::fetch() {
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs_);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sparvel-CNC"));
    reply_ = manager_.get(request);
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &WebUpdateFetch::noteConnected);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        // A piece that would push the body past 1 MiB (1048576 bytes) aborts the reply, which then
        // finishes with an error.
        if (body_.size() + reply_->bytesAvailable() > kMaxListBytes) {
            tooLong_ = true;
            reply_->abort();
            return;
        }
        body_ += reply_->readAll();
    });
    connect(reply_, &QNetworkReply::finished, this, &WebUpdateFetch::onFinished);
}

void WebUpdateFetch::noteConnected() {
    // Connected means the server answered, whatever it answered.
    if (connected_ || !reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    connected_ = true;
    emit progress(kProgressConnected);
}

void WebUpdateFetch::onFinished() {
    noteConnected();
    // Bytes left after the last readyRead are taken here under the same cap.
    if (!tooLong_ && body_.size() + reply_->bytesAvailable() <= kMaxListBytes)
        body_ += reply_->readAll();
    else
        tooLong_ = true;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Only the whole list counts: a cut answer could name a wrong release.
    const bool complete = !length.isValid() || length.toLongLong() == body_.size();
    const bool ok =
        reply_->error() == QNetworkReply::NoError && status == 200 && complete && !tooLong_;
    if (ok)
        emit progress(kProgressSuccess);
    // Disconnect is reported after every fetch, following success when there was one.
    emit progress(kProgressDisconnect);
    reply_->deleteLater();
    reply_ = nullptr;
    emit finished(ok, ok ? body_ : QByteArray());
}

} // namespace sparvel
