#pragma once
// The built-in splash picture, drawn rather than shipped: a machine table with
// a finished toolpath and the cutter that made it.

#include <QImage>
#include <QSize>

namespace sparvel {

inline constexpr QSize kSplashPictureSize{600, 300};

QImage builtInSplashPicture(QSize size = kSplashPictureSize);

} // namespace sparvel
