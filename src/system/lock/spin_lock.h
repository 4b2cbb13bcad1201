// A lock word taken by spinning with compare-exchange, sleeping between rounds of spins.
//
// Spin count n >= 0: each round makes n + 1 tries, then Sleep(sleep ms) through platform/win32,
// and again; a negative count spins without ever sleeping. Release swaps 1 back to 0 (releasing
// a free lock changes nothing). Not recursive. Any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace vantor {

class SpinLock {
public:
    SpinLock(std::int32_t spinCount, std::uint32_t sleepMilliseconds)
        : m_spinCount(spinCount), m_sleep(sleepMilliseconds) {}
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void acquire();
    bool tryAcquire();
    void release() {
        std::int32_t expected = 1;
        m_word.compare_exchange_strong(expected, 0, std::memory_order_release,
                                       std::memory_order_relaxed);
    }
    bool isHeld() const { return m_word.load(std::memory_order_acquire) != 0; }
    std::int32_t spinCount() const { return m_spinCount; }
    std::uint32_t sleepMilliseconds() const { return m_sleep; }

private:
    std::int32_t m_spinCount;
    std::uint32_t m_sleep;
    std::atomic<std::int32_t> m_word{0};
};

// Holds the lock for its scope: acquires in the constructor, releases in the destructor, so every
// early exit releases. A null lock is not taken.
class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock* lock) : m_lock(lock) {
        if (m_lock) m_lock->acquire();
    }
    explicit SpinLockGuard(SpinLock& lock) : SpinLockGuard(&lock) {}
    ~SpinLockGuard() {
        if (m_lock) m_lock->release();
    }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock* m_lock;
};

}  // namespace vantor
