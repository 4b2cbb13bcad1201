// Helpers shared by the audio stand-in's tests: wave formats and a created, initialised engine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"

namespace xaudio2_test {

// A plain format with block align and byte rate worked out from the others.
inline xaudio2::WAVEFORMATEX waveFormat(std::uint16_t tag, std::uint16_t channels,
                                        std::uint32_t rate, std::uint16_t bits) {
    xaudio2::WAVEFORMATEX format{};
    format.wFormatTag = tag;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

inline xaudio2::WAVEFORMATEX pcm16(std::uint16_t channels, std::uint32_t rate) {
    return waveFormat(xaudio2::WAVE_FORMAT_PCM, channels, rate, 16);
}

// A started mono 16-bit 48 kHz source playing `samples` (which the caller keeps alive), sending
// where asked; null when a call fails (nothing is left then).
inline xaudio2::IXAudio2SourceVoice* playMono16(
    xaudio2::IXAudio2* engine, const std::vector<std::int16_t>& samples,
    const xaudio2::XAUDIO2_VOICE_SENDS* sends = nullptr) {
    const xaudio2::WAVEFORMATEX format = pcm16(1, xaudio2::ENGINE_SAMPLE_RATE);
    xaudio2::IXAudio2SourceVoice* voice = nullptr;
    if (engine->CreateSourceVoice(&voice, &format, 0, xaudio2::XAUDIO2_DEFAULT_FREQ_RATIO, nullptr,
                                  sends) != win32::S_OK) {
        return nullptr;
    }
    xaudio2::XAUDIO2_BUFFER buffer{};
    buffer.AudioBytes = static_cast<std::uint32_t>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(samples.data());
    if (voice->SubmitSourceBuffer(&buffer) != win32::S_OK || voice->Start() != win32::S_OK) {
        voice->DestroyVoice();
        return nullptr;
    }
    return voice;
}

// An engine made through COM and initialised on the default processor, or null on failure.
inline xaudio2::IXAudio2* createEngine() {
    void* object = nullptr;
    if (win32::CoCreateInstance(xaudio2::CLSID_XAudio2, nullptr, win32::CLSCTX_INPROC_SERVER,
                                xaudio2::IID_IXAudio2, &object) != win32::S_OK) {
        return nullptr;
    }
    auto* engine = static_cast<xaudio2::IXAudio2*>(object);
    if (engine->Initialize(0, xaudio2::XAUDIO2_DEFAULT_PROCESSOR) != win32::S_OK) {
        engine->Release();
        return nullptr;
    }
    return engine;
}

}  // namespace xaudio2_test
