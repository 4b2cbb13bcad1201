// The functor base: its texture-list link and its end.
#include "gfx/posteffect/posteffect_functor.h"

#include "gfx/posteffect/posteffect_system.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

// Keeps a functor's counted hold on its texture list and its place in a technique, and ends its
// life in its own block or inside an effect's.
CPostEffectFunctor::~CPostEffectFunctor() { safeRelease(textureList); }

bool CPostEffectFunctor::prepare(CPostEffect* /*effect*/, CPostEffectShader* /*shader*/,
                                 IPostEffectTextureCreator* /*creator*/,
                                 CDX9GraphicsDevice* /*device*/) {
    return true;
}

void CPostEffectFunctor::onFinalRelease() {
    // Read before the destructor runs, since the member may not be used afterwards.
    IMemoryAllocator* owner = allocator;
    this->~CPostEffectFunctor();
    if (owner) owner->free(this);
}

void CPostEffectFunctor::attach(CPostEffectTextureList* list, std::uint32_t techniqueIndex,
                                std::uint32_t passIndex, const std::uint8_t* linkBytes) {
    // The new reference comes first, so attaching the same list again cannot drop its last one.
    if (list) list->addRef();
    safeRelease(textureList);
    textureList = list;
    technique = techniqueIndex;
    pass = passIndex;
    // Without link bytes all four links become kNoLink.
    for (int i = 0; i < 4; ++i) links[i] = linkBytes ? linkBytes[i] : kNoLink;
}

}  // namespace mgfx
