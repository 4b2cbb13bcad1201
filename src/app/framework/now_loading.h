// The now-loading indicator: a drawable with its own thread that draws whole frames by itself
// whenever the game thread has not drawn for one second, and steps aside while it draws.
//
// The state bytes and the idle time change under the indicator's own spin lock; drawing and
// shown are read without it. The game thread pauses and resumes it around its own drawing; any
// thread may activate, show or kick it.
#pragma once

#include <atomic>
#include <cstdint>

#include "system/lock/spin_lock.h"

namespace mgfx {
class CDX9CriticalSection;
class CDX9GraphicsDevice;
class CDX9SimpleThread;
}  // namespace mgfx

namespace vantor {

class VNFramework;

class VNNowLoading {
public:
    VNNowLoading();
    virtual ~VNNowLoading();
    VNNowLoading(const VNNowLoading&) = delete;
    VNNowLoading& operator=(const VNNowLoading&) = delete;

    virtual void update(float frameTime) = 0;
    virtual void draw(mgfx::CDX9GraphicsDevice* device) = 0;
    virtual void onShown() {}
    virtual void onHidden() {}

    void setActive(bool active, bool restartTimer);
    void pause();
    void resume();
    void show();
    void kick();
    void stop();

    // The switch that makes the indicator draw without its full-screen background picture
    // (off at start).
    void setWithoutBackground(bool value) { m_withoutBackground.store(value); }
    bool isWithoutBackground() const { return m_withoutBackground.load(); }

    // The request flag: set by the field's map changes, cleared by the field's encounter.
    void setRequested(bool value) { m_requested.store(value); }
    bool isRequested() const { return m_requested.load(); }

    bool isActive() const { return m_active.load(); }
    bool isDrawing() const { return m_drawing.load(); }
    bool isPaused() const { return m_paused.load(); }
    bool isShown() const { return m_shown.load(); }
    float getIdleTime();

    // The thread body; started with the framework as argument.
    static std::uint32_t threadMain(mgfx::CDX9SimpleThread* thread, void* framework);

private:
    // Waits in 1 ms sleeps until the indicator is not drawing (gives up after 3000 sleeps
    // while the framework is exiting).
    void waitNotDrawing();

    SpinLock m_stateLock{-1, 0};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_quit{false};
    float m_idleTime = 0.0f;
    std::int64_t m_lastTick = 0;
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_withoutBackground{false};
    std::atomic<bool> m_requested{false};
    // Set while a thread that can draw (one with a device) runs: show waits for it only then.
    std::atomic<bool> m_drawer{false};
    mgfx::CDX9CriticalSection* m_drawLock = nullptr;
};

}  // namespace vantor
