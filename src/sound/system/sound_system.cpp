// The engine's sound system (provisional: the device core, state and the sound device's entry).
#include "sound/system/sound_system.h"

#include <cstddef>
#include <mutex>

#include "platform/xaudio2/device_sink.h"
#include "platform/xaudio2/wav_sink.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/bgm/bgm_front.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/system/sound_device.h"
#include "system/mgfx/allocator.h"

namespace vantor {
namespace {

constexpr mgfx::S_ALLOCATION_INFO kDeviceCoreInfo{mgfx::ALLOC_TAG_OBJECT, 0};
constexpr std::size_t kDeviceCoreAlignment = 16;

mgfx::IMemoryAllocator* g_heap = nullptr;
bool g_running = false;
double g_time = 0.0;
void* g_coreBlock = nullptr;
msnd::CMsndDeviceCore* g_core = nullptr;

// The engine's outputs besides the capture; each answers null unless its variable asks for it.
void registerOutputSinks() {
    static std::once_flag once;
    std::call_once(once, [] {
        xaudio2::registerOutputSinkFactory(&xaudio2::createWavSinkFromEnvironment);
        xaudio2::registerOutputSinkFactory(&xaudio2::createDeviceSinkFromEnvironment);
    });
}

// The game's device: equaliser, limiter and meters, the default device, 8 speaker channels and
// no send submixes. The clocked form renders on the engine's own thread by the platform clock;
// the form is read when the engine is made, so the previous one is put back at once.
msnd::CMsndDeviceCore* createDeviceCore(mgfx::IMemoryAllocator* heap, void** block) {
    msnd::SDeviceCoreParams params{};
    params.flags =
        msnd::DEVICE_FLAG_LIMITER | msnd::DEVICE_FLAG_EQUALIZER | msnd::DEVICE_FLAG_METERS;
    params.deviceIndex = 0;
    params.speakerChannels = 8;
    params.sendCount = 0;
    const std::size_t size = msnd::CMsndDeviceCore::getRequiredMemorySize(&params);
    void* memory = heap->allocateAligned(size, kDeviceCoreAlignment, &kDeviceCoreInfo);
    if (memory == nullptr) return nullptr;

    registerOutputSinks();
    const xaudio2::RenderMode previous = xaudio2::renderMode();
    xaudio2::setRenderMode(xaudio2::RenderMode::Clocked);
    msnd::CMsndDeviceCore* core = nullptr;
    const std::int32_t result = msnd::CMsndDeviceCore::create(&core, &params, memory, size);
    xaudio2::setRenderMode(previous);
    if (result != 0 || core == nullptr) {
        heap->free(memory);
        return nullptr;
    }
    *block = memory;
    return core;
}

}  // namespace

bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap) {
    if (!soundHeap || g_running || msnd::soundDeviceEntry(0) != nullptr) return false;
    void* block = nullptr;
    msnd::CMsndDeviceCore* core = createDeviceCore(soundHeap, &block);
    if (core == nullptr) return false;
    if (!msnd::openSoundDeviceEntry(0, core)) {
        msnd::CMsndDeviceCore::destroy(core);
        soundHeap->free(block);
        return false;
    }
    g_core = core;
    g_coreBlock = block;
    g_heap = soundHeap;
    g_running = true;
    g_time = 0.0;
    return true;
}

void updateSoundSystem(float frameTime) {
    if (!g_running) return;
    g_time += frameTime;
    updateBgm(frameTime);
}

void stopSoundSystem() {
    if (g_running) {
        // No frame reaches the core once the entry is closed.
        msnd::closeSoundDeviceEntry(0);
        msnd::CMsndDeviceCore::destroy(g_core);
        g_heap->free(g_coreBlock);
    }
    g_core = nullptr;
    g_coreBlock = nullptr;
    g_running = false;
    g_heap = nullptr;
}

bool isSoundSystemRunning() { return g_running; }
mgfx::IMemoryAllocator* getSoundSystemHeap() { return g_heap; }
double getSoundSystemTime() { return g_time; }

}  // namespace vantor
