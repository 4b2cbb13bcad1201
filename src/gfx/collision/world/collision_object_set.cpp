// The collision object set: the proxies and shared data of one loaded collision file.
#include "gfx/collision/world/collision_object_set.h"

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/world/collision_proxy.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

CCollisionObjectSet::~CCollisionObjectSet() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_proxies[i] != nullptr) m_proxies[i]->release();
    }
    if (m_proxies != nullptr) m_allocator->free(m_proxies);
    if (m_mesh != nullptr) m_mesh->release();
    if (m_polyhedron != nullptr) m_polyhedron->release();
}

void CCollisionObjectSet::onFinalRelease() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionObjectSet();
    allocator->free(this);
}

}  // namespace mgfx
