// The cascaded light-space perspective shadow mapper: up to four cascades along the view, each a
// tile of one atlas texture. Drawing thread only.
#pragma once

#include "gfx/model/shadow/lsp_shadow_mapper.h"

namespace mgfx {

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

}  // namespace mgfx
