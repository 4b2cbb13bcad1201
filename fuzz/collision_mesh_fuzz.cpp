// Fuzz target of the collision-file loader: any bytes as an "OC9V" file of any content kind, read
// through the world's stream reader and its memory reader, which must agree. An accepted set
// holds one mesh proxy over its mesh data (content kind 1), one hull proxy over its hull data
// (kind 2) or primitives only, at most one per entry; mesh data has triangles, every index names
// a vertex inside its block and every named vertex is finite. Each proxy answers its bounds,
// its centre, the containment of points from the input and ray casts from the input (a full hit
// is a yes of the kind's yes-or-no test; a mesh instance's two casts agree exactly, with finite
// answers, with and without back-face culling); a proxy retained past its set lives
// on; and releasing everything and the world leaves the allocator empty. Decoding reports each
// proxy's kind with its centre (and a primitive's half extents), then the mesh's vertices up to
// the largest index and its triangles, or the hull's vertices and faces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_collision_mesh {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::size_t kMaxRays = 8;
constexpr std::size_t kMaxPoints = 8;

using z64test::fuzzCheck;

// The graphics system the world joins: made once, kept for the process.
void collisionFuzzSystem() {
    static z64test::BareSystem* system = new z64test::BareSystem();
    (void)system;
}

// A world over its own allocator for one input; everything must be given back at the end. Both
// sets of an input fit in the first pool block (at most 127 proxies each).
class CollisionFuzzWorld {
public:
    CollisionFuzzWorld() {
        collisionFuzzSystem();
        m_world = mgfx::CCollisionWorld::create(&m_allocator, 1, nullptr, 256, false);
        fuzzCheck(m_world != nullptr);
    }
    ~CollisionFuzzWorld() {
        fuzzCheck(m_world->release() == 0);
        fuzzCheck(m_allocator.live() == 0);
    }
    CollisionFuzzWorld(const CollisionFuzzWorld&) = delete;
    CollisionFuzzWorld& operator=(const CollisionFuzzWorld&) = delete;
    mgfx::CCollisionWorld& operator*() const { return *m_world; }
    long live() const { return m_allocator.live(); }

private:
    z64test::FailingAllocator m_allocator;
    mgfx::CCollisionWorld* m_world = nullptr;
};

mgfx::CCollisionObjectSet* collisionFuzzStream(mgfx::CCollisionWorld& world,
                                               const std::uint8_t* data, std::size_t size) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return world.loadMeshData(stream);
}

// One more than the largest index.
std::uint32_t collisionFuzzVertexCount(const mgfx::CCollisionMeshData& mesh) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < 3 * mesh.triangleCount(); ++i) {
        count = std::max<std::uint32_t>(count, mesh.indices()[i] + 1u);
    }
    return count;
}

void collisionFuzzCheckMesh(const mgfx::CCollisionMeshData& mesh) {
    fuzzCheck(mesh.triangleCount() > 0);
    const std::uint32_t vertexCount = collisionFuzzVertexCount(mesh);
    const auto vertexEnd = reinterpret_cast<const std::uint8_t*>(mesh.vertices() + vertexCount);
    fuzzCheck(vertexEnd <= mesh.block() + mesh.blockLength());
    for (std::uint32_t i = 0; i < 3 * mesh.triangleCount(); ++i) {
        const Vector4& vertex = mesh.vertices()[mesh.indices()[i]];
        fuzzCheck(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
    }
}

bool collisionFuzzSameBits(const Vector4& a, const Vector4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The two readers' sets: the same proxies with the same answers, over equal data.
void collisionFuzzCheckSame(const mgfx::CCollisionObjectSet* a,
                            const mgfx::CCollisionObjectSet* b) {
    fuzzCheck((a == nullptr) == (b == nullptr));
    if (a == nullptr) return;
    fuzzCheck(a->getProxyCount() == b->getProxyCount());
    fuzzCheck(a->getProxyCapacity() == b->getProxyCapacity());
    for (std::uint32_t i = 0; i < a->getProxyCount(); ++i) {
        const mgfx::CCollisionProxy* p = a->getProxy(i);
        const mgfx::CCollisionProxy* q = b->getProxy(i);
        fuzzCheck(p->getShapeKind() == q->getShapeKind());
        fuzzCheck(collisionFuzzSameBits(p->getPosition(), q->getPosition()));
        fuzzCheck(collisionFuzzSameBits(p->getHalfExtents(), q->getHalfExtents()));
    }
    fuzzCheck((a->getMeshData() == nullptr) == (b->getMeshData() == nullptr));
    if (const mgfx::CCollisionMeshData* m = a->getMeshData()) {
        const mgfx::CCollisionMeshData* n = b->getMeshData();
        fuzzCheck(m->blockLength() == n->blockLength());
        fuzzCheck(std::memcmp(m->block(), n->block(), m->blockLength()) == 0);
    }
    fuzzCheck((a->getPolyhedronData() == nullptr) == (b->getPolyhedronData() == nullptr));
    if (const mgfx::CCollisionConvexData* h = a->getPolyhedronData()) {
        const mgfx::CCollisionConvexData* k = b->getPolyhedronData();
        fuzzCheck(h->size() == k->size());
        fuzzCheck(std::memcmp(h->block(), k->block(), h->size()) == 0);
    }
}

bool collisionFuzzRayHits(const mgfx::CCollisionProxy& proxy, const mgfx::SCollisionRay& ray) {
    switch (proxy.getShapeKind()) {
        case 0:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionBox>(), ray);
        case 1:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionSphere>(), ray);
        case 2:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionCylinder>(), ray);
        case 3:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionCapsule>(), ray);
        case 5:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionConvex>(), ray);
        default:
            return mgfx::rayHits(proxy.description<mgfx::SCollisionMeshInstance>(), ray);
    }
}

