// Colour filters of the game's post effects: monochrome with a fade-in weight, negative, sepia
// toning and an overlay texture. Each loads its shader file from the post-effect pack when
// initialized. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/posteffect/post_effect_base.h"

namespace vantor {
class VNResourceHandle;
}

// Monochrome whose weight rises from 0 over the fade-in time; with a command it reads fade-in
// time and weight (hundredths each) and draws with technique 1.
class PostEffectMonotone : public PostEffectBase {
public:
    PostEffectMonotone(std::int32_t type, float time, const EventCommand* cmd,
                       std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

    float fadeInTime() const { return m_fadeInTime; }
    float weight() const { return m_weight; }

private:
    float m_fadeInTime = 0.0f;
    float m_weight = 1.0f;
};

class PostEffectNegative : public PostEffectBase {
public:
    PostEffectNegative(std::int32_t type, float time, const EventCommand* cmd,
                       std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

private:
    float m_weight = 1.0f;
};

class PostEffectSepia : public PostEffectBase {
public:
    PostEffectSepia(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;
};

// The overlay texture "PostEffect/texture/overlay.v9t" over the picture. It never finishes by
// itself; the texture is held until the object is deleted.
class PostEffectTexFilter : public PostEffectBase {
public:
    static constexpr const char* kOverlayTexture = "PostEffect/texture/overlay.v9t";

    PostEffectTexFilter(std::int32_t type, float time, const EventCommand* cmd,
                        std::size_t& cursor);
    ~PostEffectTexFilter() override;
    void initialize() override;

    bool hasOverlay() const { return m_overlay != nullptr; }

private:
    float m_overlayModifier = 0.5f;
    vantor::VNResourceHandle* m_overlay = nullptr;  // one reference
};
