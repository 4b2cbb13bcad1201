// The video player: creation and release, the state query and the playing controls.
#include "sound/movie/video_player.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gfx/device/graphics_device.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/win32.h"
#include "sound/mgfx/sound_device.h"
#include "sound/movie/video_streamset.h"
#include "sound/movie/vmr_allocator.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Passed with both allocations below, the player's and the allocator-presenter's.
constexpr S_ALLOCATION_INFO kPlayerAllocation{19, 0};

// The basic audio's volume for a level of 0..1, in hundredths of a decibel.
dshow::LONG volumeOf(float level) {
    // The negated test also catches NaN, so the logarithm never sees zero, a negative or an
    // unordered value. At 0.00001 the formula below reaches -10000, the lowest volume DirectShow
    // takes.
    if (!(level > 0.00001f)) return -10000;
    // Full level gives 0; 0.5 gives log10(0.5) * 2000 = -602.06, cut to -602.
    return static_cast<dshow::LONG>(std::log10(static_cast<double>(level)) * 2000.0);
}

}  // namespace

CDX9VideoPlayer* createVideoPlayer(CDX9GraphicsDevice* graphicsDevice, CSoundDevice* soundDevice,
                                   IMemoryAllocator* allocator) {
    CDX9System* system = getSystem();
    if (allocator == nullptr && system != nullptr) allocator = system->getAllocator();
    if (allocator == nullptr || allocator->getCapacity() == 0 || graphicsDevice == nullptr) {
        return nullptr;
    }
    void* playerMemory = allocator->allocate(sizeof(CDX9VideoPlayer), &kPlayerAllocation);
    if (playerMemory == nullptr) return nullptr;
    void* presenterMemory = allocator->allocate(sizeof(CDX9MGFXVMRAllocator), &kPlayerAllocation);
    // Without a system there is no section, so creation fails even when the caller passed an
    // allocator.
    CDX9CriticalSection* section = system != nullptr ? createCriticalSection(system) : nullptr;
    if (presenterMemory == nullptr || section == nullptr) {
        safeRelease(section);
        if (presenterMemory != nullptr) allocator->free(presenterMemory);
        allocator->free(playerMemory);
        return nullptr;
    }
    // Both memory blocks and the section exist by now, so from here on the destructor can undo
    // whatever was taken.
    auto* player = new (playerMemory) CDX9VideoPlayer();
    player->m_allocator = allocator;
    player->m_created = 1;
    player->m_presenter =
        new (presenterMemory) CDX9MGFXVMRAllocator(allocator, graphicsDevice, section);
    section->release();  // the allocator-presenter holds it
    player->m_soundDevice = soundDevice;
    if (soundDevice != nullptr) soundDevice->addRef();
    player->m_graphicsDevice = graphicsDevice;
    graphicsDevice->addRef();
    // The graph lives in the calling thread's COM apartment, entered here when not yet.
    player->m_comEntered =
        win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
    dshow::registerDShowClasses();
    // The player is not yet in the live list, so it is destroyed directly instead of through
    // onFinalRelease, which would unlink it. The destructor gives back the references and the COM
    // entry taken above.
    if (!player->buildGraph()) {
        player->~CDX9VideoPlayer();
        allocator->free(playerMemory);
        return nullptr;
    }
    player->link();
    player->addRef();
    return player;
}

// COM is left last because the graph and the presenter hold interfaces that must be released while
// the apartment still exists.
CDX9VideoPlayer::~CDX9VideoPlayer() {
    releaseGraph();
    releaseCom(m_presenter);
    safeRelease(m_streamSet);
    safeRelease(m_soundDevice);
    safeRelease(m_graphicsDevice);
    if (m_comEntered) win32::CoUninitialize();
}

void CDX9VideoPlayer::onFinalRelease() {
    // Unlinking comes first so that no walk of the live list meets a half-destroyed player. The
    // allocator is copied out because the member is gone once the destructor has run.
    unlink();
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX9VideoPlayer();
    allocator->free(this);
}

void CDX9VideoPlayer::releaseControls() {
    releaseCom(m_control);
    releaseCom(m_seeking);
    releaseCom(m_audio);
}

void CDX9VideoPlayer::releaseGraph() {
    releaseControls();
    releaseCom(m_graph);
    // The presenter lets go of the notify interface, which belongs to the mixing renderer, before
    // the player drops its own reference to that renderer.
    if (m_presenter != nullptr) m_presenter->AdviseNotify(nullptr);
    releaseCom(m_vmr);
}

bool CDX9VideoPlayer::queryState(std::int32_t* state) {
    if (state == nullptr) return false;
    // The control interface is held only from a successful open until the controls are released,
    // so its absence means no movie. States other than 0 therefore guarantee callers a non-null
    // m_control.
    if (m_control == nullptr) {
        *state = 0;
        return true;
    }
    dshow::OAFilterState graphState = dshow::State_Stopped;
    // A timeout of 0 keeps the query from blocking. During a transition the graph returns the
    // intermediate code with the state it is heading for, which is why the same three values map
    // to 5, 3 and 1 here and to 6, 4 and 2 below.
    const win32::HRESULT hr = m_control->GetState(0, &graphState);
    if (hr == dshow::VFW_S_STATE_INTERMEDIATE) {
        switch (graphState) {
            case dshow::State_Stopped:
                *state = 5;
                return true;
            case dshow::State_Paused:
                *state = 3;
                return true;
            case dshow::State_Running:
                *state = 1;
                return true;
            default:
                return false;
        }
    }
    if (hr != win32::S_OK) return false;
    switch (graphState) {
        case dshow::State_Stopped:
            *state = 6;
            return true;
        case dshow::State_Paused:
            *state = 4;
            return true;
        case dshow::State_Running: {
            // A graph still reports running after its stream has ended, so reaching the stop
            // position is what tells 6 from 2. Both values are in media time, the format playRange
            // leaves set.
            dshow::LONGLONG current = 0;
            if (m_seeking == nullptr || win32::FAILED(m_seeking->GetCurrentPosition(&current))) {
                return false;
            }
            *state = current == m_stopPosition ? 6 : 2;
            return true;
        }
        default:
            return false;
    }
}

