#pragma once

#include "systemclock.h"

#include <QList>

#include <optional>

namespace vantor::timesync {

// A clock for tests: records every time it is asked to take and answers with `answer`, at once
// or, with `deferred` set, only when the test calls `Answer()`.
class FakeSystemClock : public SystemClock {
public:
    void SetUtc(const UtcTime& utc, Done done) override {
        requests.append(utc);
        if (deferred) {
            pending = std::move(done);
            return;
        }
        done(answer);
    }

    void Answer() {
        if (pending) {
            Done d = std::move(pending);
            pending = nullptr;
            d(answer);
        }
    }

    ClockResult answer = ClockResult::Set();
    bool deferred = false;
    QList<UtcTime> requests;
    Done pending;
};

} // namespace vantor::timesync
