// The multi-level glare's pyramid, filtering and merge.
#include "gfx/posteffect/posteffect_glare.h"

namespace mgfx {

bool CPostEffectFunctorMGF::execute(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                    CPostEffectShader*) {
    return false;
}

}  // namespace mgfx