bool CDX9VideoPlayer::playRange(std::int64_t start, std::int64_t end) {
    std::int32_t state = 0;
    if (!queryState(&state) || state != 6 || m_seeking == nullptr) return false;
    dshow::LONGLONG current = 0;
    dshow::LONGLONG stop = 0;
    // Where byte positions are refused, the sums are scaled by ten into 100 ns units: start
    // 2000000 with a base of 0 becomes 20000000, two seconds.
    if (win32::SUCCEEDED(m_seeking->SetTimeFormat(&dshow::TIME_FORMAT_BYTE))) {
        current = start + m_entryBase;
        stop = end + m_entryBase;
    } else {
        current = (start + m_entryBase) * 10;
        stop = (end + m_entryBase) * 10;
    }
    // Replaces the stop computed from -1 with the graph's own, read in the format in force, so
    // that SetPositions receives both values in one unit.
    if (end == -1 && win32::FAILED(m_seeking->GetStopPosition(&stop))) return false;
    if (win32::FAILED(m_seeking->SetPositions(&current, dshow::AM_SEEKING_AbsolutePositioning,
                                              &stop, dshow::AM_SEEKING_AbsolutePositioning))) {
        return false;
    }
    // Back to media time before reading the positions, since queryState and getStatus compare them
    // with 100 ns values.
    m_seeking->SetTimeFormat(&dshow::TIME_FORMAT_MEDIA_TIME);
    dshow::LONGLONG readCurrent = 0;
    dshow::LONGLONG readStop = 0;
    if (win32::FAILED(m_seeking->GetPositions(&readCurrent, &readStop))) return false;
    m_currentStart = readCurrent;
    m_stopPosition = readStop;
    return win32::SUCCEEDED(m_control->Run());
}

bool CDX9VideoPlayer::getStatus(SVideoPlayerStatus* status) {
    std::int32_t state = 0;
    if (!queryState(&state)) return false;
    if (status != nullptr) {
        status->state = state;
        // Frame times count from the start of the run, so the run's start is added. A frame at
        // 400000 in a run from 20000000 gives 20400000 / 10 = 2040000 microseconds.
        status->position = (m_frameStart + m_currentStart) / 10;
    }
    // Stop when the next frame would pass the end.
    if (state == 2 && 2 * m_frameEnd - m_frameStart + m_currentStart >= m_stopPosition) {
        m_control->StopWhenReady();
    }
    return true;
}

void CDX9VideoPlayer::pause() {
    std::int32_t state = 0;
    if (queryState(&state) && state == 2) m_control->Pause();
}

void CDX9VideoPlayer::resume() {
    std::int32_t state = 0;
    if (queryState(&state) && state == 4) m_control->Run();
}

void CDX9VideoPlayer::waitStable() {
    // A failed query also ends the wait, so returning does not prove that a stable state was
    // reached.
    std::int32_t state = 0;
    while (queryState(&state) && (state == 1 || state == 3 || state == 5)) win32::Sleep(0);
}

void CDX9VideoPlayer::stopAndSave() {
    std::int32_t state = 0;
    if (!queryState(&state) || (state != 2 && state != 4)) return;
    m_control->StopWhenReady();
    if (m_seeking != nullptr) {
        // The saved positions are in media time, like those playRange stores.
        m_seeking->SetTimeFormat(&dshow::TIME_FORMAT_MEDIA_TIME);
        m_seeking->GetPositions(&m_savedCurrent, &m_savedStop);
    }
}

void CDX9VideoPlayer::teardownIfStopped() {
    std::int32_t state = 0;
    if (!queryState(&state) || state != 6) return;
    // State 6 also covers a graph that ran to its end and is still running, hence the explicit
    // stop. Releasing the controls brings the state back to 0, which open requires; the graph and
    // the mixing renderer stay for the next movie.
    m_control->Stop();
    releaseControls();
    safeRelease(m_streamSet);
}

void CDX9VideoPlayer::setVolume(float level) {
    // NaN fails the comparison and becomes 0. The level is kept even with no audio interface, and
    // open applies it later when asked to.
    m_volume = level > 0.0f ? std::min(level, 1.0f) : 0.0f;
    applyVolume();
}

void CDX9VideoPlayer::applyVolume() {
    if (m_audio != nullptr) m_audio->put_Volume(volumeOf(m_volume));
}

float CDX9VideoPlayer::getVolume() const { return m_volume; }

bool CDX9VideoPlayer::getFrameTexture(SVideoFrame* frame) {
    if (frame == nullptr) return false;
    *frame = SVideoFrame{};
    std::int32_t state = 0;
    if (!queryState(&state) || state < 2 || state > 4) return false;
    // Taken so that the streaming thread cannot present between the reads, which would pair one
    // frame's texture with another's times.
    CScopedLock lock(m_presenter->getLock());
    const S_DX9_GD_TEXTURE* record = m_presenter->getCurrentRecord();
    // Stored for getStatus too, whose position and end test advance only as frames are fetched
    // here.
    m_frameStart = m_presenter->getLastPresentation().rtStart;
    m_frameEnd = m_presenter->getLastPresentation().rtEnd;
    if (record->texture == nullptr) return false;
    frame->texture = record;
    frame->start = m_frameStart;
    frame->end = m_frameEnd;
    return true;
}

}  // namespace mgfx
