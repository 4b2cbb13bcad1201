// Colour fades and tints.
#include "camera/posteffect/post_effect_fade.h"

#include <algorithm>

#include "camera/posteffect/post_effect_params.h"

namespace {

// Runs two effects that move from a start colour to an end colour. The constructors settle both
// colours through startAndEnd, either from a preset row or from the command's words, and
// initialize then loads the shader file. PostEffectFade hands both colours to the shader once and
// afterwards updates only the rate, while PostEffectColor blends on the CPU and writes the
// finished colour on each update.
struct ColorPreset {
    Vector4 start;
    Vector4 end;
};

// WhiteOut, WhiteIn, BlackOut, BlackIn.
constexpr ColorPreset kFadePresets[4] = {
    {{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
};

// HalfTone, BlackIn, BlackOut.
constexpr ColorPreset kColorPresets[3] = {
    {{0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
};

// Reads the two colours when the type asks for arguments; otherwise the clamped preset.
template <std::size_t N>
void startAndEnd(std::int32_t type, const EventCommand* cmd, std::size_t& cursor,
                 const ColorPreset (&presets)[N], Vector4& start, Vector4& end) {
    // Both conditions are needed: a negative type without a command has no words to read and falls
    // through to row 0.
    if (type < 0 && cmd != nullptr) {
        // Start must be read before end because each read moves the shared cursor. With the cursor
        // at 5, start takes words 5 to 8 and end takes 9 to 12.
        start = readPostEffectColor(cmd, cursor);
        end = readPostEffectColor(cmd, cursor);
        return;
    }
    // With four presets, type 99 gives row 3 and type -5 without a command gives row 0.
    const std::int32_t row = std::clamp<std::int32_t>(type, 0, static_cast<std::int32_t>(N) - 1);
    start = presets[row].start;
    end = presets[row].end;
}

}  // namespace

Vector4 readPostEffectColor(const EventCommand* cmd, std::size_t& cursor) {
    // Filled in beforehand because readNextArg leaves its target alone once the words run out.
    std::int32_t words[4] = {128, 128, 128, 128};
    for (std::int32_t& word : words) readNextArg(cmd, cursor, word);
    // The result is not clamped: a word of 255 becomes about 1.99.
    return {static_cast<float>(words[0]) / 128.0f, static_cast<float>(words[1]) / 128.0f,
            static_cast<float>(words[2]) / 128.0f, static_cast<float>(words[3]) / 128.0f};
}

PostEffectFade::PostEffectFade(std::int32_t type, float time, const EventCommand* cmd,
                               std::size_t& cursor)
    : PostEffectBase(type, time) {
    startAndEnd(type, cmd, cursor, kFadePresets, m_start, m_end);
}

void PostEffectFade::initialize() {
    // The load comes first, since the parameters written below exist only once the shader file is
    // loaded.
    loadPostEffect("PostEffectFade.zps");
    setPostEffectFloat(*this, "fColorRate", m_rate);
    setPostEffectVector(*this, "f4StartColor", m_start);
    setPostEffectVector(*this, "f4EndColor", m_end);
}

void PostEffectFade::update(float dt) {
    m_rate = advanceFade(dt);
    setPostEffectFloat(*this, "fColorRate", m_rate);
}

PostEffectColor::PostEffectColor(std::int32_t type, float time, const EventCommand* cmd,
                                 std::size_t& cursor)
    : PostEffectBase(type, time) {
    startAndEnd(type, cmd, cursor, kColorPresets, m_start, m_end);
}

void PostEffectColor::initialize() { loadPostEffect("PostEffectColor.zps"); }

void PostEffectColor::update(float dt) {
    // Without a positive duration the clock is not advanced and f stays 0, which holds the start
    // colour for good.
    const float f = duration() > 0.0f ? advanceFade(dt) : 0.0f;
    // Half way from 0.5 to 0.0 gives 0.5 * 0.5 + 0.0 * 0.5 = 0.25.
    m_current = {m_start.x * (1.0f - f) + m_end.x * f, m_start.y * (1.0f - f) + m_end.y * f,
                 m_start.z * (1.0f - f) + m_end.z * f, m_start.w * (1.0f - f) + m_end.w * f};
    setPostEffectVector(*this, "f4ColorRate", m_current);
}
