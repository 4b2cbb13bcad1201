// The star and anamorphic star functors: light streaks grown from a bright-pass image in three
// passes of an eight-tap directional filter per line. Render thread only.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functor.h"

namespace mgfx {

class CPostEffectFunctorRenderStarBase : public CPostEffectFunctor {
public:
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
};

class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctor {
public:
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
};

}  // namespace mgfx
