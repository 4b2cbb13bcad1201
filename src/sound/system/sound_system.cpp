// The engine's sound system (provisional: slot 0's sound device and the system's state).
#include "sound/system/sound_system.h"

#include <mutex>

#include "platform/xaudio2/device_sink.h"
#include "platform/xaudio2/wav_sink.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/bgm/bgm_front.h"
#include "sound/mgfx/sound_device.h"
#include "sound/msnd/msnd_device_core.h"
#include "system/mgfx/allocator.h"

namespace vantor {
namespace {

mgfx::IMemoryAllocator* g_heap = nullptr;
bool g_running = false;
double g_time = 0.0;
mgfx::CSoundDevice* g_device = nullptr;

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
mgfx::CSoundDevice* createGameSoundDevice(mgfx::IMemoryAllocator* heap) {
    msnd::SDeviceCoreParams params{};
    params.flags =
        msnd::DEVICE_FLAG_LIMITER | msnd::DEVICE_FLAG_EQUALIZER | msnd::DEVICE_FLAG_METERS;
    params.deviceIndex = 0;
    params.speakerChannels = 8;
    params.sendCount = 0;
    mgfx::SSoundDeviceDesc desc;
    desc.params = &params;

    registerOutputSinks();
    const xaudio2::RenderMode previous = xaudio2::renderMode();
    xaudio2::setRenderMode(xaudio2::RenderMode::Clocked);
    mgfx::CSoundDevice* device = mgfx::createSoundDevice(0, &desc, heap);
    xaudio2::setRenderMode(previous);
    return device;
}

}  // namespace

bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap) {
    if (!soundHeap || g_running || mgfx::getSoundDevice(0) != nullptr) return false;
    mgfx::CSoundDevice* device = createGameSoundDevice(soundHeap);
    if (device == nullptr) return false;
    g_device = device;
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
    // The slot empties with the device's last release: no frame reaches the core after it.
    if (g_running) mgfx::safeRelease(g_device);
    g_device = nullptr;
    g_running = false;
    g_heap = nullptr;
}

bool isSoundSystemRunning() { return g_running; }
mgfx::IMemoryAllocator* getSoundSystemHeap() { return g_heap; }
double getSoundSystemTime() { return g_time; }

}  // namespace vantor
