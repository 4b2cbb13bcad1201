// The frame watchdog: a thread that waits for the next beat with a limit.
#include "app/entry/frame_watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// m_thread is declared last in the class, so the mutex, the condition and the counters are ready
// before watch() starts on the new thread.
FrameWatchdog::FrameWatchdog(std::chrono::milliseconds limit, Expired onExpired)
    : m_limit(limit), m_onExpired(onExpired), m_thread([this] { watch(); }) {}

FrameWatchdog::~FrameWatchdog() { stop(); }

void FrameWatchdog::beat() {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        // m_frames still numbers the frame that is ending: the second beat measures frame 1, and
        // the first has nothing to measure.
        if (m_frames > 0) {
            const auto took =
                std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastBeat);
            if (took > m_longest) {
                m_longest = took;
                m_longestFrame = m_frames;
            }
        }
        m_lastBeat = now;
        ++m_frames;
    }
    m_wake.notify_one();
}

void FrameWatchdog::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // The join waits for a running handler, so the handler must not call stop(). A second call, as
    // from the destructor, finds nothing to join.
    if (m_thread.joinable()) m_thread.join();
}

std::uint64_t FrameWatchdog::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::chrono::microseconds FrameWatchdog::longestFrame() const {
    std::lock_guard lock(m_mutex);
    return m_longest;
}

std::uint64_t FrameWatchdog::longestFrameNumber() const {
    std::lock_guard lock(m_mutex);
    return m_longestFrame;
}

void FrameWatchdog::watch() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping) return;
        if (m_frames == 0) {
            m_wake.wait(lock);
            continue;
        }
        const std::uint64_t frame = m_frames;
        const auto deadline = m_lastBeat + m_limit;
        if (m_wake.wait_until(lock, deadline) != std::cv_status::timeout) continue;
        // A beat can take the mutex between the timeout and this thread's waking; if m_frames went
        // from 3 to 4, frame 3 ended and the wait restarts.
        if (m_stopping || m_frames != frame || std::chrono::steady_clock::now() < deadline)
            continue;
        // Unlocked so that the handler can call frames() without deadlock.
        lock.unlock();
        m_onExpired(frame, m_limit);
        return;
    }
}

int frameWatchdogSecondsFromEnvironment() {
    const char* text = std::getenv("Z64_FRAME_WATCHDOG");
    if (text == nullptr || *text == '\0') return 0;
    int value = 0;
    // Four characters keep value at 9999 or less, so it cannot overflow; "0060" gives 60, "90s"
    // fails at the s.
    bool valid = std::strlen(text) <= 4;
    for (const char* p = text; valid && *p != '\0'; ++p) {
        valid = *p >= '0' && *p <= '9';
        value = value * 10 + (*p - '0');
    }
    if (valid && value >= 1 && value <= 3600) return value;
    std::fprintf(stderr,
                 "z64: Z64_FRAME_WATCHDOG=%s is not a whole number of seconds from 1 to 3600; "
                 "no frame is watched\n",
                 text);
    return 0;
}

void endProgramOnFrameOverrun(std::uint64_t frame, std::chrono::milliseconds limit) {
    std::fprintf(stderr, "z64: frame %llu has run for more than %lld ms of wall time; ending\n",
                 static_cast<unsigned long long>(frame), static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    // _Exit runs no destructors or atexit handlers while the overrunning frame may still be using
    // their objects, hence the flushes above.
    std::_Exit(3);
}
