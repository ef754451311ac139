/*
 * Reads one image file with a fixed format and format detection switched off.
 */
#include "imagefile.h"

#include <QImageReader>

namespace vantor {

QImage ReadImageAs(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace vantor
