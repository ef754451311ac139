#pragma once

#include <QFile>

// Whether a library whose file name contains `library` is mapped into this process.
inline bool Mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
