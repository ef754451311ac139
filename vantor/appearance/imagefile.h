#pragma once

#include <QImage>
#include <QString>

namespace vantor {

// The image in `path`, read as `format` ("png", "bmp") without asking the image plugins: an
// image read by name alone is first offered to every image plugin, which loads them all.
// A null image when it cannot be read.
QImage ReadImageAs(const QString& path, const char* format);

} // namespace vantor
