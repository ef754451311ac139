#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace vantor {

// Where the program's own plugins are looked for, in this order: beside the program, then in
// the install tree's private plugin folder (found relative to the program). Only a test run
// adds a third, named by VANTOR_PLUGIN_DIR_FOR_TESTS: no program carries the build's path.
QStringList PluginFolders();

// Loads one of the program's own plugins by its base name ("vantor_webengine") from the first
// of PluginFolders() that holds it. Its instance, or nothing with the reason in `error`: the
// loader's own failure for a copy that is there but cannot be loaded (no later copy is tried),
// else that none of the folders holds it. A plugin stays loaded for the rest of the run.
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
