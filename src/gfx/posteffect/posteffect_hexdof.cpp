// The hexagonal depth of field's six passes and the lens flare's ghosts.
#include "gfx/posteffect/posteffect_hexdof.h"

namespace mgfx {

bool CPostEffectFunctorRenderLensFlare::execute(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                                CPostEffectShader*) {
    return false;
}

}  // namespace mgfx
