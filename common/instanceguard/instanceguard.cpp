#include "instanceguard.h"

#include "showchannel.h"
#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstdio>

namespace instanceguard {

namespace {

QString chooseFolder(const QString& program, const QString& given) {
    if (given.isEmpty())
        return ChooseFolder(program, CurrentPlaces());
    QString problem;
    if (userfolders::MakePrivateFolder(given, &problem, userfolders::Loose::Refuse))
        return given;
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(problem));
    return {};
}

} // namespace

Places CurrentPlaces() {
    Places places;
    places.runtime = userfolders::BaseFolder(userfolders::Base::Runtime);
    places.temp = QDir::tempPath();
    places.cache = userfolders::BaseFolder(userfolders::Base::Cache);
    places.user = userfolders::CurrentUserId();
    return places;
}

QString ChooseFolder(const QString& program, const Places& places, QStringList* refused) {
    const auto refuse = [refused](const QString& why) {
        if (refused)
            refused->append(why);
    };
    if (!places.runtime.isEmpty()) {
        if (userfolders::IsPrivateFolder(places.runtime, places.user))
            return places.runtime;
        refuse(QStringLiteral("%1 is not the user's private folder").arg(places.runtime));
    }
    QStringList candidates;
    if (!places.temp.isEmpty())
        candidates << QStringLiteral("%1/%2-%3").arg(places.temp, program).arg(places.user);
    if (!places.cache.isEmpty())
        candidates << places.cache + u'/' + program;
    for (const QString& candidate : candidates) {
        QString problem;
        if (userfolders::MakePrivateFolder(candidate, &problem, userfolders::Loose::Refuse,
                                           places.user))
            return candidate;
        refuse(problem);
    }
    return {};
}

InstanceGuard::InstanceGuard(QString program, QString folder, QObject* parent)
    : QObject(parent), program_(std::move(program)), folder_(chooseFolder(program_, folder)) {}

InstanceGuard::~InstanceGuard() {
    // The listener and its address go before the lock, so that nobody is told to ask a program
    // that is gone.
    if (channel_) {
        channel_.reset();
#ifdef Q_OS_LINUX
        QFile::remove(AddressPath());
#endif
    }
}

QString InstanceGuard::LockPath() const {
    return folder_.isEmpty() ? QString() : folder_ + u'/' + program_ + QStringLiteral(".lock");
}

QString InstanceGuard::AddressPath() const {
    return folder_.isEmpty() ? QString() : folder_ + u'/' + program_ + QStringLiteral(".address");
}

QString InstanceGuard::ServerName() const {
#if defined(Q_OS_WIN)
    // A pipe name, one per user.
    return program_ + u'-' + qEnvironmentVariable("USERNAME");
#elif defined(Q_OS_LINUX)
    QFile file(AddressPath());
    if (folder_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString name = QString::fromUtf8(file.read(128)).trimmed();
    return name.startsWith(u'@') ? name : QString();
#else
    return folder_.isEmpty() ? QString() : folder_ + u'/' + program_ + QStringLiteral(".socket");
#endif
}

bool InstanceGuard::Claimed() const {
    return unguarded_ || (lock_ && lock_->isLocked());
}

bool InstanceGuard::Claim() {
    if (Claimed())
        return true;
    if (folder_.isEmpty()) {
        std::fprintf(stderr,
                     "%s: no private folder for the lock; not checking for a running copy\n",
                     qPrintable(program_));
        unguarded_ = true;
        return true;
    }
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Age alone never makes a lock stale: only a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // No lock can be made at all (a folder we cannot write): run rather than refuse.
        if (lock_->error() == QLockFile::PermissionError ||
            lock_->error() == QLockFile::UnknownError) {
            std::fprintf(stderr, "%s: %s cannot be locked; not checking for a running copy\n",
                         qPrintable(program_), qPrintable(LockPath()));
            unguarded_ = true;
            return true;
        }
        return false;
    }

#ifdef Q_OS_LINUX
    // A name nobody can guess, so that nobody can take it first; later starts read it from the
    // private folder.
    const QString name = QStringLiteral("@%1-%2-%3")
                             .arg(program_)
                             .arg(userfolders::CurrentUserId())
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
#else
    const QString name = ServerName();
#endif
    QString error;
    channel_ = ShowChannel::Listen(name, &error);
    if (!channel_) {
        std::fprintf(stderr, "%s: later starts cannot reach this one: %s\n", qPrintable(program_),
                     qPrintable(error));
        return true;
    }
    connect(channel_.get(), &ShowChannel::showRequested, this, &InstanceGuard::showRequested);
#ifdef Q_OS_LINUX
    QSaveFile address(AddressPath());
    const QByteArray bytes = name.toUtf8() + '\n';
    if (!address.open(QIODevice::WriteOnly) || address.write(bytes) != bytes.size() ||
        !address.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !address.commit())
        std::fprintf(stderr, "%s: later starts cannot reach this one: %s\n", qPrintable(program_),
                     qPrintable(address.errorString()));
#endif
    return true;
}

bool InstanceGuard::AskRunningToShow(int timeoutMs) const {
    if (folder_.isEmpty())
        return false;
    return AskToShow([this] { return ServerName(); }, timeoutMs);
}

} // namespace instanceguard
