// Fuzz target of the collision-mesh reader: an accepted file keeps every index inside its
// vertices and every vertex finite; its mesh proxy answers segments, heights and a sweep in a
// space, and everything is released. Decoding reports the vertices and triangles.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/collision/collision_world.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
// The sweep tests every triangle at each advance: only small meshes are swept.
constexpr std::size_t kMaxSweptTriangles = 1024;

using z64test::fuzzCheck;

mgfx::CCollisionMeshData* collisionFuzzLoad(const std::uint8_t* data, std::size_t size) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::getCollisionWorld()->loadMeshData(stream);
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
    fuzzCheck(!mesh->triangles().empty());
    for (const auto& triangle : mesh->triangles()) {
        for (std::uint32_t index : triangle) fuzzCheck(index < mesh->vertices().size());
    }
    for (const auto& vertex : mesh->vertices()) {
        for (float value : vertex) fuzzCheck(std::isfinite(value));
    }

    mgfx::CCollisionWorld& world = *mgfx::getCollisionWorld();
    mgfx::CCollisionSpace* space = world.createSpace(128, nullptr);
    mgfx::SCollisionMesh shape;
    shape.mesh = mesh;
    mgfx::CCollisionProxy* proxy = world.createMeshProxy(shape);
    fuzzCheck(space != nullptr && proxy != nullptr);
    space->addProxy(proxy);
    space->insertBroadPhase(proxy);
    const auto& first = mesh->vertices()[mesh->triangles()[0][0]];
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
    mgfx::CCollisionCharacter* body =
        world.createCharacter({{first[0], first[1] + 10.0f, first[2], 0}, {0, 1, 0, 0}, 1, 1});
    fuzzCheck(body != nullptr);
    space->addCharacter(body);
    if (mesh->triangles().size() <= kMaxSweptTriangles) {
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
    for (const auto& vertex : mesh->vertices()) {
        char line[64];
        std::snprintf(line, sizeof line, "vertex %a %a %a", static_cast<double>(vertex[0]),
                      static_cast<double>(vertex[1]), static_cast<double>(vertex[2]));
        collisionFuzzLine(out, line);
    }
    for (const auto& triangle : mesh->triangles()) {
        collisionFuzzLine(out, "triangle " + std::to_string(triangle[0]) + " " +
                                   std::to_string(triangle[1]) + " " + std::to_string(triangle[2]));
    }
    mesh->release();
    return true;
}
