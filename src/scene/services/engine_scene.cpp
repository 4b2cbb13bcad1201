// The engine scene layer's start-up services (provisional: state only).
#include "scene/services/engine_scene.h"

namespace vantor {
namespace {
constexpr std::uint32_t kEffectBudget = 0x200000;

bool g_shaderList = false;
bool g_prim2D = false;
bool g_renderTargets = false;
std::int32_t g_renderTargetHeight = 720;
std::int32_t g_renderTargetMultiSample = 0;
bool g_effectSystem = false;
}  // namespace

void initShaderList() { g_shaderList = true; }
void releaseShaderList() { g_shaderList = false; }
bool hasShaderList() { return g_shaderList; }

void initPrim2D() { g_prim2D = true; }
void releasePrim2D() { g_prim2D = false; }
bool hasPrim2D() { return g_prim2D; }

void createRenderTargets(std::int32_t width, std::int32_t height, std::int32_t multiSample) {
    (void)width;
    g_renderTargets = true;
    g_renderTargetHeight = height;
    g_renderTargetMultiSample = multiSample;
}
void releaseRenderTargets() { g_renderTargets = false; }
bool hasRenderTargets() { return g_renderTargets; }
std::int32_t getRenderTargetHeight() { return g_renderTargetHeight; }
std::int32_t getRenderTargetMultiSample() { return g_renderTargetMultiSample; }

void startEffectSystem() { g_effectSystem = true; }
void stopEffectSystem() { g_effectSystem = false; }
bool isEffectSystemRunning() { return g_effectSystem; }
std::uint32_t getEffectSystemBudget() { return g_effectSystem ? kEffectBudget : 0; }

}  // namespace vantor
