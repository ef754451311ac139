#include "qtchinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace qtchinese {

QStringList SearchFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool Install(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder : SearchFolders()) {
        // "qtbase" holds the texts of the widgets and dialogs the programs use.
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace qtchinese
