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

namespace {
bool installCatalogue(QCoreApplication& app, const QString& catalogue) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder : SearchFolders()) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, catalogue, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}
} // namespace

bool Install(QCoreApplication& app) {
    // "qtbase" holds the texts of the widgets and dialogs; "qtwebengine" those of the embedded
    // browser's own menus, where a program has one.
    const bool base = installCatalogue(app, QStringLiteral("qtbase"));
    installCatalogue(app, QStringLiteral("qtwebengine"));
    return base;
}

} // namespace qtchinese
