// The cube shadow mapper: point and spot light shadows in the six faces of a cube texture, looked
// up by direction with a depth normalised by the light's range. Drawing thread only.
#pragma once

#include "gfx/model/shadow/shadow_mapper.h"

namespace mgfx {

class CCubeShadowMapper : public CShadowMapper {
public:
    static const SShaderParamTable* defaultParameterTable() { return &kCubeShadowMapperTable; }
    using CShadowMapper::CShadowMapper;
};

}  // namespace mgfx
