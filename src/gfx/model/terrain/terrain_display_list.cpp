// The terrain display list and the selection's frustum record.
#include "gfx/model/terrain/terrain_display_list.h"

namespace mgfx {

CTerrainDisplayList* CTerrainDisplayList::create(std::uint32_t /*capacity*/,
                                                 IMemoryAllocator* /*allocator*/) {
    return nullptr;
}
// Runs the destructor in place and gives back no memory.
void CTerrainDisplayList::onFinalRelease() { this->~CTerrainDisplayList(); }
bool CTerrainDisplayList::addEntry(const S_TERRAIN_NODE*, const S_TERRAIN_PATCH*, float, float) {
    return false;
}
// Stored as given, with no clamping to a range.
void CTerrainDisplayList::setMorphRatio(float ratio) { m_morphRatio = ratio; }
// Writes four zeros through morphPlane, so it must point to at least four floats and may not be
// null. The result is 2 whatever the other two arguments are.
std::int32_t CTerrainDisplayList::getTransitionType(float* morphPlane, std::uint32_t,
                                                    std::uint32_t) const {
    for (int i = 0; i < 4; ++i) morphPlane[i] = 0.0f;
    return 2;
}
void STerrainFrustum::build(const S_CAMERA&, const float*) {}
bool STerrainFrustum::isOutside(const float*, const float*) const { return false; }

}  // namespace mgfx
