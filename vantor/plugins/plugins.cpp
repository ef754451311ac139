#include "plugins.h"

#include "appdir.h"

#include <QPluginLoader>

namespace vantor {

QObject* LoadPlugin(const QString& baseName, QString* error) {
#ifdef Q_OS_WIN
    const QString fileName = baseName + QStringLiteral(".dll");
#else
    const QString fileName = QStringLiteral("lib") + baseName + QStringLiteral(".so");
#endif
    const QStringList places = {AppDir(), AppDir() + QStringLiteral(VANTOR_PLUGIN_FROM_BIN "/"),
                                QStringLiteral(VANTOR_BUILD_BIN_DIR "/")};
    for (const QString& place : places) {
        QPluginLoader loader(place + fileName);
        if (QObject* instance = loader.instance())
            return instance;
        *error = loader.errorString();
    }
    return nullptr;
}

} // namespace vantor
