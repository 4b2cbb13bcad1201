// The engine scene layer's services that the framework starts and stops: the shader list, the 2D
// primitive batcher, the screen render targets and the effect system (provisional).
//
// So far none of them holds device objects: each keeps whether it exists and what it was created
// with. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

// Clears and creates the (empty) engine shader list.
void initShaderList();
void releaseShaderList();
bool hasShaderList();

void initPrim2D();
void releasePrim2D();
bool hasPrim2D();

// The screen render textures: the scene texture at the screen size with the multisample index,
// the back-buffer-size ones without multisampling. Replaces those that exist.
void createRenderTargets(std::int32_t width, std::int32_t height, std::int32_t multiSample);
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
