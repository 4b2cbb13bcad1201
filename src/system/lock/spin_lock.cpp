// The spin lock of the UI layer and the frame.
#include "system/lock/spin_lock.h"

#include "platform/win32/win32.h"

namespace vantor {

bool SpinLock::tryAcquire() {
    std::int32_t expected = 0;
    return m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void SpinLock::acquire() {
    for (;;) {
        if (m_spinCount < 0) {
            while (!tryAcquire()) {
            }
            return;
        }
        // A spin count of 0 still makes one try per round.
        for (std::int32_t i = 0; i <= m_spinCount; ++i) {
            if (tryAcquire()) return;
        }
        win32::Sleep(m_sleep);
    }
}

}  // namespace vantor
