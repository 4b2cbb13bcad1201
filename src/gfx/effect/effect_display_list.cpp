// The effect display list: frames, registration into depth buckets, the build and the draw.
#include "gfx/effect/effect_display_list.h"

namespace mgfx {

float effectLog2(float) { return -128.0f; }

void CDX9EffectDisplayList::CEffectRegister::registerDraw(std::uint8_t* drawRecord, float depth,
                                                          std::uintptr_t) {
    m_list->registerDraw(drawRecord, depth, m_list->m_textureResource);
}

CDX9EffectDisplayList::CDX9EffectDisplayList() : m_register(this) {}
CDX9EffectDisplayList::~CDX9EffectDisplayList() = default;
void CDX9EffectDisplayList::onFinalRelease() {}
bool CDX9EffectDisplayList::begin(std::uint32_t, const S_CAMERA&, const SFogRecord*,
                                  const CSceneContext*) {
    return false;
}
void CDX9EffectDisplayList::collect(CEffectObject*) {}
void CDX9EffectDisplayList::registerDraw(std::uint8_t*, float, void*) {}
std::uint32_t CDX9EffectDisplayList::end(CEffectBatcher*) { return 0; }
bool CDX9EffectDisplayList::draw(CEffectBatcher*, CMGFXEffectShader*, std::uint32_t, std::uint32_t,
                                 std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    return false;
}
void CDX9EffectDisplayList::waitForBuild() const {}
void CDX9EffectDisplayList::build(CEffectBatcher*, S_FRAME&) {}

CDX9EffectDisplayList* createEffectDisplayList(CDX9GraphicsDevice*, std::uint32_t, std::uint32_t,
                                               std::uint32_t, std::uint32_t, IMemoryAllocator*,
                                               std::uint32_t) {
    return nullptr;
}

}  // namespace mgfx
