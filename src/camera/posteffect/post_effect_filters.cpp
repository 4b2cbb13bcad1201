// Colour filters of the game's post effects.
#include "camera/posteffect/post_effect_filters.h"

#include <algorithm>

#include "camera/posteffect/post_effect_params.h"
#include "gfx/device/device_resources.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_requests.h"

// ---- PostEffectMonotone ---------------------------------------------------------------------

PostEffectMonotone::PostEffectMonotone(std::int32_t type, float time, const EventCommand* cmd,
                                       std::size_t& cursor)
    : PostEffectBase(type, time) {
    // Without a command the defaults stay: no fade-in, full weight, and the technique is left as
    // it was.
    if (cmd == nullptr) return;
    // The word order is fade-in time, then weight: 50 and 80 give 0.5 s and 0.8.
    readNextArgHundredths(cmd, cursor, m_fadeInTime);
    readNextArgHundredths(cmd, cursor, m_weight);
    setTechnique(1);
}

void PostEffectMonotone::initialize() {
    loadPostEffect("PostEffectMonotone.zps");
    // Starts at zero weight, which stays in place until the first update writes the real one.
    setPostEffectFloat(*this, "fWeight", 0.0f);
}

void PostEffectMonotone::update(float dt) {
    // A finished effect writes nothing more, so its last weight stays in the parameter.
    if (isDone()) return;
    // The weight follows the elapsed time as it stood before this frame.
    float rise = 1.0f;
    // The test avoids a division by zero, and a fade-in time of 0 means full weight at once. The
    // cap keeps the weight from growing past its target.
    if (m_fadeInTime > 0.0f) rise = std::min(elapsed() / m_fadeInTime, 1.0f);
    // With a 0.5 s fade-in, weight 0.8 and 0.2 s elapsed, this writes 0.8 * 0.4 = 0.32.
    setPostEffectFloat(*this, "fWeight", m_weight * rise);
    // Must stay last: advancing earlier would add this frame's dt to the elapsed time used above.
    advanceFade(dt);
}

// ---- PostEffectNegative ---------------------------------------------------------------------

PostEffectNegative::PostEffectNegative(std::int32_t type, float time, const EventCommand*,
                                       std::size_t&)
    : PostEffectBase(type, time) {}

void PostEffectNegative::initialize() {
    loadPostEffect("PostEffectNegative.zps");
    setPostEffectFloat(*this, "fWeight", m_weight);
}

// The weight was written once in initialize, so only the clock runs here.
void PostEffectNegative::update(float dt) { advanceFade(dt); }

// ---- PostEffectSepia ------------------------------------------------------------------------

PostEffectSepia::PostEffectSepia(std::int32_t type, float time, const EventCommand*,
                                 std::size_t&)
    : PostEffectBase(type, time) {}

void PostEffectSepia::initialize() {
    loadPostEffect("PostEffectSepia.zps");
    setPostEffectFloat(*this, "fWeight", 1.0f);
    setPostEffectFloat(*this, "fCb", -0.2f);
    setPostEffectFloat(*this, "fCr", 0.1f);
}

void PostEffectSepia::update(float dt) { advanceFade(dt); }

// ---- PostEffectTexFilter --------------------------------------------------------------------

PostEffectTexFilter::PostEffectTexFilter(std::int32_t type, float time, const EventCommand*,
                                         std::size_t&)
    : PostEffectBase(type, time) {}

PostEffectTexFilter::~PostEffectTexFilter() {
    // Gives back the one reference taken in initialize. The handle is null if initialize never ran
    // or the request returned nothing.
    if (m_overlay != nullptr) m_overlay->release();
    m_overlay = nullptr;
}

void PostEffectTexFilter::initialize() {
    loadPostEffect("PostEffectTexFilter.zps");
    // A repeated initialize keeps the handle it has, so the destructor's single release stays
    // balanced.
    if (m_overlay == nullptr) {
        m_overlay = vantor::requestTexture(kOverlayTexture, 0);
        if (m_overlay != nullptr) m_overlay->wait();
    }
    // When the scene is quitting, neither the texture nor the modifier is written.
    if (vantor::sceneQuitting()) return;
    mgfx::CPostEffectParamContainer* params = parameters();
    // The cast gives null for a missing resource or one of another type, and the check below then
    // skips the binding.
    auto* textures =
        m_overlay != nullptr ? dynamic_cast<mgfx::CDX9TexContext*>(m_overlay->get()) : nullptr;
    // The count is checked because the first array element is read next.
    if (params != nullptr && textures != nullptr && textures->m_count > 0)
        params->setTextureByName("INPUT", textures->m_textures[0]);
    // Written even when no overlay texture could be bound.
    setPostEffectFloat(*this, "overlayModifier", m_overlayModifier);
}
