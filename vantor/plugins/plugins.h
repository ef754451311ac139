#pragma once

#include <QObject>
#include <QString>

#include <cstdio>

namespace vantor {

// Loads one of the program's own plugins by its base name ("vantor_webengine"): beside the
// program, else in the program's private library folder (installed), else where the build put
// it (for the tests, which run from their own folder). Its instance, or nothing with the reason
// in `error`. A plugin stays loaded for the rest of the run.
QObject* LoadPlugin(const QString& baseName, QString* error);

// The plugin's instance as the interface T it implements, or nothing: then the reason is told
// on standard error ("Vantor: <what> cannot be loaded: ...") and left in `error`.
template <class T> T* LoadPluginAs(const QString& baseName, const char* what, QString* error) {
    QObject* instance = LoadPlugin(baseName, error);
    T* as = qobject_cast<T*>(instance);
    if (!as) {
        if (instance)
            *error = baseName + QStringLiteral(" is not the plugin expected");
        std::fprintf(stderr, "Vantor: %s cannot be loaded: %s\n", what, qPrintable(*error));
    }
    return as;
}

} // namespace vantor
