// The effect duplicator: entries, placements, culling and the wrapped records.
#include "gfx/effect/effect_duplicator.h"

namespace mgfx {

void CEffectDuplicatorBase::onFinalRelease() {}
CEffectDuplicator::S_ENTRY* CEffectDuplicator::addEntry(CEffectObject*, std::uint32_t, float) {
    return nullptr;
}
CEffectDuplicator::S_ENTRY* CEffectDuplicator::findEntry(const CEffectObject*) { return nullptr; }
void CEffectDuplicator::removeEntries(const CEffectObject*) {}
void CEffectDuplicator::clear() {}
void CEffectDuplicator::collect(IEffectEngine*, const CEffectCamera&) {}
void CEffectDuplicator::registerDraw(std::uint8_t*, float, std::uintptr_t) {}
CEffectDuplicator* createDuplicator(IMemoryAllocator*, std::size_t) { return nullptr; }
CEffectDuplicator* createDuplicatorFor(IMemoryAllocator*, std::uint32_t, std::uint32_t,
                                       std::uint32_t) {
    return nullptr;
}

}  // namespace mgfx
