// The kernel timer behind the clock watch: armed so that it never expires on its own. Armed at
// the largest 32-bit time it expired on 2038-01-19 03:14:07 UTC and, once expired, stayed
// readable and woke the program without end.

#include "clockwatch.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/timerfd.h>

using vantor::reminders::ClockWatch;

namespace {

constexpr qint64 kYear = 365LL * 24 * 3600;
constexpr qint64 kEndOf32BitTime = 2147483647; // 2038-01-19 03:14:07 UTC

qint64 secondsToExpiry(int fd) {
    itimerspec armed{};
    EXPECT_EQ(timerfd_gettime(fd, &armed), 0);
    EXPECT_EQ(armed.it_interval.tv_sec, 0);
    return armed.it_value.tv_sec;
}

qint64 cpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

TEST(ClockWatch, ItsTimerExpiresLongAfter2038) {
    ClockWatch watch;
    ASSERT_GE(watch.Descriptor(), 0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two centuries beyond the end of 32-bit time at the least.
    EXPECT_GT(secondsToExpiry(watch.Descriptor()), kEndOf32BitTime - now + 200 * kYear);
}

// Were the timer to expire all the same, the watch says nothing, does not spin, and is armed far
// away again.
TEST(ClockWatch, AnExpiredTimerIsNoClockChangeAndDoesNotSpin) {
    ClockWatch watch;
    ASSERT_GE(watch.Descriptor(), 0);
    QSignalSpy changed(&watch, &ClockWatch::changed);
    itimerspec past{};
    past.it_value.tv_sec = 1; // 1970: expired at once
    ASSERT_EQ(timerfd_settime(watch.Descriptor(), TFD_TIMER_ABSTIME, &past, nullptr), 0);
    const qint64 before = cpuMs();
    QTest::qWait(500);
    EXPECT_LT(cpuMs() - before, 200);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_GT(secondsToExpiry(watch.Descriptor()), 200 * kYear);
}

} // namespace
