// A watch over the game thread's frames in wall time, for headless runs (Z64_FRAME_WATCHDOG):
// a frame that runs longer than the limit is a frame that may never end.
//
// beat() marks the start of each frame; the first beat arms the watch. When no beat comes within
// the limit, the watch's thread calls the expiry handler once with the number of the frame that
// ran over (counted from 1) and stops watching. stop() ends the watch and joins its thread; so
// does the destructor. beat and stop come from one thread (the game thread); the handler runs
// on the watch's own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class FrameWatchdog {
public:
    using Expired = void (*)(std::uint64_t frame, std::chrono::milliseconds limit);

    FrameWatchdog(std::chrono::milliseconds limit, Expired onExpired);
    ~FrameWatchdog();
    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    void beat();
    void stop();

    // Frames begun, and the longest time between two beats with the frame that took it (0
    // before the second beat).
    std::uint64_t frames() const;
    std::chrono::microseconds longestFrame() const;
    std::uint64_t longestFrameNumber() const;

private:
    void watch();

    const std::chrono::milliseconds m_limit;
    const Expired m_onExpired;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_lastBeat{};
    std::uint64_t m_frames = 0;
    std::chrono::microseconds m_longest{0};
    std::uint64_t m_longestFrame = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// Z64_FRAME_WATCHDOG=<seconds>: a whole number from 1 to 3600; 0 when unset or anything else
// (then said on standard error once when set).
int frameWatchdogSecondsFromEnvironment();

// The program's expiry: says which frame ran over on standard error and ends the process at
// once with exit code 3.
void endProgramOnFrameOverrun(std::uint64_t frame, std::chrono::milliseconds limit);
