#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vantor {

// Where the program reads the current local date and time. Every window that shows today asks
// here, so that a test can put a clock of its own in place of the system's and move it across
// midnight.
class NowSource {
public:
    virtual ~NowSource() = default;
    virtual QDateTime Now() const = 0;
};

// The system's clock.
class SystemNowSource : public NowSource {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A clock that shows what it is told and moves only when told.
class FakeNowSource : public NowSource {
public:
    explicit FakeNowSource(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }

private:
    QDateTime now_;
};

// The source in use: the system's clock unless another was installed.
const NowSource& CurrentNowSource();
// Installs `source` (not owned; it must outlive its use); nullptr puts the system's clock back.
void SetNowSource(const NowSource* source);

// The current local date and time, date, and time of day, read from the source in use.
QDateTime Now();
QDate Today();
QTime TimeOfDay();

// Installs a source for the life of a scope (a test), then puts back what was there.
class ScopedNowSource {
public:
    explicit ScopedNowSource(const NowSource* source) : previous_(&CurrentNowSource()) {
        SetNowSource(source);
    }
    ~ScopedNowSource() { SetNowSource(previous_); }
    ScopedNowSource(const ScopedNowSource&) = delete;
    ScopedNowSource& operator=(const ScopedNowSource&) = delete;

private:
    const NowSource* previous_;
};

} // namespace vantor
