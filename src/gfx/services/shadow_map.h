// The engine's shadow-mapper slot and shared dynamic primitive buffer.
//
// The slot holds the engine shadow map's mapper (engineShadowMapper) for the scene manager and
// the shader list, which sit below the framework that makes it (vantor::createEngineShadowMap,
// app/framework/engine_shadow_map.h). The slot holds a plain pointer: whoever sets it holds the
// mapper's reference and clears the slot before releasing it; scene tests install their
// scripted mappers the same way. Game thread only.
#pragma once

namespace mgfx {
class CShadowMapper;
}

namespace vantor {

// The engine's shadow mapper, or null when shadows are off.
mgfx::CShadowMapper* getShadowMapper();
void setShadowMapper(mgfx::CShadowMapper* mapper);

// The primitive buffer keeps only whether it was created.
bool createPrimitiveBuffer();
void releasePrimitiveBuffer();
bool hasPrimitiveBuffer();

}  // namespace vantor
