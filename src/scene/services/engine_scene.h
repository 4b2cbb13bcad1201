// The engine scene layer's services that the framework starts and stops: the screen render
// targets and the effect system (provisional).
//
// The render targets create the post-effect system and its render-texture creator when a device
// exists (provisional: the screen textures come later); the other services keep state only.
// Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

// The screen render textures: the scene texture at the screen size with the multisample index,
// the back-buffer-size ones without multisampling. Replaces those that exist. With a graphics
// device it creates the post-effect system and a texture creator with a pool of 16 (stopping at
// the first that cannot be had) and lets the resource service build post effects with it.
void createRenderTargets(std::int32_t width, std::int32_t height, std::int32_t multiSample);
// Releases the creator and the system (after the resource service no longer builds with it).
void releaseRenderTargets();
bool hasRenderTargets();
// The height of the render targets; 720 until they are first created.
std::int32_t getRenderTargetHeight();
std::int32_t getRenderTargetMultiSample();

// The effect system with its budget (0x200000 bytes) and seven layers.
void startEffectSystem();
void stopEffectSystem();
bool isEffectSystemRunning();
std::uint32_t getEffectSystemBudget();

}  // namespace vantor
