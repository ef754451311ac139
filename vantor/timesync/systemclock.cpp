#include "systemclock.h"

#ifdef Q_OS_WIN
#include "systemclock_win.h"
#else
#include "timedatedclock.h"
#endif

namespace vantor::timesync {

namespace reasons {
QString NoRight() {
    return QStringLiteral("没有修改系统时间的权限，系统时间未修改！");
}
QString AutomaticSync() {
    return QStringLiteral("系统已开启自动时间同步，不允许手动校时，系统时间未修改！");
}
QString ServiceMissing() {
    return QStringLiteral("无法连接系统时间服务，系统时间未修改！");
}
QString Refused() {
    return QStringLiteral("系统拒绝修改时间，系统时间未修改！");
}
} // namespace reasons

namespace {
// Leaves the clock alone and says so.
class RefusingClock : public SystemClock {
public:
    void SetUtc(const UtcTime&, Done done) override {
        done(ClockResult::Refused(reasons::Refused()));
    }
};
} // namespace

#ifdef Q_OS_WIN
namespace {
class WindowsClock : public SystemClock {
public:
    void SetUtc(const UtcTime& utc, Done done) override {
        switch (win::SetSystemClock(utc)) {
        case win::SetClockOutcome::Set:
            done(ClockResult::Set());
            break;
        case win::SetClockOutcome::NoRight:
            done(ClockResult::Refused(reasons::NoRight()));
            break;
        case win::SetClockOutcome::Refused:
            done(ClockResult::Refused(reasons::Refused()));
            break;
        }
    }
};
} // namespace
#else
namespace {
// timedated, reached over the system bus the first time the clock is set: connecting at
// start-up would cost every start a bus connection and its thread for a rarely used command.
class SystemBusClock : public SystemClock {
public:
    void SetUtc(const UtcTime& utc, Done done) override {
        if (!clock_)
            clock_ = std::make_unique<TimedatedClock>(QDBusConnection::systemBus());
        clock_->SetUtc(utc, std::move(done));
    }

private:
    std::unique_ptr<TimedatedClock> clock_;
};
} // namespace
#endif

std::unique_ptr<SystemClock> CreatePlatformClock() {
    // Under the test runner the real clock is never touched, whatever a test clicks.
    if (qEnvironmentVariableIsSet("VANTOR_TEST"))
        return std::make_unique<RefusingClock>();
#ifdef Q_OS_WIN
    return std::make_unique<WindowsClock>();
#else
    return std::make_unique<SystemBusClock>();
#endif
}

} // namespace vantor::timesync
