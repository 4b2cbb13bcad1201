// The collision world: makers of spaces, bodies, proxies and mesh data.
#include "gfx/collision/collision_world.h"

#include <atomic>
#include <cmath>
#include <new>

#include "gfx/collision/height_field.h"

namespace mgfx {
namespace {

CCollisionWorld::SpaceFactory g_spaceFactory = nullptr;
std::atomic<bool> g_worldPresent{true};

bool worldFinite(float value) { return std::isfinite(value); }

bool worldFiniteSize(float value) { return std::isfinite(value) && value >= 0.0f; }

cgeo::V3 worldAxis(const Vector4& axis) { return cgeo::normalized(cgeo::v3(axis.data())); }

}  // namespace

CCollisionWorld* getCollisionWorld() {
    static CCollisionWorld world;
    return &world;
}

bool hasCollisionWorld() { return g_worldPresent.load(std::memory_order_acquire); }

void setCollisionWorldPresentForTests(bool present) {
    g_worldPresent.store(present, std::memory_order_release);
}

void CCollisionWorld::setSpaceFactory(SpaceFactory factory) { g_spaceFactory = factory; }

CCollisionSpace* CCollisionWorld::createSpace(std::uint32_t capacity, const float* bounds) {
    if (g_spaceFactory != nullptr) return g_spaceFactory(capacity, bounds);
    CCollisionSpace* space = new (std::nothrow) CCollisionSpace();
    if (space != nullptr) space->addRef();
    return space;
}

CCollisionCharacter* CCollisionWorld::createCharacter(const SCollisionCapsule& capsule) {
    SCollisionCapsule upright = capsule;
    upright.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    CCollisionProxy* proxy = createCapsuleProxy(upright);
    if (proxy == nullptr) return nullptr;
    CCollisionCharacter* character = new (std::nothrow) CCollisionCharacter(proxy);
    if (character == nullptr) {
        proxy->release();
        return nullptr;
    }
    character->addRef();
    return character;
}

CCollisionProxy* CCollisionWorld::createBoxProxy(const SCollisionBox& box) {
    for (int i = 0; i < 3; ++i) {
        if (!worldFiniteSize(box.halfExtents.data()[i])) return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeBox);
    if (proxy == nullptr) return nullptr;
    for (int i = 0; i < 3; ++i) proxy->m_basis.r[i] = cgeo::normalized(cgeo::v3(box.axes[i].data()));
    proxy->m_halfExtents = cgeo::v3(box.halfExtents.data());
    proxy->addRef();
    proxy->setPosition(Vector4{box.centre.x, box.centre.y, box.centre.z, 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createSphereProxy(const SCollisionSphere& sphere) {
    if (!worldFiniteSize(sphere.radius)) return nullptr;
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeSphere);
    if (proxy == nullptr) return nullptr;
    proxy->m_radius = sphere.radius;
    proxy->addRef();
    proxy->setPosition(sphere.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createCylinderProxy(const SCollisionCylinder& cylinder) {
    if (!worldFiniteSize(cylinder.radius) || !worldFiniteSize(cylinder.halfHeight)) {
        return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeCylinder);
    if (proxy == nullptr) return nullptr;
    proxy->m_axis = worldAxis(cylinder.axis);
    proxy->m_half = cylinder.halfHeight;
    proxy->m_radius = cylinder.radius;
    proxy->addRef();
    proxy->setPosition(cylinder.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createCapsuleProxy(const SCollisionCapsule& capsule) {
    if (!worldFiniteSize(capsule.radius) || !worldFiniteSize(capsule.halfLength)) {
        return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeCapsule);
    if (proxy == nullptr) return nullptr;
    proxy->m_axis = worldAxis(capsule.axis);
    proxy->m_half = capsule.halfLength;
    proxy->m_radius = capsule.radius;
    proxy->addRef();
    proxy->setPosition(capsule.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createTriangleProxy(const SCollisionTriangle& triangle) {
    for (const Vector4& v : triangle.vertices) {
        if (!worldFinite(v.x) || !worldFinite(v.y) || !worldFinite(v.z)) return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeTriangle);
    if (proxy == nullptr) return nullptr;
    const cgeo::V3 first = cgeo::v3(triangle.vertices[0].data());
    for (int i = 0; i < 3; ++i)
        proxy->m_triangle[i] = cgeo::v3(triangle.vertices[i].data()) - first;
    proxy->addRef();
    proxy->setPosition(Vector4{first.x, first.y, first.z, 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createMeshProxy(const SCollisionMesh& mesh) {
    if (mesh.mesh == nullptr || !worldFinite(mesh.scale)) return nullptr;
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeMesh);
    if (proxy == nullptr) return nullptr;
    for (int i = 0; i < 3; ++i) {
        proxy->m_basis.r[i] = cgeo::v3(mesh.transform + 4 * i) * mesh.scale;
    }
    proxy->m_mesh = mesh.mesh;
    mesh.mesh->addRef();
    proxy->addRef();
    proxy->setPosition(Vector4{mesh.transform[12], mesh.transform[13], mesh.transform[14], 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createHeightFieldProxy(const SCollisionHeightFieldShape& field) {
    if (field.field == nullptr) return nullptr;
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeHeightField);
    if (proxy == nullptr) return nullptr;
    proxy->m_field = field.field;
    field.field->addRef();
    proxy->addRef();
    return proxy;
}

CCollisionMeshData* CCollisionWorld::loadMeshData(IInputStream& stream) {
    return readCollisionMesh(stream);
}

}  // namespace mgfx
