#include "scheduler.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace torvel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

QDateTime StartOfMinute(const QDateTime& t) {
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute()));
}

// A clock field: digits only (surrounding blanks allowed), at most `limit`.
std::optional<int> ClockField(const QString& text, int limit) {
    const QString field = text.trimmed();
    if (field.isEmpty() || field.size() > 4)
        return std::nullopt;
    for (QChar c : field) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = field.toInt();
    if (value > limit)
        return std::nullopt;
    return value;
}

std::optional<QTime> TargetClock(const QString& targetTime) {
    const QStringList parts = targetTime.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto hour = ClockField(parts[0], 23);
    const auto minute = ClockField(parts[1], 59);
    const auto second = parts.size() == 3 ? ClockField(parts[2], 59) : std::optional<int>(0);
    if (!hour || !minute || !second)
        return std::nullopt;
    return QTime(*hour, *minute);
}

double DelayOf(const QString& hours, const QString& minutes) {
    return ShutdownScheduler::WholeNumber(hours) * 60 + ShutdownScheduler::WholeNumber(minutes);
}

bool FitsSixteenBits(double value) {
    return value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
}

bool IsImmediate(int actionIndex) {
    return actionIndex >= 3 && actionIndex <= 5;
}

} // namespace

QStringList ActionTexts() {
    return {QStringLiteral("定时关机"), QStringLiteral("定时重启"), QStringLiteral("定时注销"),
            QStringLiteral("立即关机"), QStringLiteral("立即重启"), QStringLiteral("立即注销")};
}

PowerAction FireActionFor(int actionIndex) {
    switch (actionIndex) {
    case 0:
    case 3:
        return PowerAction::Shutdown;
    case 1:
    case 4:
        return PowerAction::Restart;
    default:
        return PowerAction::Logoff;
    }
}

