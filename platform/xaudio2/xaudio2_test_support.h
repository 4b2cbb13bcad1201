// Helpers shared by the audio stand-in's tests: wave formats and a created, initialised engine.
#pragma once

#include <cstdint>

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
