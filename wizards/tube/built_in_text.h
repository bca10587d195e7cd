#pragma once
// The tube-cutting wizard speaks Italian whatever language the program is
// switched to: its texts are built in and shown as they are written.

#include <QString>

#include <string_view>

namespace sparvel::tube {

inline QString builtIn(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace sparvel::tube
