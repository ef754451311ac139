#pragma once

#include <QObject>
#include <QString>

namespace vantor {

// Loads one of the program's own plugins by its base name ("vantor_webengine"): beside the
// program, else in the program's private library folder (installed), else where the build put
// it (for the tests, which run from their own folder). Its instance, or nothing with the reason
// in `error`. A plugin stays loaded for the rest of the run.
QObject* LoadPlugin(const QString& baseName, QString* error);

} // namespace vantor
