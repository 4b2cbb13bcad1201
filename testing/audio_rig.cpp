// The audio test rig.
#include "testing/audio_rig.h"

#include <new>

namespace z64test {

msnd::SDeviceCoreParams AudioRig::gameParams() {
    msnd::SDeviceCoreParams params{};
    params.flags =
        msnd::DEVICE_FLAG_LIMITER | msnd::DEVICE_FLAG_EQUALIZER | msnd::DEVICE_FLAG_METERS;
    params.deviceIndex = 0;
    params.speakerChannels = 8;
    params.sendCount = 0;
    return params;
}

AudioRig::AudioRig(const msnd::SDeviceCoreParams& params,
                   const std::vector<xaudio2::hooks::Device>& devices) {
    xaudio2::hooks::reset();
    if (!devices.empty()) xaudio2::hooks::setDevices(devices);
    const std::size_t size = msnd::CMsndDeviceCore::getRequiredMemorySize(&params);
    m_block = new (std::align_val_t{16}) std::uint8_t[size];
    m_result = msnd::CMsndDeviceCore::create(&m_core, &params, m_block, size);
    if (m_core != nullptr) {
        m_engine = m_core->getEngine();
        // The core keeps its own reference for as long as it lives.
        if (m_engine != nullptr) m_engine->Release();
    }
}

AudioRig::~AudioRig() {
    msnd::CMsndDeviceCore::destroy(m_core);
    ::operator delete[](m_block, std::align_val_t{16});
    xaudio2::hooks::reset();
}

int AudioRig::render(int passes) {
    return m_engine != nullptr ? xaudio2::renderPasses(m_engine, passes) : 0;
}

std::vector<float> AudioRig::capture() const {
    return m_engine != nullptr ? xaudio2::hooks::capture(m_engine) : std::vector<float>{};
}

void AudioRig::clearCapture() {
    if (m_engine != nullptr) xaudio2::hooks::clearCapture(m_engine);
}

}  // namespace z64test
