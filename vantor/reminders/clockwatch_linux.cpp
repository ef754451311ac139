// The clock watch on Linux: a kernel timer on the wall clock, cancelled by every setting of the
// clock and by every resume from suspend.
#include "clockwatch.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>

namespace vantor::reminders {

ClockWatch::ClockWatch(QObject* parent) : QObject(parent) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    if (!arm()) {
        close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockWatch::readable);
}

ClockWatch::~ClockWatch() {
    if (fd_ >= 0)
        close(fd_);
}

bool ClockWatch::arm() {
    // The latest time there is, which the kernel holds as the end of its own time (in the year
    // 2262): the timer never expires on its own, and only the cancellation on a clock change (or
    // on resume, which the kernel reports the same way) makes the descriptor readable. (The
    // largest 32-bit time, 2038-01-19 03:14:07 UTC, would expire, and a timer that has expired
    // stays readable: the watch would then wake the program without end.)
    itimerspec expiry{};
    expiry.it_value.tv_sec = std::numeric_limits<time_t>::max();
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr) == 0;
}

void ClockWatch::readable() {
    uint64_t expirations = 0;
    const ssize_t n = read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN)
        return;
    const bool cancelled = n < 0 && errno == ECANCELED;
    if (!arm() || !cancelled) {
        // Expired after all, or it cannot be armed again: rather no watch than one that fires
        // without end. The scheduler's short checks notice a jump of the clock all the same.
        notifier_->setEnabled(false);
        if (!cancelled)
            return;
    }
    emit changed();
}

} // namespace vantor::reminders
