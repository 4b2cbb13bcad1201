// The result of loading an "OC9V" collision data file: the proxies it made, in file order, and
// the triangle-mesh or polyhedron data of the file (or null).
//
// The set holds one reference on each proxy and on each data object; its last release drops
// them all and frees the set through the allocator it came from (a proxy a caller retained
// lives on). Proxies are made with group bits 0 and mask 0 and in no space. One thread at a time.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionConvexData;
class CCollisionMeshData;
class CCollisionProxy;
class IMemoryAllocator;

class CCollisionObjectSet : public CResource {
public:
    std::uint32_t getProxyCount() const { return m_count; }
    std::uint32_t getProxyCapacity() const { return m_capacity; }
    // Null past the count.
    CCollisionProxy* getProxy(std::uint32_t i) const {
        return i < m_count ? m_proxies[i] : nullptr;
    }
    CCollisionMeshData* getMeshData() const { return m_mesh; }
    CCollisionConvexData* getPolyhedronData() const { return m_polyhedron; }

    void onFinalRelease() override;

private:
    friend class CCollisionObjectSetBuilder;
    CCollisionObjectSet() = default;
    ~CCollisionObjectSet() override;

    IMemoryAllocator* m_allocator = nullptr;
    CCollisionProxy** m_proxies = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    CCollisionMeshData* m_mesh = nullptr;
    CCollisionConvexData* m_polyhedron = nullptr;
};

}  // namespace mgfx
