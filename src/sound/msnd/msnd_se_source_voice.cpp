// The sound-effect voices' source-voice wrapper: creation, fixed-speaker routing, pans, the
// effect send and the low-pass filter.
#include "sound/msnd/msnd_se_source_voice.h"

#include <cmath>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"

namespace msnd {

namespace se_source_voice {
// Builds the voice in create, with the wrapper's own filter as its only effect and a copy of the
// send list; prepare then resets the levels and pushes the route, the third send and the filter to
// it, dropping the voice if a step fails. The setters act on that voice later and answer S_FALSE
// without one. Each mono route leaves its effect gains in m_sendGains, so setSendLevel can apply a
// new level without working out the route again.
constexpr float kLowPassQ = 0.7071f;
// Sent for 0 Hz: the filter stays in the effect chain, and switching it off means handing it this
// block.
constexpr SBiquadParams kPassThrough{0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace se_source_voice

CMsndSeSourceVoice::~CMsndSeSourceVoice() { destroy(); }

win32::HRESULT CMsndSeSourceVoice::create(CMsndDeviceCore* device,
                                          const xaudio2::WAVEFORMATEX* format,
                                          std::uint32_t voiceFlags, float maxFrequencyRatio,
                                          xaudio2::IXAudio2VoiceCallback* callback,
                                          const xaudio2::XAUDIO2_VOICE_SENDS* sends) {
    using namespace xaudio2;
    if (device == nullptr || format == nullptr || sends == nullptr ||
        sends->SendCount > voice_routing::kMaxSends ||
        (sends->SendCount > 0 && sends->pSends == nullptr)) {
        return win32::E_INVALIDARG;
    }
    // Comes after the argument checks, so a call refused above leaves the current voice alone,
    // while a format that is not mono is refused below with the old voice already gone. The old
    // voice also holds the effect in the filter slot, which construct needs free.
    destroy();
    if (format->nChannels != 1) return win32::E_FAIL;

    // Copied first: the list given may be our own.
    voice_routing::SSendList list;
    list.count = sends->SendCount;
    for (std::uint32_t i = 0; i < list.count; ++i) list.send[i] = sends->pSends[i];
    m_sends = list;

    CMsndFXBiquadFilter* filter = m_filter.construct(device->processorFeatures());
    if (filter == nullptr) return win32::E_FAIL;  // the previous voice's effect is still held
    XAUDIO2_EFFECT_DESCRIPTOR descriptor{static_cast<IXAPO*>(filter), win32::TRUE, 1};
    const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
    voiceFlags &= ~XAUDIO2_VOICE_USEFILTER;

    win32::HRESULT hr = win32::E_FAIL;
    IXAudio2SourceVoice* voice = nullptr;
    if (IXAudio2* engine = device->getEngine(); engine != nullptr) {
        const XAUDIO2_VOICE_SENDS sendList = m_sends.list();
        hr = engine->CreateSourceVoice(&voice, format, voiceFlags, maxFrequencyRatio, callback,
                                       &sendList, &chain);
        engine->Release();
    }
    // The new voice holds its own reference through the chain, so this one can go. If creation
    // failed, nothing else keeps the effect.
    filter->Release();
    if (win32::FAILED(hr) || voice == nullptr) return win32::FAILED(hr) ? hr : win32::E_FAIL;

    m_voice = voice;
    m_filterParams = SBiquadParams{};
    // A ratio cap below 1 becomes a negative offset in octaves: 0.5 gives -1, 0.25 gives -2. A cap
    // of 1 or more gives 0.
    m_pitchBase = maxFrequencyRatio < 1.0f ? std::log2(maxFrequencyRatio) : 0.0f;
    m_speakerFlag = 0;
    // WAVEFORMATEXTENSIBLE adds 22 bytes to WAVEFORMATEX, so the mask is read only when the format
    // says it carries them. prepare replaces the result with its own flag.
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22)
        m_speakerFlag = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->dwChannelMask;
    return win32::S_OK;
}

win32::HRESULT CMsndSeSourceVoice::prepare(
    CMsndDeviceCore* device, const xaudio2::WAVEFORMATEX* format, std::uint32_t speakerFlag,
    float lowFrequencyLevel, std::uint8_t outputSelector, xaudio2::IXAudio2VoiceCallback* callback,
    std::uint32_t voiceFlags, float maxFrequencyRatio, std::uint32_t operationSet) {
    if (device == nullptr || format == nullptr) return win32::E_INVALIDARG;
    voice_routing::SSendList sends;
    sends.route(*device, outputSelector);
    const xaudio2::XAUDIO2_VOICE_SENDS list = sends.list();
    win32::HRESULT hr = create(device, format, voiceFlags, maxFrequencyRatio, callback, &list);
    if (win32::FAILED(hr)) return hr;

    m_samplesPlayedBase = 0;
    m_speakerFlag = speakerFlag;
    m_lowFrequencyLevel = lowFrequencyLevel;
    m_pan = 0.0f;
    m_sendLevel = 0.0f;
    // Unit gains serve when there is no second send; otherwise the voice's current levels to it
    // are read. They last only when the speaker flag yields no route, as applyMonoRoute overwrites
    // them.
    float gains[voice_routing::kEffectSendChannels] = {1.0f, 1.0f};
    if (m_sends.count >= 2) {
        m_voice->GetOutputMatrix(m_sends.send[1].pOutputVoice, 1,
                                 voice_routing::kEffectSendChannels, gains);
    }
    m_sendGains[0][0] = gains[0];
    m_sendGains[0][1] = gains[1];

    hr = applyRoute(operationSet);
    if (win32::SUCCEEDED(hr)) {
        hr = voice_routing::applyThirdSend(m_voice, m_sends, 1, m_sendGains, 1.0f, operationSet);
    }
    if (win32::SUCCEEDED(hr)) hr = setLowPass(0.0f, operationSet);
    if (win32::FAILED(hr)) {
        destroy();
        return hr;
    }
    return win32::S_OK;
}

void CMsndSeSourceVoice::destroy() {
    if (m_voice != nullptr) m_voice->DestroyVoice();
    // Makes a second call, such as the destructor's, do nothing and turns the setters into
    // S_FALSE.
    m_voice = nullptr;
}

win32::HRESULT CMsndSeSourceVoice::applyRoute(std::uint32_t operationSet) {
    voice_routing::SMonoRoute route;
    if (m_speakerFlag == 0) return applyMonoRoute(voice_routing::panRoute(m_pan), operationSet);
    if (voice_routing::speakerRoute(m_speakerFlag, m_lowFrequencyLevel, route))
        return applyMonoRoute(route, operationSet);
    // speakerRoute gave no route for this flag: the main mix is left as it is and just the effect
    // send is set, with the gains prepare read.
    const win32::HRESULT hr =
        voice_routing::applyEffectSend(m_voice, m_sends, 1, m_sendGains, m_sendLevel, operationSet);
    return win32::FAILED(hr) ? hr : win32::S_OK;
}

win32::HRESULT CMsndSeSourceVoice::applyMonoRoute(const voice_routing::SMonoRoute& route,
                                                  std::uint32_t operationSet) {
    m_sendGains[0][0] = route.gains[0];
    m_sendGains[0][1] = route.gains[1];
    win32::HRESULT hr = voice_routing::applyMainMix(m_voice, m_sends, 1, route.rows, operationSet);
    if (win32::FAILED(hr)) return hr;
    hr =
        voice_routing::applyEffectSend(m_voice, m_sends, 1, m_sendGains, m_sendLevel, operationSet);
    return win32::FAILED(hr) ? hr : win32::S_OK;
}

win32::HRESULT CMsndSeSourceVoice::setPan(float x, std::uint32_t operationSet) {
    if (m_voice == nullptr || m_speakerFlag != 0) return win32::S_FALSE;
    m_pan = x;
    return applyMonoRoute(voice_routing::panRoute(x), operationSet);
}

win32::HRESULT CMsndSeSourceVoice::setPan3D(float x, float y, float centreMode,
                                            std::uint32_t operationSet) {
    if (m_voice == nullptr || m_speakerFlag != 0) return win32::S_FALSE;
    m_pan = x;
    return applyMonoRoute(voice_routing::pan3DRoute(x, y, centreMode != 0.0f, m_lowFrequencyLevel),
                          operationSet);
}

win32::HRESULT CMsndSeSourceVoice::setSendLevel(float level, std::uint32_t operationSet) {
    if (m_voice == nullptr) return win32::S_FALSE;
    m_sendLevel = level;
    return voice_routing::applyEffectSend(m_voice, m_sends, 1, m_sendGains, level, operationSet);
}

win32::HRESULT CMsndSeSourceVoice::setLowPass(float hertz, std::uint32_t operationSet) {
    if (m_voice == nullptr) return win32::S_FALSE;
    SBiquadParams block = se_source_voice::kPassThrough;
    // The cutoff goes in as a fraction of the engine's sample rate. 0 skips the design and keeps
    // the pass-through block; a refused design returns before the voice or m_filterParams is
    // touched.
    if (hertz != 0.0f && !designLowPass(block, hertz / static_cast<float>(kEngineSampleRate),
                                        se_source_voice::kLowPassQ)) {
        return win32::S_FALSE;
    }
    const win32::HRESULT hr = m_voice->SetEffectParameters(0, &block, sizeof(block), operationSet);
    // Records just what the voice accepted, so a failed call leaves filterParams at the earlier
    // block.
    if (win32::SUCCEEDED(hr)) m_filterParams = block;
    return hr;
}

}  // namespace msnd
