// Test support: hull data made from a written block through the loader, with its own failing
// allocator (nothing fails), released at the end of the test.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_hull_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {

class CollisionTestHull {
public:
    explicit CollisionTestHull(const z64test::CollisionHullSource& source,
                               const z64test::CollisionHullOptions& options = {})
        : m_bytes(z64test::collisionHullBlock(source, options)) {
        m_data = createCollisionPolyhedronData(m_bytes.data(), m_bytes.size(), &m_allocator);
    }
    ~CollisionTestHull() {
        if (m_data != nullptr) m_data->release();
    }
    CollisionTestHull(const CollisionTestHull&) = delete;
    CollisionTestHull& operator=(const CollisionTestHull&) = delete;

    CCollisionConvexData* data() const { return m_data; }
    bool ok() const { return m_data != nullptr; }
    // The block the data was loaded from.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // In its own space: identity matrix, scale 1; worldBounds left alone.
    SCollisionConvex shape() const {
        SCollisionConvex c;
        c.hullData = m_data;
        return c;
    }
    // Placed by m with the given scale; worldBounds left alone.
    SCollisionConvex placed(const Matrix4& m, float scale = 1.0f) const {
        SCollisionConvex c = shape();
        c.matrix = m;
        c.scale = scale;
        return c;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    z64test::FailingAllocator m_allocator;
    CCollisionConvexData* m_data = nullptr;
};

}  // namespace mgfx