// A mesh instance's full and yes-or-no casts, as given and scaled, turned and moved.
void collisionFuzzMeshRays(mgfx::SCollisionMeshInstance instance,
                           const std::vector<mgfx::SCollisionRay>& rays) {
    for (int placed = 0; placed < 2; ++placed) {
        for (const mgfx::SCollisionRay& ray : rays) {
            for (std::uint8_t cull : {0, 1}) {
                mgfx::SCollisionRayOptions options;
                options.cullBackFaces = cull;
                z64fuzz::checkRayCast(
                    ray,
                    [&](Vector4& point, Vector4& normal) {
                        return mgfx::castRay(point, normal, instance, ray, &options);
                    },
                    mgfx::rayHits(instance, ray, &options), true);
            }
        }
        instance.scaleBy({2.0f, 2.0f, 2.0f, 0.0f});
        instance.setOrientation({0.3f, -0.5f, 0.1f, 0.806f});
        instance.matrix.m[13] = -3.0f;
    }
}

void collisionFuzzProxy(const mgfx::CCollisionProxy& proxy, const std::uint8_t* data,
                        std::size_t size) {
    mgfx::SCollisionAABB bounds;
    proxy.computeBounds(bounds);
    // NaN corners pass. A mesh's bounds come from the root box its file gives, unordered or not.
    if (proxy.getShapeKind() != 6) {
        fuzzCheck(!(bounds.min.x > bounds.max.x) && !(bounds.min.y > bounds.max.y) &&
                  !(bounds.min.z > bounds.max.z));
    }
    const Vector4 centre = proxy.getPosition();
    fuzzCheck(centre.w == 1.0f);
    // The loader takes primitives with finite numbers and sizes only: each holds its centre.
    if (proxy.getShapeKind() <= 3) fuzzCheck(proxy.containsPoint(centre));
    const std::size_t tail = 24 * kMaxRays;
    const std::size_t from = size > tail ? size - tail : 0;
    for (const Vector4& point : z64fuzz::vectorProbes(data, size, from, kMaxPoints)) {
        (void)proxy.containsPoint(Vector4{point.x, point.y, point.z, 1.0f});
    }
    const std::vector<mgfx::SCollisionRay> rays =
        z64fuzz::rayProbes(data, size, from, kMaxRays, centre, 100.0f);
    for (const mgfx::SCollisionRay& ray : rays) {
        Vector4 point{0, 0, 0, 0}, normal{0, 0, 0, 0};
        const bool hit = proxy.raycast(point, normal, ray);
        const Vector4& d = ray.direction;
        if (!z64fuzz::finiteProbe(ray.origin) || !z64fuzz::finiteProbe(d) ||
            (d.x == 0 && d.y == 0 && d.z == 0)) {
            fuzzCheck(!hit);
        }
        // Shapes of extreme sizes may answer points and normals that are not numbers; a hit
        // must still be one of the kind's yes-or-no test.
        if (hit) fuzzCheck(point.w == 1.0f && collisionFuzzRayHits(proxy, ray));
    }
    if (proxy.getShapeKind() == 6) {
        collisionFuzzMeshRays(proxy.description<mgfx::SCollisionMeshInstance>(), rays);
    }
}

