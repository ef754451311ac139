#include "notefs.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantor::memo::notefs {

namespace {

StepHook& hook() {
    static StepHook installed;
    return installed;
}

std::filesystem::path native(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

#ifdef Q_OS_UNIX
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// An open descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

int openNewPrivate(const QString& path) {
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The umask may have taken bits away, never added any; fchmod sets exactly these.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlink(encoded(path).constData());
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        Step("write");
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}
#endif

} // namespace

void SetStepHookForTesting(StepHook installed) {
    hook() = std::move(installed);
}

void Step(const char* step) {
    if (const StepHook& h = hook())
        h(step);
}

bool CreatePrivate(const QString& path) {
    Step("create");
#ifdef Q_OS_UNIX
    Descriptor fd(openNewPrivate(path));
    return fd.get() >= 0 && fd.close();
#else
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
#endif
}

bool MakePrivate(const QString& path) {
#ifdef Q_OS_UNIX
    return ::chmod(encoded(path).constData(), 0600) == 0;
#else
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

bool SyncFile(const QString& path) {
    Step("sync");
#ifdef Q_OS_UNIX
    Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
#else
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && file.flush();
#endif
}

bool SyncFolder(const QString& folder) {
    Step("sync");
#ifdef Q_OS_UNIX
    Descriptor fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
#else
    Q_UNUSED(folder);
    return true; // the folder's entries are written through on these systems
#endif
}

bool CopyPrivate(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    Descriptor in(::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return false;
    Step("create");
    Descriptor out(openNewPrivate(to));
    if (out.get() < 0)
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!writeAll(out.get(), buffer, got)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        Step("sync");
        ok = ::fsync(out.get()) == 0;
    }
    if (!out.close())
        ok = false;
    if (!ok)
        ::unlink(encoded(to).constData());
    return ok;
#else
    Step("create");
    if (!QFile::copy(from, to))
        return false;
    return MakePrivate(to);
#endif
}

bool LinkOrCopy(const QString& from, const QString& to) {
    Step("link");
    std::error_code error;
    std::filesystem::create_hard_link(native(from), native(to), error);
    if (!error)
        return true;
    if (QFileInfo::exists(to))
        return false;
    return CopyPrivate(from, to);
}

bool Replace(const QString& from, const QString& to) {
    Step("rename");
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
    return !error;
}

bool RenameNoReplace(const QString& from, const QString& to) {
    Step("rename");
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without that flag: a second name (which is refused when `to` exists), then
    // the first one goes.
    std::error_code error;
    std::filesystem::create_hard_link(native(from), native(to), error);
    if (!error)
        return Remove(from);
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

bool Remove(const QString& path) {
    Step("remove");
    std::error_code error;
    std::filesystem::remove(native(path), error);
    return !error;
}

bool SameFile(const QString& a, const QString& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(native(a), native(b), error);
    return !error && same;
}

bool ProcessRuns(qint64 pid) {
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true; // not known here: its files are left alone
#endif
}

} // namespace vantor::memo::notefs
