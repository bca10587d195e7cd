#pragma once
// A one-answer web server on the loopback address for the update check's
// tests: every request gets the same bytes, then the connection is closed;
// with no bytes to send it keeps the connection open and says nothing.

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace sparvel::test_support {

// An answer with the given status, body and, unless told otherwise, the
// body's length as Content-Length.
inline QByteArray httpAnswer(int status, const QByteArray& body, qint64 contentLength = -1) {
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(contentLength < 0 ? body.size() : contentLength) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class LocalHttpServer {
public:
    explicit LocalHttpServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    paths_ << QString::fromLatin1(request_.split(' ').value(1));
                    request_.clear();
                    if (answer_.isEmpty())
                        return;
                    socket->write(answer_);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    // The paths asked for, in order.
    const QStringList& paths() const { return paths_; }

private:
    QTcpServer server_;
    QByteArray answer_;
    QByteArray request_;
    QStringList paths_;
};

// The address of a port on the loopback address where nothing listens.
inline QString addressOfNoServer() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace sparvel::test_support
