#include "platform/qt/local_file_url.h"

namespace sparvel {

std::string localFileBytes(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // A host names a shared folder on another machine, as toLocalFile has it.
    QByteArray path;
    if (!url.host().isEmpty())
        path = "//" + url.host(QUrl::FullyEncoded).toUtf8();
    path += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    return path.toStdString();
}

} // namespace sparvel
