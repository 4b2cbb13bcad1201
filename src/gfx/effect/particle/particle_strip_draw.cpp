// The strip kinds' draw callbacks.
#include "gfx/effect/particle/particle_strip_draw.h"

namespace mgfx {

bool drawCameraFacingRibbon(std::uint8_t*, CEffectBatcher*, const float*) { return true; }
bool drawTrailLineStrip(std::uint8_t*, CEffectBatcher*, const float*) { return true; }
bool drawEdgeRibbon(std::uint8_t*, CEffectBatcher*, const float*) { return true; }
bool drawChainSegment(std::uint8_t*, CEffectBatcher*, const float*) { return true; }

}  // namespace mgfx
