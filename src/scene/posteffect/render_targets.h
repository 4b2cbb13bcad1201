// The engine's screen render targets: three render textures, the scene colour and depth
// surfaces at the screen size, the shared render texture, the post-effect system with its
// texture creator, and the current tone-map parameter. Made once at engine start, released at
// shut-down; everything is null until made and after a failed step. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9Surface;
class CDX9Texture;
class CPostEffect;
class CPostEffectSystem;
class CPostEffectTextureCreator;
class CToneMapParameter;
class IInputStream;
}  // namespace mgfx

namespace vantor {

// What the framework knows of the configured screen: the screen type, the multisample type and
// the size of a screen type (null: every type is 1280 x 720). Installed before
// createRenderTargets; without it the type and multisample type are 0.
using ScreenTypeSizeFn = void (*)(std::int32_t type, std::int32_t* width, std::int32_t* height);
void setRenderTargetSettings(std::int32_t screenType, std::int32_t multiSample,
                             ScreenTypeSizeFn screenTypeSize);

// Makes the table on the graphics device and the main heap; stops at the first step that fails.
void createRenderTargets();
// Drops the tone-map parameter, the post-effect system, the texture creator, the shared render
// texture, the depth surface, the scene colour surface and render textures 0 to 2, in that order.
void releaseRenderTargets();

// n = 0: the scene colour surface; 1 or 2: level 0 of render texture n (null when missing).
mgfx::CDX9Surface* getRenderTargetTexture(int n);
// Render texture n (0..2), or null.
mgfx::CDX9Texture* getRenderTexture(int n);
mgfx::CDX9Surface* getDepthSurface();
mgfx::CDX9Texture* getSharedRenderTexture();
mgfx::CPostEffectSystem* getPostEffectSystem();
mgfx::CPostEffectTextureCreator* getPostEffectTextureCreator();
// The render-target height: the height of the configured screen type, 720 until render
// targets are made.
std::int32_t getRenderTargetHeight();
std::int32_t getRenderMultiSample();
// Exchanges render textures 1 and 2.
void swapPingPongTextures();
// A new post effect read by the post-effect system, or null without one.
mgfx::CPostEffect* createPostEffectFromData(mgfx::IInputStream* data);
// Makes the parameter current (it gains a reference; the previous one is marked changed and
// loses its reference).
void setToneMapParameter(mgfx::CToneMapParameter* parameter);

}  // namespace vantor
