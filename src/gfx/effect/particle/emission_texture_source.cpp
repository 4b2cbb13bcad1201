// WIP skeleton: replaced by the texture sources.
#include "gfx/effect/particle/emission_shape.h"

namespace mgfx {

void S_EMISSION_SHAPE::bindTextureSources(CDX9Texture*, CDX9Texture*, std::int32_t, std::int32_t,
                                          const std::int32_t*, const std::uint8_t*, bool, bool) {}
void S_EMISSION_SHAPE::channelWeights(Vector4*) const {}
void S_EMISSION_SHAPE::sourceTransform(Vector4*) const {}

}  // namespace mgfx
