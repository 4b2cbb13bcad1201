// The engine's shadow map: one light-space perspective shadow mapper with its own render texture
// and depth-stencil surface, made at start-up when the settings turn shadows on and released at
// shut-down. The mapper is reached through vantor::getShadowMapper (gfx/services/shadow_map.h).
// Game thread only.
#pragma once

namespace mgfx {
class CDX9Surface;
class CDX9Texture;
}  // namespace mgfx

namespace vantor {

// Makes the map of the settings' shadow type (0: none; 1, 2, 3: 1024, 2048, 4096 square; others
// 512) on the graphics device, its mapper from the framework's main allocator, bound to the
// texture and surface with the engine's depth bias. Call once, with nothing made yet.
void createEngineShadowMap();
// Releases the texture, the surface and the mapper, each when present; clears all three.
void releaseEngineShadowMap();

// The engine's texture and depth-stencil surface; null when there is no shadow map.
mgfx::CDX9Texture* getEngineShadowTexture();
mgfx::CDX9Surface* getEngineShadowSurface();

}  // namespace vantor
