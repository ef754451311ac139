#pragma once

#include "instanceguard.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace instanceguard::testing {

// Asks as a second start would, from another thread, while this one keeps answering.
inline bool AskFromElsewhere(const InstanceGuard& second, int timeoutMs = 5000) {
    std::atomic<int> result{-1};
    std::thread asker([&] { result = second.AskRunningToShow(timeoutMs) ? 1 : 0; });
    const bool done = QTest::qWaitFor([&] { return result >= 0; }, timeoutMs + 2000);
    asker.join();
    return done && result == 1;
}

} // namespace instanceguard::testing
