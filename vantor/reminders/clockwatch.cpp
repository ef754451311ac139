#include "clockwatch.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace vantor::reminders {

ClockWatch::ClockWatch(QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    arm();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockWatch::readable);
#endif
}

ClockWatch::~ClockWatch() {
#ifdef Q_OS_LINUX
    if (fd_ >= 0)
        close(fd_);
#endif
}

void ClockWatch::arm() {
#ifdef Q_OS_LINUX
    // An absolute expiry far away that never comes: only the cancellation on a clock change (or
    // on resume, which the kernel reports the same way) makes the descriptor readable.
    itimerspec expiry{};
    expiry.it_value.tv_sec = INT32_MAX;
    timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr);
#endif
}

void ClockWatch::readable() {
#ifdef Q_OS_LINUX
    uint64_t expirations = 0;
    const ssize_t n = read(fd_, &expirations, sizeof expirations);
    const bool cancelled = n < 0 && errno == ECANCELED;
    arm();
    if (cancelled)
        emit changed();
#endif
}

} // namespace vantor::reminders
