// The vertex attribute table: per render type, the five operations that fill a quad's or a
// vertex's colour words, extra value and packed vectors; and the technique of each render type.
#include "gfx/effect/particle/effect_draw_record.h"

namespace mgfx {

const S_VERTEX_ATTRIBUTE_ROW kVertexAttributeRows[kRenderTypeCount] = {};
const std::uint32_t kRenderTypeTechniques[kRenderTypeCount] = {};

std::int32_t techniqueOfRenderType(std::uint32_t) { return kNoTechnique; }
void setRenderContextCamera(S_EFFECT_RENDER_CONTEXT&, const float*, const Vector4&) {}
void prepareCameraAttributes(S_EFFECT_RENDER_CONTEXT&) {}

}  // namespace mgfx
