// A short, bounded spin before a blocking wait. Waking a sleeping thread costs more than a
// 512 KiB read from the page cache, so a waiter that expects its answer within microseconds
// watches a flag for a moment before it blocks; the blocking wait itself is unchanged.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/cpu/cpu.h"

namespace mgfx {

// Bounds of the spin, in microseconds.
constexpr std::uint32_t kFsSpinMin = 4;
constexpr std::uint32_t kFsSpinMax = 64;
// The first part of a spin only pauses; the rest yields the processor between looks.
constexpr std::uint32_t kFsSpinPauseOnly = 8;

// Microseconds of a monotonic clock.
inline std::uint64_t fsSpinClock() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The spin length of one kind of wait, learnt from the waits before: twice the time the last
// answer took when that was short, half the last spin when the answer took too long for spinning
// to pay (a long request, or a busy machine). The answer's time is the signaller's stamp, not
// the waiter's own wake-up, which on an idle processor can take longer than the request itself.
// Any thread may use it.
class FsSpinBudget {
public:
    using Clock = std::uint64_t (*)();
    explicit FsSpinBudget(Clock clock = &fsSpinClock) : m_clock(clock) {}

    // Spins while 'pending()' holds, within the budget, then calls 'block()' (which returns once
    // the wait is over) if it still holds. 'answeredAt()' gives the clock's time of the last
    // answer.
    template <class Pending, class Block, class AnsweredAt>
    void wait(Pending pending, Block block, AnsweredAt answeredAt) {
        const std::uint32_t micros = m_micros.load(std::memory_order_relaxed);
        const std::uint64_t start = m_clock();
        std::uint64_t took = 0;
        for (;;) {
            if (!pending()) {
                took = m_clock() - start;
                break;
            }
            const std::uint64_t spun = m_clock() - start;
            if (spun >= micros) {
                block();
                const std::uint64_t at = answeredAt();
                took = at > start ? at - start : 0;
                break;
            }
            // Past the first microseconds, a thread woken onto this processor (often the one
            // that will answer) gets to run.
            if (spun < kFsSpinPauseOnly) {
                cpu::pause();
            } else {
                std::this_thread::yield();
            }
        }
        std::uint64_t next = took <= kFsSpinMax ? took * 2 : micros / 2;
        if (next < kFsSpinMin) next = kFsSpinMin;
        if (next > kFsSpinMax) next = kFsSpinMax;
        m_micros.store(static_cast<std::uint32_t>(next), std::memory_order_relaxed);
    }
    std::uint32_t micros() const { return m_micros.load(std::memory_order_relaxed); }

private:
    Clock m_clock;
    std::atomic<std::uint32_t> m_micros{kFsSpinMax};
};

}  // namespace mgfx
