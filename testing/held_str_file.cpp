// The held stream file of the tests.
#include "testing/held_str_file.h"

#include <chrono>

namespace z64test {
namespace {
// Holds each read at a gate in read() until the test opens it, with one mutex guarding the flag,
// permits and counters, and one condition variable announcing their changes. Both the gate and the
// test's own waits give up after this bound. The real read runs outside the lock, so the test can
// still query and release meanwhile.
constexpr auto kHeldReadBound = std::chrono::seconds(5);
}

void HeldStrFile::hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void HeldStrFile::releaseAll() {
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    m_changed.notify_all();
}

void HeldStrFile::allowReads(int count) {
    {
        std::lock_guard lock(m_mutex);
        // Permits add up and outlast their call, so they may be given before the reads arrive.
        m_allowed += count;
    }
    m_changed.notify_all();
}

bool HeldStrFile::waitUntilWaiting(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kHeldReadBound, [&] { return m_waiting >= count; });
}

bool HeldStrFile::waitUntilFinished(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kHeldReadBound, [&] { return m_finished >= count; });
}

int HeldStrFile::waitingReads() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

int HeldStrFile::finishedReads() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

std::int32_t HeldStrFile::read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                               std::uint32_t* lastError) {
    bool passed;
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        // Wakes waitUntilWaiting, which shares this condition variable with the gate.
        m_changed.notify_all();
        passed = m_changed.wait_for(lock, kHeldReadBound,
                                    [this] { return !m_holding || m_allowed > 0; });
        // Only a held read spends a permit; reads passing an open gate leave the count alone.
        if (passed && m_holding) --m_allowed;
        --m_waiting;
    }
    const std::int32_t result = passed ? CMsndStrFile::read(buffer, byteCount, offset, lastError)
                                       : msnd::MSND_STRFILE_E_READ_FAILED;
    {
        std::lock_guard lock(m_mutex);
        ++m_finished;
    }
    m_changed.notify_all();
    return result;
}

}  // namespace z64test