void collisionFuzzCheckSet(const mgfx::CCollisionObjectSet& set, const std::uint8_t* data,
                           std::size_t size) {
    const std::uint8_t kind = data[11];
    fuzzCheck(set.getProxyCount() <= set.getProxyCapacity());
    fuzzCheck(set.getProxyCapacity() == data[10]);
    if (kind == 1) {
        fuzzCheck(set.getProxyCount() == 1 && set.getMeshData() != nullptr);
        fuzzCheck(set.getProxy(0)->getShapeKind() == 6);
        fuzzCheck(set.getProxy(0)->description<mgfx::SCollisionMeshInstance>().meshData ==
                  set.getMeshData());
        collisionFuzzCheckMesh(*set.getMeshData());
    } else if (kind == 2) {
        fuzzCheck(set.getProxyCount() == 1 && set.getPolyhedronData() != nullptr);
        fuzzCheck(set.getProxy(0)->getShapeKind() == 5);
    } else {
        fuzzCheck(set.getMeshData() == nullptr && set.getPolyhedronData() == nullptr);
    }
    for (std::uint32_t i = 0; i < set.getProxyCount(); ++i) {
        const mgfx::CCollisionProxy* proxy = set.getProxy(i);
        fuzzCheck(proxy->getRefCount() == 1 && proxy->space() == nullptr);
        fuzzCheck(proxy->getGroup() == 0 && proxy->getMask() == 0);
        if (kind != 1 && kind != 2) fuzzCheck(proxy->getShapeKind() <= 3);
        collisionFuzzProxy(*proxy, data, size);
    }
}

void collisionFuzzLine(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

std::string collisionFuzzTriple(const char* what, float x, float y, float z) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %a %a %a", what, static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    return line;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(collision_mesh)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    CollisionFuzzWorld world;
    const long before = world.live();
    mgfx::CCollisionObjectSet* streamed = collisionFuzzStream(*world, data, size);
    mgfx::CCollisionObjectSet* set = (*world).loadMeshDataFromMemory(data, size);
    collisionFuzzCheckSame(streamed, set);
    if (streamed != nullptr) fuzzCheck(streamed->release() == 0);
    if (set == nullptr) {
        fuzzCheck(world.live() == before);
        return 0;
    }
    collisionFuzzCheckSet(*set, data, size);
    mgfx::CCollisionProxy* kept = set->getProxyCount() > 0 ? set->getProxy(0) : nullptr;
    if (kept != nullptr) kept->addRef();
    fuzzCheck(set->release() == 0);
    if (kept != nullptr) {
        fuzzCheck(kept->getRefCount() == 1);
        collisionFuzzProxy(*kept, data, size);
        fuzzCheck(kept->release() == 0);
    }
    fuzzCheck(world.live() == before);
    return 0;
}

// Each proxy's kind and centre, a primitive's half extents; then the mesh's vertices and
// triangles or the hull's vertices and faces.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    CollisionFuzzWorld world;
    mgfx::CCollisionObjectSet* set = (*world).loadMeshDataFromMemory(data, size);
    if (set == nullptr) return false;
    static const char* const kKinds[] = {"box",      "sphere",     "cylinder", "capsule",
                                         "triangle", "polyhedron", "mesh",     "height field"};
    out.clear();
    collisionFuzzLine(out, "proxies " + std::to_string(set->getProxyCount()));
    for (std::uint32_t i = 0; i < set->getProxyCount(); ++i) {
        const mgfx::CCollisionProxy* proxy = set->getProxy(i);
        const Vector4 c = proxy->getPosition();
        std::string line = collisionFuzzTriple(kKinds[proxy->getShapeKind() & 7], c.x, c.y, c.z);
        if (proxy->getShapeKind() <= 3) {
            const Vector4 h = proxy->getHalfExtents();
            line += collisionFuzzTriple(" half", h.x, h.y, h.z);
        }
        collisionFuzzLine(out, line);
    }
    if (const mgfx::CCollisionMeshData* mesh = set->getMeshData()) {
        for (std::uint32_t i = 0, n = collisionFuzzVertexCount(*mesh); i < n; ++i) {
            const Vector4& v = mesh->vertices()[i];
            collisionFuzzLine(out, collisionFuzzTriple("vertex", v.x, v.y, v.z));
        }
        for (std::uint32_t t = 0; t < mesh->triangleCount(); ++t) {
            const std::uint16_t* triangle = mesh->triangleIndices(t);
            collisionFuzzLine(out, "triangle " + std::to_string(triangle[0]) + " " +
                                       std::to_string(triangle[1]) + " " +
                                       std::to_string(triangle[2]));
        }
    }
    if (const mgfx::CCollisionConvexData* hull = set->getPolyhedronData()) {
        for (std::uint32_t i = 0; i < hull->vertexCount(); ++i) {
            const Vector4 v = hull->vertex(i);
            collisionFuzzLine(out, collisionFuzzTriple("vertex", v.x, v.y, v.z));
        }
        for (std::uint32_t f = 0; f < hull->faceCount(); ++f) {
            std::uint16_t face[3];
            hull->face(f, face);
            collisionFuzzLine(out, "face " + std::to_string(face[0]) + " " +
                                       std::to_string(face[1]) + " " + std::to_string(face[2]));
        }
    }
    set->release();
    return true;
}

}  // namespace z64fuzz_collision_mesh
