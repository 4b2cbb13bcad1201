// The multi-level glare functor: a five-level bloom pyramid over one pass and three linked
// passes of its technique, summed into a final target. Render thread only.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functors.h"

namespace mgfx {

class CPostEffectFunctorMGF : public CPostEffectFunctorDefault {
public:
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
};

}  // namespace mgfx
