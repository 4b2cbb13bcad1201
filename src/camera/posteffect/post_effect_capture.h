// Post effects over a frozen frame: a cross-fade from it and a heat-wave distortion of it. Each
// makes a capture texture the size of the back buffer when initialized and lists its surface
// with the application's screen-capture list, so the next finished frame is copied into it
// once. The capture is released once: by finalize, or by the destructor when the object is
// deleted without it. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/posteffect/post_effect_base.h"

namespace mgfx {
class CDX9Texture;
}

class PostEffectCrossFade : public PostEffectBase {
public:
    PostEffectCrossFade(std::int32_t type, float time, const EventCommand* cmd,
                        std::size_t& cursor);
    ~PostEffectCrossFade() override;
    void initialize() override;
    void finalize() override;
    void update(float dt) override;

    mgfx::CDX9Texture* captureTexture() const { return m_capture; }

private:
    mgfx::CDX9Texture* m_capture = nullptr;  // one reference
    Vector4 m_rate{1.0f, 1.0f, 1.0f, 0.0f};
};

class PostEffectWave : public PostEffectBase {
public:
    // The wave's cycle in seconds.
    static constexpr float kCycle = 1.3f;

    PostEffectWave(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    ~PostEffectWave() override;
    void initialize() override;
    void finalize() override;
    void update(float dt) override;
    // Any index: reflection, amplitude, velocity and wave length from x, y, z, w, written at
    // once.
    void setVector(std::int32_t index, const Vector4& value) override;
    // While set, the wave time stays within one cycle.
    void setWrap(bool wrap) { m_wrap = wrap; }

    float waveTime() const { return m_time; }
    mgfx::CDX9Texture* captureTexture() const { return m_capture; }

private:
    void writeShape();

    float m_reflection = 0.2f;
    float m_amplitude = 0.4f;
    float m_velocity = 1.0f;
    float m_waveLength = 0.25f;
    float m_time = 0.0f;
    bool m_wrap = true;
    Vector4 m_rate{1.0f, 1.0f, 1.0f, 1.0f};
    mgfx::CDX9Texture* m_capture = nullptr;  // one reference
};
