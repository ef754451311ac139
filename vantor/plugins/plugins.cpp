#include "plugins.h"

#include "appdir.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace vantor {

QStringList PluginFolders() {
    QStringList folders = {QDir::cleanPath(AppDir()),
                           QDir::cleanPath(AppDir() + QStringLiteral(VANTOR_PLUGIN_FROM_BIN))};
    // Set by the tests' main for the test programs, which run from a folder of their own.
    const QString forTests = qEnvironmentVariable("VANTOR_PLUGIN_DIR_FOR_TESTS");
    if (!forTests.isEmpty())
        folders.append(QDir::cleanPath(forTests));
    return folders;
}

QObject* LoadPlugin(const QString& baseName, QString* error) {
#ifdef Q_OS_WIN
    const QString fileName = baseName + QStringLiteral(".dll");
#else
    const QString fileName = QStringLiteral("lib") + baseName + QStringLiteral(".so");
#endif
    const QStringList folders = PluginFolders();
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + fileName;
        if (!QFileInfo::exists(path))
            continue;
        // The first copy found is the program's own: when it fails, that failure is the answer,
        // and no other copy stands in for it.
        QPluginLoader loader(path);
        if (QObject* instance = loader.instance())
            return instance;
        *error = loader.errorString();
        return nullptr;
    }
    *error = fileName + QStringLiteral(" is in none of ") +
             QDir::toNativeSeparators(folders.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace vantor
