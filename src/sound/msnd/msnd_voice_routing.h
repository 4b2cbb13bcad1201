// What the two source-voice wrappers share: their send list, the filter effect kept in the
// wrapper's own storage, the mono pans and fixed-speaker routes, and the calls that put main-mix
// rows and effect-send gains on a voice. Private to the wrappers; used from one thread at a time.
#pragma once

#include <cstdint>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_fx_biquad.h"

namespace msnd {

class CMsndDeviceCore;

// The engine's voice flag that asks for a filter on the voice; the wrappers use their own
// filter effect instead and never hand this flag to the engine.
constexpr std::uint32_t XAUDIO2_VOICE_USEFILTER = 0x8;

namespace voice_routing {

constexpr float kFold = 0.7071f;
constexpr std::uint32_t kMainRows = 8;
constexpr std::uint32_t kEffectSendChannels = 2;
constexpr std::uint32_t kMaxSends = 3;

// The sends of a voice in the engine's order: main mix, effect send, the one-channel send.
struct SSendList {
    xaudio2::XAUDIO2_SEND_DESCRIPTOR send[kMaxSends] = {};
    std::uint32_t count = 0;

    xaudio2::XAUDIO2_VOICE_SENDS list() { return {count, send}; }
    // Fills the list from the device's routing of the output selector (flags 0).
    void route(CMsndDeviceCore& device, std::uint8_t selector);
};

// A filter effect placed in storage its wrapper owns. The engine holds the effect while a voice
// uses it; the storage is taken again only once the previous effect's last reference is gone.
class CFilterSlot {
public:
    CFilterSlot() = default;
    CFilterSlot(const CFilterSlot&) = delete;
    CFilterSlot& operator=(const CFilterSlot&) = delete;

    // A new effect holding one reference, or null while the previous one still lives.
    CMsndFXBiquadFilter* construct(std::uint32_t processorFeatures);
    bool alive() const { return m_alive; }

private:
    class CTracked final : public CMsndFXBiquadFilter {
    public:
        CTracked(std::uint32_t processorFeatures, bool* alive)
            : CMsndFXBiquadFilter(processorFeatures), m_aliveFlag(alive) {
            *m_aliveFlag = true;
        }

    protected:
        ~CTracked() override { *m_aliveFlag = false; }

    private:
        bool* m_aliveFlag;
    };

    alignas(CTracked) unsigned char m_storage[sizeof(CTracked)] = {};
    bool m_alive = false;
};

// Main-mix rows of a mono source and its effect-send gains (left, right).
struct SMonoRoute {
    float rows[kMainRows] = {};
    float gains[2] = {};
};

// Constant-power pan onto the front pair.
SMonoRoute panRoute(float x);
// Two-axis pan; with the centre mode the front pair pans across three speakers.
SMonoRoute pan3DRoute(float x, float y, bool centreMode, float lowFrequencyLevel);
// The fixed route of one speaker flag; false for a flag outside the table.
bool speakerRoute(std::uint32_t flag, float lowFrequencyLevel, SMonoRoute& route);

// levels[row * channels + channel] onto send 0 (eight rows).
win32::HRESULT applyMainMix(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                            std::uint32_t channels, const float* levels,
                            std::uint32_t operationSet);
// Per-channel (left, right) gains times the level onto send 1; nothing without that send.
win32::HRESULT applyEffectSend(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                               std::uint32_t channels, const float (*gains)[2], float level,
                               std::uint32_t operationSet);
// Send 2 when present: `level` for a mono source, else per channel 0.7071 x (left + right).
win32::HRESULT applyThirdSend(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                              std::uint32_t channels, const float (*gains)[2], float monoLevel,
                              std::uint32_t operationSet);

}  // namespace voice_routing
}  // namespace msnd
