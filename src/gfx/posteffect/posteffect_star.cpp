// The star and anamorphic star runs.
#include "gfx/posteffect/posteffect_star.h"

namespace mgfx {

bool CPostEffectFunctorRenderStarBase::execute(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                               CPostEffectShader*) {
    return false;
}

bool CPostEffectFunctorRenderAnamorphicStarBase::execute(CPostEffectParamContainer*,
                                                         CDX9GraphicsDevice*, CPostEffectShader*) {
    return false;
}

}  // namespace mgfx
