#pragma once

#include "httpdate.h"

#include <QString>

#include <functional>
#include <memory>

namespace vantor::timesync {

// What became of a request to set the clock. When the system refused, `reason` is one sentence
// for the user saying why and that the clock was left alone.
struct ClockResult {
    bool set = false;
    QString reason;

    static ClockResult Set() { return {true, {}}; }
    static ClockResult Refused(const QString& reason) { return {false, reason}; }
};

// The computer's clock. Setting it may need the user's consent (an authorisation dialog of the
// desktop), so the answer may come later; `done` is called exactly once, on the calling thread.
class SystemClock {
public:
    using Done = std::function<void(const ClockResult&)>;

    virtual ~SystemClock() = default;

    // Sets the clock to `utc`, milliseconds 0.
    virtual void SetUtc(const UtcTime& utc, Done done) = 0;
};

// The clock of this platform: timedated over the system bus here, SetSystemTime on Windows.
std::unique_ptr<SystemClock> CreatePlatformClock();

// The sentences shown when the system refuses.
namespace reasons {
QString NoRight();        // the user may not change the time
QString AutomaticSync();  // the system keeps its time itself
QString ServiceMissing(); // no clock service to ask
QString Refused();        // any other refusal
} // namespace reasons

} // namespace vantor::timesync
