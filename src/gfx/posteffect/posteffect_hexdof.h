// The hexagonal depth-of-field functor (three directional blurs 120 degrees apart into two
// targets) and the lens-flare functor (thirteen ghosts about the centre). Render thread only.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functors.h"

namespace mgfx {

class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctorDefault {};

class CPostEffectFunctorRenderLensFlare : public CPostEffectFunctor {
public:
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
};

}  // namespace mgfx
