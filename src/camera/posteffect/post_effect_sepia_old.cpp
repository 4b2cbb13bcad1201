// Old-film toning.
#include "camera/posteffect/post_effect_sepia_old.h"

#include "camera/posteffect/post_effect_params.h"

namespace {

// Three colour words (128 = 1.0; a missing word keeps 128) with alpha 1.
Vector4 readRgb(const EventCommand* cmd, std::size_t& cursor) {
    std::int32_t words[3] = {128, 128, 128};
    // Each word is read by reference, so its default stays when the command ends early: 64 alone
    // gives 0.5, 1.0, 1.0.
    for (std::int32_t& word : words) readNextArg(cmd, cursor, word);
    return {static_cast<float>(words[0]) / 128.0f, static_cast<float>(words[1]) / 128.0f,
            static_cast<float>(words[2]) / 128.0f, 1.0f};
}

}  // namespace

PostEffectSepiaOld::PostEffectSepiaOld(std::int32_t type, float time, const EventCommand* cmd,
                                       std::size_t& cursor)
    : PostEffectBase(type, time) {
    // The eight words are read in a fixed order through one shared cursor: desaturation, toning,
    // light RGB, dark RGB. A negative type without a command falls through and keeps the member
    // defaults.
    if (type < 0 && cmd != nullptr) {
        readNextArgHundredths(cmd, cursor, m_desat);
        readNextArgHundredths(cmd, cursor, m_toned);
        m_light = readRgb(cmd, cursor);
        m_dark = readRgb(cmd, cursor);
        return;
    }
    if (type >= 1) {  // "Mono"; 0 and below keep "Normal"
        m_light = {1.0f, 1.0f, 1.0f, 1.0f};
        m_dark = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

void PostEffectSepiaOld::initialize() {
    // Must come first, since the setters do nothing without a parameter container. The values
    // never change afterwards, so update() only advances the time.
    loadPostEffect("PostEffectSepiaOld.zps");
    setPostEffectFloat(*this, "Desat", m_desat);
    setPostEffectFloat(*this, "Toned", m_toned);
    setPostEffectVector(*this, "lColor", m_light);
    setPostEffectVector(*this, "dColor", m_dark);
}

void PostEffectSepiaOld::update(float dt) { advanceFade(dt); }
