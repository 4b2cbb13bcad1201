// The light-space perspective shadow mapper: the engine's mapper for the scene's directional
// light, which warps its light camera towards the viewer unless the view runs nearly along the
// light. Drawing thread only.
#pragma once

#include "gfx/model/shadow/shadow_mapper.h"

namespace mgfx {

class CLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

}  // namespace mgfx
