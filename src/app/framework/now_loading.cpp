// The now-loading indicator: its state changes, its drawing thread and its installation.
#include "app/framework/now_loading.h"

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/screen_overlay_list.h"
#include "gfx/device/graphics_device.h"
#include "platform/win32/win32.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// A background thread adds up the time since the last pause and, once that reaches a second, draws
// whole frames itself. Callers steer it through flags and the idle time, and learn of a frame in
// progress by polling m_drawing. The thread checks the flags again under the state lock before it
// raises m_drawing, so a pause or deactivation either prevents the frame or sees it and waits.
// Installing a drawer on the framework starts the thread; replacing it joins the thread before the
// old object is deleted.
constexpr float kShowAfterSeconds = 1.0f;
constexpr float kShowNowIdle = 2.0f;
constexpr unsigned kExitingSleepLimit = 3000;
// Colour (every target bit), depth and stencil in the device's clear mask.
constexpr std::uint32_t kClearAll = 0x3F;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr unsigned kThreadStack = 0x10000;
constexpr int kThreadPriority = 4;

bool exiting() {
    const VNFramework* framework = getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

double counterFrequency() {
    if (const mgfx::CDX9System* system = mgfx::getSystem()) {
        if (system->getCounterFrequency() > 0)
            return static_cast<double>(system->getCounterFrequency());
    }
    // The fallback keeps the divisor above zero when there is no system or it reports no
    // frequency.
    return 1000.0;
}

// Holds the indicator's state lock for a scope.
class StateHold {
public:
    explicit StateHold(SpinLock& lock) : m_lock(lock) { m_lock.acquire(); }
    ~StateHold() { m_lock.release(); }
    StateHold(const StateHold&) = delete;
    StateHold& operator=(const StateHold&) = delete;

private:
    SpinLock& m_lock;
};

}  // namespace

VNNowLoading::VNNowLoading() {
    if (mgfx::CDX9System* system = mgfx::getSystem())
        m_drawLock = mgfx::createCriticalSection(system);
}

VNNowLoading::~VNNowLoading() { mgfx::safeRelease(m_drawLock); }

void VNNowLoading::waitNotDrawing() {
    unsigned slept = 0;
    while (m_drawing.load()) {
        // The limit counts only together with an exit: if the exit is requested after 5000 sleeps,
        // the next check returns, but without one the wait lasts as long as the frame does.
        if (slept > kExitingSleepLimit && exiting()) return;
        win32::Sleep(1);
        ++slept;
    }
}

void VNNowLoading::setActive(bool active, bool restartTimer) {
    if (active) {
        StateHold hold(m_stateLock);
        if (m_active.load()) return;
        if (restartTimer) {
            m_idleTime = 0.0f;
            // Passes measure from m_lastTick, which stands still while inactive. Without a fresh
            // tick, five inactive seconds would be added to the idle time in the first active
            // pass.
            m_lastTick = mgfx::getTimerTicks();
        }
        m_active.store(true);
        return;
    }
    for (;;) {
        if (!m_active.load()) return;
        // Waiting happens outside the state lock, so getIdleTime and the other callers do not spin
        // for the length of a frame.
        waitNotDrawing();
        StateHold hold(m_stateLock);
        // The thread may have begun another frame since the wait; only an exiting framework
        // gives up on it.
        if (m_drawing.load() && !exiting()) continue;
        if (restartTimer) m_idleTime = 0.0f;
        m_active.store(false);
        return;
    }
}

void VNNowLoading::pause() {
    {
        // Raising the flag first keeps a new frame from starting once the current one ends. The
        // idle time is cleared only after the wait, so counting starts from zero when the pause
        // takes hold.
        StateHold hold(m_stateLock);
        m_paused.store(true);
    }
    while (m_drawing.load()) win32::Sleep(0);
    StateHold hold(m_stateLock);
    m_idleTime = 0.0f;
}

void VNNowLoading::resume() {
    StateHold hold(m_stateLock);
    m_paused.store(false);
}

void VNNowLoading::show() {
    {
        StateHold hold(m_stateLock);
        // For an active indicator 2.0 is already past the 1.0 threshold, so the next unpaused pass
        // draws. An inactive one is activated with its timer at zero and first counts a full
        // second.
        m_idleTime = kShowNowIdle;
        if (!m_active.load()) {
            m_idleTime = 0.0f;
            m_lastTick = mgfx::getTimerTicks();
            m_active.store(true);
        }
    }
    // A stopped thread never draws again, and without a thread that can draw nothing ever
    // does: waiting for either would never end.
    unsigned slept = 0;
    while (m_drawer.load() && !m_drawing.load() && !m_quit.load()) {
        if (slept > kExitingSleepLimit && exiting()) return;
        win32::Sleep(1);
        ++slept;
    }
}

void VNNowLoading::kick() {
    // Activating an active indicator returns early and leaves its timer alone, so the restart has
    // to go through a deactivation, which also waits for a frame in progress. An inactive
    // indicator stays inactive.
    const bool wasActive = m_active.load();
    if (wasActive) setActive(false, true);
    setActive(wasActive, true);
}

// Only raises the flag; the thread finishes the pass it is in before it sees it. Whoever deletes
// the indicator must still join the thread.
void VNNowLoading::stop() { m_quit.store(true); }

float VNNowLoading::getIdleTime() {
    StateHold hold(m_stateLock);
    return m_idleTime;
}

