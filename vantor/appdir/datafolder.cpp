#include "datafolder.h"

#include "appdir.h"
#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#ifndef VANTOR_DATA_FROM_BIN
#define VANTOR_DATA_FROM_BIN "../share/vantor"
#endif

namespace vantor {

namespace {

// The program's folder in an XDG base directory, with one trailing '/'.
QString programFolderIn(userfolders::Base base, const QString& variable, const QString& home) {
    QString folder = userfolders::BaseFolderFrom(base, variable, home);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("vantor/");
}

bool writable(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isWritable();
}

QString noteDbIn(const QString& folder) {
    return folder + QLatin1String(kNoteDbFileName);
}

} // namespace

DataFolders ChooseDataFolders(const DataFolderFacts& facts) {
    if (facts.windows || facts.programNoteDbWritable || facts.portableMarker)
        return {facts.appDir, facts.appDir, true};
    return {programFolderIn(userfolders::Base::Data, facts.xdgDataHome, facts.home),
            programFolderIn(userfolders::Base::Config, facts.xdgConfigHome, facts.home), false};
}

DataFolderFacts CurrentDataFolderFacts() {
    DataFolderFacts facts;
    facts.appDir = AppDir();
#ifdef Q_OS_WIN
    facts.windows = true;
#endif
    if (AppDirIsDataFolderForTesting()) {
        facts.portableMarker = true;
        return facts;
    }
    const QString programNoteDb = noteDbIn(facts.appDir);
    facts.programNoteDbWritable =
        QFileInfo(programNoteDb).isFile() && writable(programNoteDb) && writable(facts.appDir);
    facts.portableMarker = QFileInfo::exists(facts.appDir + QLatin1String(kPortableMarkerFileName));
    facts.home = QDir::homePath();
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    return facts;
}

QStringList NoteDbTemplatePlaces(const QString& appDir) {
    QStringList places = {
        QDir::cleanPath(appDir + QLatin1String(VANTOR_DATA_FROM_BIN "/") + kNoteDbFileName)};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir))
            continue;
        const QString place =
            QDir::cleanPath(dir + QStringLiteral("/vantor/") + QLatin1String(kNoteDbFileName));
        if (!places.contains(place))
            places << place;
    }
    return places;
}

QString ProvideNoteDb(const QString& target, const QStringList& templatePlaces) {
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink())
        return {};

    QString source;
    for (const QString& place : templatePlaces) {
        if (QFileInfo(place).isFile()) {
            source = place;
            break;
        }
    }
    if (source.isEmpty())
        return QStringLiteral("找不到随程序安装的空白备忘录数据库（%1）。")
            .arg(QDir::toNativeSeparators(templatePlaces.value(0)));

    const QString folder = targetInfo.absolutePath();
    if (!userfolders::MakePrivateFolder(folder))
        return QStringLiteral("无法建立文件夹。");

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取 %1：%2")
            .arg(QDir::toNativeSeparators(source), in.errorString());

    QString temporaryName;
    QString problem;
    {
        QTemporaryFile out(folder + QStringLiteral("/.note.db.XXXXXX"));
        out.setAutoRemove(false);
        // Private whatever the umask: the copy becomes the user's memo book.
        if (!out.open() || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return QStringLiteral("无法写入：%1").arg(out.errorString());
        temporaryName = out.fileName();
        QByteArray chunk;
        while (problem.isEmpty() && !(chunk = in.read(64 * 1024)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                problem = out.errorString();
        }
        if (problem.isEmpty() && in.error() != QFileDevice::NoError)
            problem = in.errorString();
        if (problem.isEmpty() && !out.flush())
            problem = out.errorString();
        if (problem.isEmpty() && out.size() != in.size())
            problem = QStringLiteral("复制不完整");
        out.close();
    }
    // rename() never replaces a file that appeared meanwhile.
    if (problem.isEmpty() && !QFile::rename(temporaryName, target))
        problem = QFileInfo::exists(target) ? QString() : QStringLiteral("无法改名为 note.db");
    if (!problem.isEmpty() || QFileInfo::exists(temporaryName))
        QFile::remove(temporaryName);
    if (!problem.isEmpty())
        return QStringLiteral("无法写入：%1").arg(problem);
    return {};
}

QString NoteDbFile(const NoteDbProblemTeller& tell) {
    const DataFolderFacts facts = CurrentDataFolderFacts();
    const DataFolders folders = ChooseDataFolders(facts);
    const QString path = noteDbIn(folders.notes);
    if (folders.programFolder)
        return path;

    // The user's folder is theirs alone, also when an earlier version made it open to others.
    userfolders::MakePrivateFolder(folders.notes);
    const QString problem = ProvideNoteDb(path, NoteDbTemplatePlaces(facts.appDir));
    if (!problem.isEmpty()) {
        // Told once per folder: every later memo operation would otherwise repeat it.
        static QSet<QString> told;
        if (!told.contains(path)) {
            told.insert(path);
            tell(QStringLiteral("无法在以下文件夹中准备备忘录数据库 note.db：\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(folders.notes), problem));
        }
    }
    return path;
}

QString SettingsFolder() {
    const DataFolders folders = ChooseDataFolders(CurrentDataFolderFacts());
    if (!folders.programFolder)
        userfolders::MakePrivateFolder(folders.settings);
    return folders.settings;
}

} // namespace vantor
