#pragma once

#include "scheduler.h"

namespace torvel::testing {

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start) : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    void Set(QDateTime t) { now_ = std::move(t); }
    void Advance(qint64 msecs) { now_ = now_.addMSecs(msecs); }

private:
    QDateTime now_;
};

} // namespace torvel::testing
