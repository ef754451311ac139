// libFuzzer entry for torvel's scheduler: whatever is typed into the fields, a schedule that
// activation accepts must fire, and fire when its status line says. A delay of n minutes fires
// on the n-th minute tick and not before; a clock time fires in the minute it names, within a
// day of ticks, once.
#include "scheduler.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class StepClock : public clocks::Clock {
public:
    QDateTime Now() const override { return now_; }
    qint64 SteadyMs() const override { return 0; }
    QDateTime now_;
};

[[noreturn]] void Fail() {
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC", 1);
    return 0;
}

// Layout: one byte of mode and action, two bytes for the minute of the day at activation and
// one for its second, then the four field texts separated by newlines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const bool clockMode = data[0] & 1;
    const int actionIndex = int((data[0] >> 1) % 7) - 1; // -1: a text of the user's own
    const int minuteOfDay = ((data[1] << 8) | data[2]) % (24 * 60);
    const int second = data[3] % 60;
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4)).split('\n');

    torvel::ActivationInput input;
    input.clockMode = clockMode;
    input.hourText = QString::fromUtf8(fields.value(0));
    input.minuteText = QString::fromUtf8(fields.value(1));
    input.delayHourText = QString::fromUtf8(fields.value(2));
    input.delayMinuteText = QString::fromUtf8(fields.value(3));
    input.actionIndex = actionIndex;
    input.actionText =
        actionIndex >= 0 ? torvel::ActionTexts().at(actionIndex) : QStringLiteral("关掉它");
    if (torvel::ShutdownScheduler::Problem(input))
        return 0;

    StepClock clock;
    clock.now_ =
        QDateTime(QDate(2026, 3, 2), QTime(minuteOfDay / 60, minuteOfDay % 60, second), Qt::UTC);
    torvel::ShutdownScheduler scheduler(clock);
    const torvel::ActivationResult result = scheduler.Activate(input);
    if (actionIndex >= 3) {
        if (!result.immediate || result.startTimer)
            Fail();
        return 0;
    }
    if (result.immediate || !result.startTimer)
        Fail();

    if (!clockMode) {
        // "n分钟后将执行…": the stated delay, a whole number of minutes in the 16-bit range.
        const qsizetype cut = result.status.indexOf(QStringLiteral("分钟后将执行"));
        bool ok = false;
        const int stated = result.status.left(cut).toInt(&ok);
        if (cut <= 0 || !ok || stated < 1 || stated > 32767 || stated != scheduler.DelayMinutes())
            Fail();
        for (int tick = 1; tick <= stated; ++tick) {
            clock.now_ = clock.now_.addSecs(60);
            if (scheduler.Tick().fire != (tick == stated))
                Fail();
        }
        return 0;
    }

    // "hh:mm将执行…": the first tick comes a full minute after activation, one a minute after.
    const QString stated = result.status.left(5);
    if (QTime::fromString(stated, QStringLiteral("hh:mm")).isValid() == false ||
        result.status.mid(5, 3) != QStringLiteral("将执行"))
        Fail();
    int fired = 0;
    for (int tick = 1; tick <= 24 * 60; ++tick) {
        clock.now_ = clock.now_.addSecs(60);
        if (scheduler.Tick().fire) {
            ++fired;
            if (clock.now_.time().toString(QStringLiteral("hh:mm")) != stated)
                Fail();
        }
    }
    if (fired != 1)
        Fail();
    return 0;
}
