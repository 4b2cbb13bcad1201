// The particle-effect shader's screen textures: the scene copy and the screen copy that screen-
// sampling effects read, each held with one reference, and the switch that turns their use on.
// Drawing thread only, as its base.
#pragma once

#include <cstdint>

#include "gfx/shader/effect_shader_interface.h"
#include "gfx/shader/general_shader.h"

namespace mgfx {

class CDX9Texture;

// A texture region in texture coordinates; null at the setters means the whole texture.
struct S_EFFECT_TEXTURE_RECT {
    float u0, v0, u1, v1;
};

struct S_EFFECT_SCREEN_TEXTURE {
    CDX9Texture* texture = nullptr;  // one reference held
    std::uint32_t value = 0;
    S_EFFECT_TEXTURE_RECT rect{0.0f, 0.0f, 1.0f, 1.0f};
    bool flag0 = false;
    bool flag1 = false;
};

class CMGFXEffectShader : public IEffectShader, public CGeneralShader {
public:
    bool begin(S_EFFECT_SHADER_CONTEXT&, const S_EFFECT_SHADER_BEGIN&) override { return false; }
    void end(S_EFFECT_SHADER_CONTEXT&) override {}
    bool selectTechnique(S_EFFECT_SHADER_CONTEXT&, std::uint32_t) override { return false; }
    void endTechnique(S_EFFECT_SHADER_CONTEXT&) override {}
    std::int32_t addRef() override { return CGeneralShader::addRef(); }
    std::int32_t release() override { return CGeneralShader::release(); }

    CMGFXEffectShader() = default;
    ~CMGFXEffectShader() override;

    // The first screen texture. Replaces (and releases) the one held; null holds none.
    void setSceneTexture(CDX9Texture* texture, std::uint32_t value,
                         const S_EFFECT_TEXTURE_RECT* rect, bool flag0, bool flag1);
    // The second screen texture.
    void setScreenTexture(CDX9Texture* texture, std::uint32_t value,
                          const S_EFFECT_TEXTURE_RECT* rect, bool flag);
    void enableScreenTextures(bool on) { m_screenTexturesOn = on; }

    const S_EFFECT_SCREEN_TEXTURE& sceneTexture() const { return m_scene; }
    const S_EFFECT_SCREEN_TEXTURE& screenTexture() const { return m_screen; }
    bool screenTexturesEnabled() const { return m_screenTexturesOn; }

private:
    S_EFFECT_SCREEN_TEXTURE m_scene;
    S_EFFECT_SCREEN_TEXTURE m_screen;
    bool m_screenTexturesOn = false;
};

}  // namespace mgfx
