// Fuzz target of the hull loaders: the block creator and the stream reader agree on every input;
// an accepted hull answers support, containment, nearest point, facing feature and bounds, at
// rest and placed, in directions and points taken from the bytes behind the block (or fixed
// ones), with every index inside its table; its full and yes-or-no ray casts agree on rays from
// those bytes and on fixed ones (some with zero, NaN or infinite components); at the end nothing
// is left allocated. Decoding
// reports the vertices, faces and the support vertex of each diagonal direction.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_collision_hull {

namespace {

constexpr std::size_t kMaxInput = 1 << 17;
constexpr std::size_t kMaxProbes = 64;
constexpr std::size_t kMaxRays = 32;

using z64test::fuzzCheck;

std::uint32_t hullFuzzWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

struct HullFuzzProbes {
    std::vector<Vector4> vectors;
    std::vector<mgfx::SCollisionRay> rays;
};

// From inside, the yes-or-no form answers yes at once while the full cast looks for the exit:
// the two agree exactly only for an origin outside.
void hullFuzzRays(const mgfx::SCollisionConvex& hull, const HullFuzzProbes& probes) {
    for (const mgfx::SCollisionRay& ray : probes.rays) {
        z64fuzz::checkRayCast(
            ray,
            [&](Vector4& point, Vector4& normal) {
                return mgfx::castRay(point, normal, hull, ray);
            },
            mgfx::rayHits(hull, ray), !hull.containsPoint(ray.origin));
    }
}

void hullFuzzQueries(const mgfx::SCollisionConvex& hull, const HullFuzzProbes& fuzzProbes) {
    hullFuzzRays(hull, fuzzProbes);
    const std::vector<Vector4>& probes = fuzzProbes.vectors;
    const mgfx::CCollisionConvexData& data = *hull.hullData;
    for (const Vector4& v : probes) {
        Vector4 point;
        std::int32_t index = -1;
        hull.support(point, v, &index);
        fuzzCheck(index >= 0 && static_cast<std::uint32_t>(index) < data.vertexCount());
        (void)hull.containsPoint(v);
        hull.closestPoint(point, v, &index);
        fuzzCheck(index >= 0 && static_cast<std::uint32_t>(index) < data.faceCount());
        mgfx::SCollisionFeature feature;
        std::int32_t indices[3] = {-1, -1, -1};
        hull.featureInDirectionWithIndices(feature, v, indices);
        fuzzCheck(feature.count >= 1 && feature.count <= 3);
        for (int k = 0; k < feature.count; ++k) {
            fuzzCheck(indices[k] >= 0 &&
                      static_cast<std::uint32_t>(indices[k]) < data.vertexCount());
        }
        data.extremeVertices(feature, v);
        fuzzCheck(feature.count >= 0 && feature.count <= 3 &&
                  static_cast<std::uint32_t>(feature.count) <= data.vertexCount());
    }
    mgfx::SCollisionAABB bounds;
    hull.computeBounds(bounds);
    (void)hull.halfSize();
    (void)hull.orientation();
}

void hullFuzzPlaced(mgfx::CCollisionConvexData* data, const HullFuzzProbes& probes) {
    mgfx::SCollisionConvex hull;
    hull.hullData = data;
    hullFuzzQueries(hull, probes);
    hull.scaleBy({2.5f, 2.5f, 2.5f, 0});
    hull.setOrientation({0.3f, -0.5f, 0.1f, 0.806f});
    hull.setCentre({4, -1, 2, 0});
    hullFuzzQueries(hull, probes);
}

mgfx::CCollisionConvexData* hullFuzzCreate(const std::uint8_t* data, std::size_t size,
                                           mgfx::IMemoryAllocator* allocator) {
    return mgfx::createCollisionPolyhedronData(data, size, allocator);
}

void hullFuzzLine(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(collision_hull)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::FailingAllocator allocator;
    mgfx::CCollisionConvexData* made = hullFuzzCreate(data, size, &allocator);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CCollisionConvexData* read = mgfx::readCollisionPolyhedronData(stream, &allocator);
    fuzzCheck((made == nullptr) == (read == nullptr));
    if (made != nullptr) {
        fuzzCheck(made->getRefCount() == 1 && made->size() == read->size());
        fuzzCheck(std::memcmp(made->block(), read->block(), made->size()) == 0);
        fuzzCheck(made->vertexCount() >= 1 && made->faceCount() >= 1);
        const std::size_t behind = hullFuzzWord(data + 12);
        HullFuzzProbes probes;
        probes.vectors = z64fuzz::vectorProbes(data, size, behind, kMaxProbes);
        mgfx::SCollisionConvex atRest;
        atRest.hullData = made;
        mgfx::SCollisionAABB bounds;
        atRest.computeBounds(bounds);
        const Vector4 aim{0.5f * bounds.max.x + 0.5f * bounds.min.x,
                          0.5f * bounds.max.y + 0.5f * bounds.min.y,
                          0.5f * bounds.max.z + 0.5f * bounds.min.z, 1.0f};
        const float reach =
            1.0f + std::fmax(bounds.max.x - bounds.min.x,
                             std::fmax(bounds.max.y - bounds.min.y, bounds.max.z - bounds.min.z));
        probes.rays = z64fuzz::rayProbes(data, size, behind, kMaxRays, aim, reach);
        hullFuzzPlaced(made, probes);
        fuzzCheck(made->release() == 0);
        fuzzCheck(read->release() == 0);
    }
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// The hull as text lines: the counts, each vertex's floats, each face's indices, then the
// support vertex of direction (+-1, +-1, +-1) for each octant.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    z64test::FailingAllocator allocator;
    mgfx::CCollisionConvexData* hull = hullFuzzCreate(data, size, &allocator);
    if (hull == nullptr) return false;
    out.clear();
    hullFuzzLine(out, "vertices " + std::to_string(hull->vertexCount()) + " faces " +
                          std::to_string(hull->faceCount()));
    for (std::uint32_t i = 0; i < hull->vertexCount(); ++i) {
        const Vector4 v = hull->vertex(i);
        char line[96];
        std::snprintf(line, sizeof line, "vertex %a %a %a", static_cast<double>(v.x),
                      static_cast<double>(v.y), static_cast<double>(v.z));
        hullFuzzLine(out, line);
    }
    for (std::uint32_t i = 0; i < hull->faceCount(); ++i) {
        std::uint16_t face[3];
        hull->face(i, face);
        hullFuzzLine(out, "face " + std::to_string(face[0]) + " " + std::to_string(face[1]) + " " +
                              std::to_string(face[2]));
    }
    mgfx::SCollisionConvex shape;
    shape.hullData = hull;
    for (int o = 0; o < 8; ++o) {
        Vector4 point;
        std::int32_t index = -1;
        shape.support(
            point, {(o & 1) ? 1.0f : -1.0f, (o & 2) ? 1.0f : -1.0f, (o & 4) ? 1.0f : -1.0f, 0.0f},
            &index);
        hullFuzzLine(out, "support " + std::to_string(o) + " " + std::to_string(index));
    }
    hull->release();
    return allocator.live() == 0;
}

}  // namespace z64fuzz_collision_hull
