// The list of live video players and the lost-device resolver that takes every player's graph
// down before a device reset and rebuilds it at the saved position afterwards.
#include "gfx/device/graphics_device.h"
#include "platform/dshow/dshow.h"
#include "sound/movie/video_player.h"
#include "sound/movie/video_streamset.h"
#include "sound/movie/vmr_allocator.h"

namespace mgfx {
namespace {

// Head of a singly linked list threaded through m_next, newest player first. It is null while no
// player is linked, which link and unlink use to decide when to install and remove the resolver.
CDX9VideoPlayer* g_players = nullptr;

}  // namespace

class CDX9VideoPlayer::CDX9VideoPlayerLostResolver final : public IDX9DeviceLostResolver {
public:
    static CDX9VideoPlayerLostResolver* instance() {
        static CDX9VideoPlayerLostResolver resolver;
        return &resolver;
    }

    void onLost(CDX9GraphicsDevice* /*device*/) override {
        for (CDX9VideoPlayer* p = g_players; p != nullptr; p = p->m_next) p->onLost();
    }
    void onReset(CDX9GraphicsDevice* /*device*/) override {
        for (CDX9VideoPlayer* p = g_players; p != nullptr; p = p->m_next) p->onReset();
    }
};

void CDX9VideoPlayer::link() {
    const bool first = g_players == nullptr;
    m_next = g_players;
    g_players = this;
    if (first) m_graphicsDevice->setSecondaryLostResolver(CDX9VideoPlayerLostResolver::instance());
}

void CDX9VideoPlayer::unlink() {
    // Walks the address of each link instead of the players, so removing the head needs no special
    // case.
    for (CDX9VideoPlayer** p = &g_players; *p != nullptr; p = &(*p)->m_next) {
        if (*p == this) {
            *p = m_next;
            m_next = nullptr;
            if (g_players == nullptr && m_graphicsDevice != nullptr) {
                m_graphicsDevice->setSecondaryLostResolver(nullptr);
            }
            return;
        }
    }
}

void CDX9VideoPlayer::onLost() {
    waitStable();
    std::int32_t state = 0;
    // A failed query is saved as 0, and onReset then reopens no movie.
    m_savedState = queryState(&state) ? state : 0;
    if (m_graph != nullptr) {
        // Playing (2) or paused (4) is stopped first; the wait after it lets that transition
        // finish before the control interface is released.
        if (m_savedState == 2 || m_savedState == 4) stopAndSave();
        waitStable();
        if (m_control != nullptr) {
            m_control->Release();
            m_control = nullptr;
        }
    }
    releaseGraph();
}

void CDX9VideoPlayer::onReset() {
    if (!buildGraph()) return;
    // open keeps the set with one reference in place of the one it held.
    if (m_savedState != 0 && m_streamSet != nullptr) open(m_streamSet, m_index, m_audioValue);
    waitStable();
    // State 6 was already stopped, so the reopened movie stays stopped and is not run.
    if (m_savedState == 6 || m_control == nullptr || m_seeking == nullptr) return;
    m_seeking->SetTimeFormat(&dshow::TIME_FORMAT_MEDIA_TIME);
    m_seeking->SetPositions(&m_savedCurrent, dshow::AM_SEEKING_AbsolutePositioning, &m_savedStop,
                            dshow::AM_SEEKING_AbsolutePositioning);
    m_seeking->GetPositions(&m_currentStart, &m_stopPosition);
    m_control->Run();
    waitStable();
    std::int32_t state = 0;
    // A paused movie is also run first and paused only once it really plays, so a saved 4 passes
    // through 2 and ends as 4 again.
    if (m_savedState != 2 && queryState(&state) && state == 2) {
        m_control->Pause();
        waitStable();
    }
}

}  // namespace mgfx