std::uint32_t VNNowLoading::threadMain(mgfx::CDX9SimpleThread*, void* argument) {
    auto* framework = static_cast<VNFramework*>(argument);
    if (framework == nullptr) return 0;
    VNNowLoading* self = framework->getNowLoading();
    if (self == nullptr) return 0;
    mgfx::CDX9GraphicsDevice* device =
        framework->getDevice() != nullptr ? framework->getDevice() : getGraphicsDevice();
    {
        StateHold hold(self->m_stateLock);
        self->m_lastTick = mgfx::getTimerTicks();
    }
    // The device is looked up once, so a thread that starts without one never draws, and show must
    // not wait for it.
    self->m_drawer.store(device != nullptr);

    while (!self->m_quit.load() && framework->exitRequested.load() == 0) {
        if (self->m_active.load()) {
            float frameTime;
            bool due;
            {
                StateHold hold(self->m_stateLock);
                const std::int64_t now = mgfx::getTimerTicks();
                frameTime = static_cast<float>(static_cast<double>(now - self->m_lastTick) /
                                               counterFrequency());
                self->m_lastTick = now;
                // Judged on the idle time before this pass is added: at 0.9 with a pass of 0.2
                // nothing is drawn, the time becomes 1.1, and the next pass is due.
                due = self->m_idleTime >= kShowAfterSeconds && !self->m_paused.load();
            }
            if (due) {
                // Taken before the draw, render and device locks and held until after the present.
                // Code that needs several of these must keep this order, or the two threads can
                // deadlock.
                framework->frameLock.acquire();
                if (!self->m_shown.load()) {
                    // The icon's layout is the game thread's between frames: the render lock.
                    lockRender();
                    self->onShown();
                    unlockRender();
                    self->m_shown.store(true);
                }
                bool draw;
                {
                    // Decided again under the state lock: a pause or a deactivation that came
                    // in meanwhile wins, and their waits then see drawing clear.
                    StateHold hold(self->m_stateLock);
                    draw = self->m_active.load() && !self->m_paused.load() && device != nullptr;
                    if (draw) self->m_drawing.store(true);
                }
                if (draw) {
                    mgfx::CScopedLock drawHold(self->m_drawLock);
                    lockRender();
                    lockDevice();
                    self->update(frameTime);
                    if (device->beginScene(0, 0, 1.0f, 0)) {
                        device->applyRenderTargets();
                        device->flushPrimitives();
                        device->clear(kClearAll, kOpaqueBlack, 1.0f, 0);
                        ScreenOverlayList::draw(device);
                        self->draw(device);
                        device->endScene();
                    }
                    device->presentWithSound(nullptr, 0);
                    unlockDevice();
                    unlockRender();
                }
                framework->frameLock.release();
                // Cleared after the locks are released, so a caller that sees it clear knows the
                // thread holds none of them for that frame.
                self->m_drawing.store(false);
            } else {
                // Reached when an active pass is not due, for instance after a pause has reset the
                // idle time; onHidden then runs once for the earlier onShown.
                if (self->m_shown.load()) {
                    framework->frameLock.acquire();
                    lockRender();
                    self->onHidden();
                    unlockRender();
                    framework->frameLock.release();
                    self->m_shown.store(false);
                }
                StateHold hold(self->m_stateLock);
                // Time is added only in passes that do not draw. It also grows during a pause, so
                // after a pause of over a second the indicator can draw right after resume.
                self->m_idleTime += frameTime;
            }
        }
        win32::Sleep(1);
    }
    self->m_drawer.store(false);
    return 0;
}

void VNFramework::setNowLoadingDrawer(VNNowLoading* indicator) {
    if (VNNowLoading* old = m_nowLoading.load(); old != nullptr) {
        old->setActive(false, true);
        old->stop();
        if (m_nowLoadingThread != nullptr) {
            // The thread calls the indicator's virtual methods until it ends, so the join has to
            // come before the delete.
            m_nowLoadingThread->join();
            mgfx::safeRelease(m_nowLoadingThread);
        }
        m_nowLoading.store(nullptr);
        delete old;
    }
    // The entry thread reads the pointer while it pumps its queue.
    m_nowLoading.store(indicator);
    if (indicator == nullptr) return;

    mgfx::CDX9System* system = m_system != nullptr ? m_system : mgfx::getSystem();
    if (system == nullptr) return;
    mgfx::CScopedLock hold(m_section);
    // The thread body finds the indicator through the framework and ends at once if there is none,
    // which is why the pointer is stored before the thread is created.
    m_nowLoadingThread = system->createThread(&VNNowLoading::threadMain, this, kThreadStack,
                                              kThreadPriority, "m_pNowLoadingThread");
    if (m_nowLoadingThread != nullptr) m_nowLoadingThread->start();
    indicator->setActive(true, true);
}

VNNowLoading* getNowLoading() {
    const VNFramework* framework = getFramework();
    return framework != nullptr ? framework->getNowLoading() : nullptr;
}

void requestExit() {
    VNFramework* framework = getFramework();
    if (framework == nullptr) return;
    // Either the stop flag or the exit flag ends the thread's loop; the exit flag also lets the
    // waits in setActive and show give up.
    if (VNNowLoading* indicator = framework->getNowLoading()) indicator->stop();
    framework->exitRequested.store(1);
}

}  // namespace vantor