double ShutdownScheduler::WholeNumber(const QString& text) {
    // Blanks anywhere are skipped; the number ends at the first character that cannot continue
    // it, so "12abc" is 12 and "abc" is 0.
    QString compact;
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            compact.append(c);
    }
    qsizetype i = 0;
    QString number;
    if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-'))
        number.append(compact[i++]);
    bool digits = false;
    while (i < compact.size() && compact[i].isDigit() && compact[i].unicode() < 128) {
        number.append(compact[i++]);
        digits = true;
    }
    if (i < compact.size() && compact[i] == u'.') {
        number.append(compact[i++]);
        while (i < compact.size() && compact[i].unicode() >= u'0' && compact[i].unicode() <= u'9') {
            number.append(compact[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < compact.size() && (compact[i] == u'e' || compact[i] == u'E')) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < compact.size() && (compact[j] == u'+' || compact[j] == u'-'))
            exponent.append(compact[j++]);
        bool expDigits = false;
        while (j < compact.size() && compact[j].unicode() >= u'0' && compact[j].unicode() <= u'9') {
            exponent.append(compact[j++]);
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return number.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
    return std::floor(value);
}

std::optional<QString> ShutdownScheduler::ClockText(const QString& targetTime) {
    const auto clock = TargetClock(targetTime);
    if (!clock)
        return std::nullopt;
    return clock->toString(QStringLiteral("hh:mm"));
}

std::optional<QString> ShutdownScheduler::Problem(const ActivationInput& input) {
    if (IsImmediate(input.actionIndex))
        return std::nullopt;
    if (input.clockMode) {
        if (!ClockText(input.hourText + u':' + input.minuteText))
            return QStringLiteral("定时时间无效，请选择 0 到 23 点、0 到 59 分！");
        return std::nullopt;
    }
    // Each field on its own must be a finite, non-negative number of at most 32767 minutes:
    // "1e999" hours with "-1e999" minutes would otherwise add up to no number at all (which no
    // comparison refuses) and arm a delay that never comes.
    const double hours = WholeNumber(input.delayHourText);
    const double minutes = WholeNumber(input.delayMinuteText);
    const double limit = std::numeric_limits<std::int16_t>::max();
    const auto inRange = [limit](double v) { return std::isfinite(v) && v >= 0 && v <= limit; };
    const double delay = hours * 60 + minutes;
    if (!inRange(hours * 60) || !inRange(minutes) || !inRange(delay) || delay < 1)
        return QStringLiteral("延迟时间无效，请选择 1 分钟到 32767 分钟之间的延迟！");
    return std::nullopt;
}

ActivationResult ShutdownScheduler::Activate(const ActivationInput& input) {
    ActivationResult result;
    minuteTicks_ = 0;
    targetTime_ = input.hourText + u':' + input.minuteText;
    const double delay = DelayOf(input.delayHourText, input.delayMinuteText);
    // A delay beyond 16 bits is refused by Problem() where it matters; elsewhere it is unused.
    delayMinutes_ = FitsSixteenBits(delay) ? static_cast<std::int16_t>(delay) : 0;
    previousTick_ = QDateTime();
    lastFiredMinute_ = QDateTime();

    if (input.clockMode) {
        timerMode_ = 1;
        result.status = ClockText(targetTime_).value_or(targetTime_) + QStringLiteral("将执行") +
                        input.actionText + QStringLiteral("操作！");
    } else {
        timerMode_ = 2;
        result.status = QString::number(delayMinutes_) + QStringLiteral("分钟后将执行") +
                        input.actionText + QStringLiteral("操作！");
    }

    if (IsImmediate(input.actionIndex))
        result.immediate = FireActionFor(input.actionIndex);
    else
        result.startTimer = true;
    return result;
}

QString ShutdownScheduler::Cancel() {
    minuteTicks_ = 0;
    return QStringLiteral("定时已取消！");
}

bool ShutdownScheduler::ClockMatches(const QDateTime& now, QDateTime* matchedMinute) const {
    const auto target = TargetClock(targetTime_);
    if (!target)
        return false;
    const QDateTime current = StartOfMinute(now);
    QList<QDateTime> candidates{current};
    // A tick that came a little late may have stepped over a whole minute; that minute counts
    // as seen, so a target in it is not missed for a day.
    if (previousTick_.isValid() && StartOfMinute(previousTick_).secsTo(current) == 120)
        candidates.prepend(current.addSecs(-60));
    for (const QDateTime& minute : candidates) {
        const QTime t = minute.time();
        if (t.hour() == target->hour() && t.minute() == target->minute()) {
            *matchedMinute = minute;
            return true;
        }
    }
    return false;
}

TickResult ShutdownScheduler::Tick() {
    const QDateTime now = clock_.Now();
    TickResult result;
    // The counter stops at its 16-bit limit instead of wrapping, so a delay is matched once.
    const bool counted = minuteTicks_ < std::numeric_limits<std::int16_t>::max();
    if (counted)
        ++minuteTicks_;

    if (timerMode_ == 1) {
        QDateTime matched;
        // Two ticks in one minute (a timer that came early) fire only once.
        if (ClockMatches(now, &matched) && matched != lastFiredMinute_) {
            result.fire = true;
            lastFiredMinute_ = matched;
        } else if (const auto target = TargetClock(targetTime_)) {
            const QTime t = now.time();
            const int nowMinute = t.hour() * 60 + t.minute();
            const int targetMinute = target->hour() * 60 + target->minute();
            const int until = (targetMinute - nowMinute + kMinutesPerDay) % kMinutesPerDay;
            if (until == 5 || until == 1) {
                result.warningMinutes = until;
                result.dueAt = StartOfMinute(now).addSecs(until * 60);
            }
        }
    } else if (counted) {
        if (minuteTicks_ == delayMinutes_) {
            result.fire = true;
        } else {
            const int remaining = delayMinutes_ - minuteTicks_;
            if (remaining == 5 || remaining == 1) {
                result.warningMinutes = remaining;
                result.dueAt = now.addSecs(remaining * 60);
            }
        }
    }
    previousTick_ = now;
    return result;
}

} // namespace torvel
