#include "scheduler.h"

#include "notifier.h"

#include <QFileInfo>

#include <cstdio>

namespace vantor::reminders {

ReminderScheduler::ReminderScheduler(QString notePath, const clocks::Clock& clock,
                                     Notifier& notifier, QObject* parent)
    : QObject(parent), path_(std::move(notePath)), clock_(clock), notifier_(notifier) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReminderScheduler::tick);
}

void ReminderScheduler::Start() {
    tick();
}

void ReminderScheduler::Stop() {
    timer_.stop();
}

void ReminderScheduler::ClockChanged() {
    if (timer_.isActive())
        tick();
}

bool ReminderScheduler::reload() {
    const QFileInfo info(path_);
    const QDateTime stamp = info.lastModified();
    const qint64 size = info.size();
    if (stamp == fileStamp_ && size == fileSize_ && (loaded_ || failedStamp_))
        return loaded_;
    // A file that cannot be read is tried again once it changes, and told about once.
    const auto failed = [&](const char* what, const memo::NoteError& error) {
        std::fprintf(stderr, "Vantor: reminders cannot read %s: %s\n", what,
                     qPrintable(error.detail));
        fileStamp_ = stamp;
        fileSize_ = size;
        failedStamp_ = true;
        return loaded_;
    };
    auto items = agenda::ReadAgenda(path_);
    if (!items)
        return failed("the memo book", items.error());
    auto shown = ReadShown(path_);
    if (!shown)
        return failed("what was shown", shown.error());
    failedStamp_ = false;
    // What this process showed but could not record stays shown.
    shown_.unite(*shown);
    // A memo written while the program runs reminds of what is still to come, not of the
    // occurrences that were past when it was written (a memo kept for the record, an event
    // imported from another calendar). At start nothing is known, and the days missed count.
    std::vector<agenda::AgendaItem> fresh;
    QSet<qint64> ids;
    for (const agenda::AgendaItem& item : *items) {
        ids.insert(item.id);
        if (loaded_ && !knownIds_.contains(item.id))
            fresh.push_back(item);
    }
    knownIds_ = std::move(ids);
    items_ = std::move(*items);
    fileStamp_ = stamp;
    fileSize_ = size;
    loaded_ = true;
    if (!fresh.empty()) {
        const QDateTime now = clock_.Now();
        const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
        for (const Reminder& past : DueBetween(fresh, now.addDays(-kMissedDays), minute)) {
            if (past.dueAt >= minute)
                continue;
            const QPair<qint64, QString> key{past.memoId, OccurrenceKey(past.dueAt)};
            if (!shown_.contains(key)) {
                shown_.insert(key);
                (void)MarkShown(path_, past.memoId, past.dueAt);
            }
        }
    }
    return true;
}

int ReminderScheduler::Check() {
    if (!reload())
        return 0;
    const QDateTime now = clock_.Now();
    int count = 0;
    for (const Reminder& reminder : DueBetween(items_, now.addDays(-kMissedDays), now)) {
        const QPair<qint64, QString> key{reminder.memoId, OccurrenceKey(reminder.dueAt)};
        if (shown_.contains(key))
            continue;
        shown_.insert(key);
        if (auto marked = MarkShown(path_, reminder.memoId, reminder.dueAt); !marked)
            std::fprintf(stderr, "Vantor: a shown reminder could not be recorded: %s\n",
                         qPrintable(marked.error().detail));
        notifier_.Show(reminder);
        emit shown(reminder);
        ++count;
    }
    return count;
}

int ReminderScheduler::NextIntervalMs() const {
    // The next full minute (and a little), so that a reminder comes at its minute; never more
    // than the check interval, so that a late timer or a changed clock is noticed soon.
    const QDateTime now = clock_.Now();
    const QTime t = now.time();
    const int toMinute = 60000 - (t.second() * 1000 + t.msec()) + 50;
    return std::clamp(toMinute, 200, kCheckIntervalMs);
}

void ReminderScheduler::tick() {
    const QDateTime wall = clock_.Now();
    const qint64 steady = clock_.SteadyMs();
    if (lastWall_) {
        const qint64 drift = lastWall_->msecsTo(wall) - (steady - lastSteady_);
        if (std::abs(drift) > 2000)
            std::fprintf(stderr, "Vantor: the clock moved by %lld s; reminders checked again\n",
                         static_cast<long long>(drift / 1000));
    }
    lastWall_ = wall;
    lastSteady_ = steady;
    Check();
    scheduleNext();
}

void ReminderScheduler::scheduleNext() {
    timer_.start(NextIntervalMs());
}

} // namespace vantor::reminders
