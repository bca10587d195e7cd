#pragma once
// A dropped file's address back to the bytes of its path. A file manager
// writes a name that is not UTF-8 (a program named on Windows in its code
// page) percent-escaped byte by byte; QUrl::toLocalFile turns those bytes into
// U+FFFD, naming a file that does not exist.

#include <QUrl>

#include <string>

namespace sparvel {

// The path `url` names, by its bytes; empty when it names no local file.
std::string localFileBytes(const QUrl& url);

} // namespace sparvel
