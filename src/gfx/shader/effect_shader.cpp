// The particle-effect shader's screen textures.
#include "gfx/shader/effect_shader.h"

#include "gfx/device/device_resources.h"

namespace mgfx {
namespace {

void effectShaderHold(S_EFFECT_SCREEN_TEXTURE& slot, CDX9Texture* texture, std::uint32_t value,
                      const S_EFFECT_TEXTURE_RECT* rect, bool flag0, bool flag1) {
    if (texture != nullptr) texture->addRef();
    safeRelease(slot.texture);
    slot.texture = texture;
    slot.value = value;
    slot.rect = rect != nullptr ? *rect : S_EFFECT_TEXTURE_RECT{0.0f, 0.0f, 1.0f, 1.0f};
    slot.flag0 = flag0;
    slot.flag1 = flag1;
}

}  // namespace

CMGFXEffectShader::~CMGFXEffectShader() {
    safeRelease(m_scene.texture);
    safeRelease(m_screen.texture);
}

void CMGFXEffectShader::setSceneTexture(CDX9Texture* texture, std::uint32_t value,
                                        const S_EFFECT_TEXTURE_RECT* rect, bool flag0, bool flag1) {
    effectShaderHold(m_scene, texture, value, rect, flag0, flag1);
}

void CMGFXEffectShader::setScreenTexture(CDX9Texture* texture, std::uint32_t value,
                                         const S_EFFECT_TEXTURE_RECT* rect, bool flag) {
    effectShaderHold(m_screen, texture, value, rect, flag, false);
}

}  // namespace mgfx
