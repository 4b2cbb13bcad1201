// Send lists, filter storage, mono routes and matrix calls shared by the source-voice wrappers.
#include "sound/msnd/msnd_voice_routing.h"

#include <cmath>
#include <new>

#include "sound/msnd/msnd_device_core.h"

namespace msnd::voice_routing {

constexpr float kQuarterPi = 0.785398163f;
constexpr float kHalfPi = 1.57079633f;

void SSendList::route(CMsndDeviceCore& device, std::uint8_t selector) {
    // Cleared first, so entries the device does not fill stay empty.
    for (auto& s : send) s = {};
    count = device.getOutputRouting(send, selector);
    // Keeps count usable as a bound for the send array.
    if (count > kMaxSends) count = kMaxSends;
}

CMsndFXBiquadFilter* CFilterSlot::construct(std::uint32_t processorFeatures) {
    // Building over a live object would overwrite it, so a second call gives null.
    if (m_alive) return nullptr;
    // Placed in the slot's own storage, so the object must not be freed with delete. CTracked
    // receives the address of m_alive; the flag is not set here.
    return new (m_storage) CTracked(processorFeatures, &m_alive);
}

SMonoRoute panRoute(float x) {
    SMonoRoute route;
    // Maps x from -1..1 to 0..pi/2, so the squared gains sum to 1: x = 0 gives about 0.707 on both
    // sides. x is not clamped; beyond 1 the cosine turns negative.
    const float angle = (x + 1.0f) * kQuarterPi;
    route.gains[0] = route.rows[0] = std::cos(angle);
    route.gains[1] = route.rows[1] = std::sin(angle);
    return route;
}

SMonoRoute pan3DRoute(float x, float y, bool centreMode, float lowFrequencyLevel) {
    SMonoRoute route;
    const float angle = (x + 1.0f) * kQuarterPi;
    const float left = std::cos(angle);
    const float right = std::sin(angle);
    // y = -1 is fully front, y = 1 fully back.
    const float depth = (y + 1.0f) * kQuarterPi;
    const float front = std::cos(depth);
    const float back = std::sin(depth);
    if (!centreMode) {
        route.rows[0] = front * left;
        route.rows[1] = front * right;
    } else if (x <= 0.0f) {
        // Left fades into centre over half the range: x = -0.5 gives each 0.707 of front. At x = 0
        // centre holds all of it, which matches the other branch as x nears 0.
        const float t = (x + 1.0f) * kHalfPi;
        route.rows[0] = front * std::cos(t);
        route.rows[2] = front * std::sin(t);
    } else {
        const float t = x * kHalfPi;
        route.rows[1] = front * std::sin(t);
        route.rows[2] = front * std::cos(t);
    }
    // The low-frequency row takes its level directly, whatever x and y are.
    route.rows[3] = lowFrequencyLevel;
    route.rows[4] = back * left;
    route.rows[5] = back * right;
    // The stereo gains follow x alone, ignoring depth and centre mode.
    route.gains[0] = left;
    route.gains[1] = right;
    return route;
}

bool speakerRoute(std::uint32_t flag, float lowFrequencyLevel, SMonoRoute& route) {
    struct Entry {
        std::uint32_t flag;
        std::uint32_t row;
        float left;
        float right;
    };
    // Rows do not follow flag order: 0x200 and 0x400 use rows 4 and 5, while 0x10 and 0x20 use 6
    // and 7.
    static constexpr Entry kTable[] = {
        {0x1, 0, 1.0f, 0.0f},   {0x2, 1, 0.0f, 1.0f},   {0x4, 2, kFold, kFold},
        {0x8, 3, 0.0f, 0.0f},   {0x10, 6, 1.0f, 0.0f},  {0x20, 7, 0.0f, 1.0f},
        {0x200, 4, 1.0f, 0.0f}, {0x400, 5, 0.0f, 1.0f},
    };
    for (const Entry& e : kTable) {
        // Needs exactly one speaker bit; a combination such as 0x3 matches nothing, returns false
        // and leaves route untouched.
        if (e.flag != flag) continue;
        route = SMonoRoute{};
        route.rows[e.row] = e.flag == 0x8 ? lowFrequencyLevel : 1.0f;
        route.gains[0] = e.left;
        route.gains[1] = e.right;
        return true;
    }
    return false;
}

win32::HRESULT applyMainMix(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                            std::uint32_t channels, const float* levels,
                            std::uint32_t operationSet) {
    // S_FALSE is a success code, so a missing voice or send does not count as a failure.
    if (voice == nullptr || sends.count < 1) return win32::S_FALSE;
    return voice->SetOutputMatrix(sends.send[0].pOutputVoice, channels, kMainRows, levels,
                                  operationSet);
}

win32::HRESULT applyEffectSend(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                               std::uint32_t channels, const float (*gains)[2], float level,
                               std::uint32_t operationSet) {
    if (voice == nullptr || sends.count < 2) return win32::S_FALSE;
    float levels[kEffectSendChannels * 12] = {};
    // Must precede the loop, as levels has room for 12 source channels.
    if (channels > 12) return win32::E_INVALIDARG;
    for (std::uint32_t c = 0; c < channels; ++c) {
        levels[c] = gains[c][0] * level;
        // The matrix is stored by destination: with two channels, 0 and 1 feed the left output, 2
        // and 3 the right.
        levels[channels + c] = gains[c][1] * level;
    }
    return voice->SetOutputMatrix(sends.send[1].pOutputVoice, channels, kEffectSendChannels, levels,
                                  operationSet);
}

win32::HRESULT applyThirdSend(xaudio2::IXAudio2Voice* voice, const SSendList& sends,
                              std::uint32_t channels, const float (*gains)[2], float monoLevel,
                              std::uint32_t operationSet) {
    if (voice == nullptr || sends.count < 3) return win32::S_FALSE;
    float levels[12] = {};
    if (channels > 12) return win32::E_INVALIDARG;
    // Mono takes monoLevel directly and never reads gains; other counts fold each channel's left
    // and right gains into one.
    if (channels == 1) {
        levels[0] = monoLevel;
    } else {
        for (std::uint32_t c = 0; c < channels; ++c)
            levels[c] = (gains[c][0] + gains[c][1]) * kFold;
    }
    return voice->SetOutputMatrix(sends.send[2].pOutputVoice, channels, 1, levels, operationSet);
}

}  // namespace msnd::voice_routing
