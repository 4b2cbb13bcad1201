// A lock word taken by spinning with compare-exchange, sleeping between rounds of spins.
//
// Spin count n: n tries, then Sleep(sleep ms), and again; a negative count spins without ever
// sleeping. Not recursive. Any thread.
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
    void release() { m_word.store(0, std::memory_order_release); }
    bool isHeld() const { return m_word.load(std::memory_order_acquire) != 0; }
    std::int32_t spinCount() const { return m_spinCount; }

private:
    std::int32_t m_spinCount;
    std::uint32_t m_sleep;
    std::atomic<std::int32_t> m_word{0};
};

}  // namespace vantor
