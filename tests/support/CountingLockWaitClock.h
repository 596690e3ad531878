#pragma once

#include "db/Sqlite.h"

namespace vt::test {

// Time that passes only while a connection waits for a lock: what a write waited is a
// figure, and the test goes on at once however long the wait would be. Every connection
// waits on it while it exists.
class CountingLockWaitClock final : public db::LockWaitClock {
public:
    CountingLockWaitClock() { db::setLockWaitClock(this); }
    ~CountingLockWaitClock() override { db::setLockWaitClock(nullptr); }
    CountingLockWaitClock(const CountingLockWaitClock&) = delete;
    CountingLockWaitClock& operator=(const CountingLockWaitClock&) = delete;

    qint64 milliseconds() override { return slept; }
    void sleep(int milliseconds) override { slept += milliseconds; }

    qint64 slept = 0;
};

}  // namespace vt::test
