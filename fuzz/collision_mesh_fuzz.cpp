// Fuzz target of the collision-mesh reader: an accepted file has triangles, every index names a
// vertex inside its block and every named vertex is finite; its mesh proxy answers segments,
// heights and a sweep in a space; its instances' full and yes-or-no ray casts agree, with and
// without back-face culling, on rays from the input's last bytes and on fixed ones (some with
// zero, NaN or infinite components); and everything is released. Decoding reports the vertices up
// to the largest index and the triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/collision_world.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
// The sweep tests every triangle at each advance: only small meshes are swept.
constexpr std::size_t kMaxSweptTriangles = 1024;
constexpr std::size_t kMaxRays = 8;

using z64test::fuzzCheck;

mgfx::CCollisionMeshData* collisionFuzzLoad(const std::uint8_t* data, std::size_t size) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::getCollisionWorld()->loadMeshData(stream);
}

// One more than the largest index.
std::uint32_t collisionFuzzVertexCount(const mgfx::CCollisionMeshData& mesh) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < 3 * mesh.triangleCount(); ++i) {
        count = std::max<std::uint32_t>(count, mesh.indices()[i] + 1u);
    }
    return count;
}

// Rays from the input's last bytes and fixed ones aimed at 'aim', against the instance as given
// and scaled, turned and moved.
void collisionFuzzRays(mgfx::SCollisionMeshInstance instance, const std::uint8_t* data,
                       std::size_t size, const Vector4& aim) {
    const std::size_t tail = 24 * kMaxRays;
    const std::vector<mgfx::SCollisionRay> rays =
        z64fuzz::rayProbes(data, size, size > tail ? size - tail : 0, kMaxRays, aim, 100.0f);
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

void collisionFuzzLine(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    mgfx::CCollisionMeshData* mesh = collisionFuzzLoad(data, size);
    if (mesh == nullptr) return 0;
    fuzzCheck(mesh->triangleCount() > 0);
    const std::uint32_t vertexCount = collisionFuzzVertexCount(*mesh);
    const auto vertexEnd = reinterpret_cast<const std::uint8_t*>(mesh->vertices() + vertexCount);
    fuzzCheck(vertexEnd <= mesh->block() + mesh->blockLength());
    for (std::uint32_t i = 0; i < 3 * mesh->triangleCount(); ++i) {
        const Vector4& vertex = mesh->vertices()[mesh->indices()[i]];
        fuzzCheck(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
    }
    mgfx::CCollisionWorld& world = *mgfx::getCollisionWorld();
    mgfx::CCollisionSpace* space = world.createSpace(128, nullptr);
    mgfx::SCollisionMeshInstance shape;
    shape.matrix = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    shape.meshData = mesh;
    mgfx::CCollisionProxy* proxy = world.createMeshProxy(shape);
    fuzzCheck(space != nullptr && proxy != nullptr);
    space->addProxy(proxy);
    space->insertBroadPhase(proxy);
    const float* first = mesh->vertices()[mesh->indices()[0]].data();
    mgfx::SCollisionRayQuery query;
    query.start = Vector4{first[0], first[1] + 100.0f, first[2], 0.0f};
    query.end = Vector4{first[0], first[1] - 100.0f, first[2], 0.0f};
    if (space->castRay(query)) {
        fuzzCheck(query.hitProxy == proxy && query.hitFraction >= 0.0f &&
                  query.hitFraction <= 1.0f);
    }
    const float height =
        space->heightQuery(first[0], first[2], 0, first[1] - 1.0f, first[1] + 1.0f);
    fuzzCheck(height == 3.4028235e38f || (height >= first[1] - 1.0f && height <= first[1] + 1.0f));
    collisionFuzzRays(shape, data, size, {first[0], first[1], first[2], 1.0f});
    mgfx::CCollisionCharacter* body =
        world.createCharacter({{first[0], first[1] + 10.0f, first[2], 0}, {0, 1, 0, 0}, 1, 1});
    fuzzCheck(body != nullptr);
    space->addCharacter(body);
    if (mesh->triangleCount() <= kMaxSweptTriangles) {
        float fraction = -1.0f;
        space->sweepFraction(fraction, body, {0.0f, -20.0f, 0.0f, 0.0f});
        fuzzCheck(fraction >= 0.0f && fraction <= 1.0f);
    }

    fuzzCheck(space->release() == 0);
    fuzzCheck(body->release() == 0);
    fuzzCheck(proxy->release() == 0);
    fuzzCheck(mesh->release() == 0);
    return 0;
}

// The mesh as text lines: each vertex's float bits, then each triangle's indices.
bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    mgfx::CCollisionMeshData* mesh = collisionFuzzLoad(data, size);
    if (mesh == nullptr) return false;
    out.clear();
    for (std::uint32_t i = 0, n = collisionFuzzVertexCount(*mesh); i < n; ++i) {
        const Vector4& vertex = mesh->vertices()[i];
        char line[64];
        std::snprintf(line, sizeof line, "vertex %a %a %a", static_cast<double>(vertex.x),
                      static_cast<double>(vertex.y), static_cast<double>(vertex.z));
        collisionFuzzLine(out, line);
    }
    for (std::uint32_t t = 0; t < mesh->triangleCount(); ++t) {
        const std::uint16_t* triangle = mesh->triangleIndices(t);
        collisionFuzzLine(out, "triangle " + std::to_string(triangle[0]) + " " +
                                   std::to_string(triangle[1]) + " " + std::to_string(triangle[2]));
    }
    mesh->release();
    return true;
}
