// The engine's shadow map and primitive buffer (provisional: state only).
#include "gfx/services/shadow_map.h"

namespace vantor {
namespace {
std::int32_t g_shadowWidth = 0;
std::int32_t g_shadowHeight = 0;
bool g_primitiveBuffer = false;
mgfx::CShadowMapper* g_shadowMapper = nullptr;
}  // namespace

bool createShadowMap(std::int32_t width, std::int32_t height) {
    releaseShadowMap();
    if (width <= 0 || height <= 0) return false;
    g_shadowWidth = width;
    g_shadowHeight = height;
    return true;
}

void releaseShadowMap() {
    g_shadowWidth = 0;
    g_shadowHeight = 0;
}

bool hasShadowMap() { return g_shadowWidth > 0; }

void getShadowMapExtent(std::int32_t* width, std::int32_t* height) {
    if (width) *width = g_shadowWidth;
    if (height) *height = g_shadowHeight;
}

mgfx::CShadowMapper* getShadowMapper() { return g_shadowMapper; }

void setShadowMapper(mgfx::CShadowMapper* mapper) { g_shadowMapper = mapper; }

bool createPrimitiveBuffer() {
    g_primitiveBuffer = true;
    return true;
}

void releasePrimitiveBuffer() { g_primitiveBuffer = false; }

bool hasPrimitiveBuffer() { return g_primitiveBuffer; }

}  // namespace vantor
