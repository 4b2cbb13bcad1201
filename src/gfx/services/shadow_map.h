// The engine's shadow map and shared dynamic primitive buffer (provisional).
//
// So far they hold no device objects: each keeps only what it was created with, so that the
// framework's start-up and shut-down can be followed. The engine's shadow mapper is kept here
// as a plain pointer: whoever sets it holds its reference and clears it before releasing.
// Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CShadowMapper;
}

namespace vantor {

// Creates the square shadow-map target of the given size (replacing one that exists); false for
// a size that is not positive.
bool createShadowMap(std::int32_t width, std::int32_t height);
void releaseShadowMap();
bool hasShadowMap();
// The size of the current map; 0, 0 when there is none.
void getShadowMapExtent(std::int32_t* width, std::int32_t* height);

// The engine's shadow mapper, or null when shadows are off.
mgfx::CShadowMapper* getShadowMapper();
void setShadowMapper(mgfx::CShadowMapper* mapper);

bool createPrimitiveBuffer();
void releasePrimitiveBuffer();
bool hasPrimitiveBuffer();

}  // namespace vantor
