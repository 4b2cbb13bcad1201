// Writer of "OC9V" collision files for tests and fuzz corpora: the file header and one
// triangle-mesh block with a single leaf node over every triangle, the triangle table and the
// vertex table (no plane table). Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace z64test {

struct CollisionMeshSource {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

std::vector<std::uint8_t> collisionMeshFile(const CollisionMeshSource& mesh);

// Offsets inside the file, for tests that damage it.
inline constexpr std::size_t kCollisionFileBlockAt = 16;
inline constexpr std::size_t kCollisionBlockTriangleCountAt = 16 + 24;
inline constexpr std::size_t kCollisionBlockVertexOffsetAt = 16 + 36;

}  // namespace z64test
