// Test support: mesh data made from a written block through the loader, with its own failing
// allocator (nothing fails), released at the end of the test.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_mesh_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {

class CollisionTestMesh {
public:
    CollisionTestMesh(const z64test::CollisionMeshSource& source,
                      const z64test::CollisionMeshBlockOptions& options, bool buildPlanes) {
        const std::vector<std::uint8_t> block = z64test::collisionMeshBlock(source, options);
        m_data = createCollisionMeshData(block.data(), block.size(), &m_allocator, buildPlanes);
    }
    ~CollisionTestMesh() {
        if (m_data != nullptr) m_data->release();
    }
    CollisionTestMesh(const CollisionTestMesh&) = delete;
    CollisionTestMesh& operator=(const CollisionTestMesh&) = delete;

    CCollisionMeshData* data() const { return m_data; }
    bool ok() const { return m_data != nullptr; }
    // Identity placement, scale 1.
    SCollisionMeshInstance instance(bool flip = false) const {
        SCollisionMeshInstance inst;
        inst.meshData = m_data;
        inst.reset();
        inst.flipWinding = flip ? 1 : 0;
        return inst;
    }

private:
    z64test::FailingAllocator m_allocator;
    CCollisionMeshData* m_data = nullptr;
};

}  // namespace mgfx
