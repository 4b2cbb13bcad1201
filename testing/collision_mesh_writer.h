// Writer of "OC9V" collision files and "HVB_" triangle-mesh blocks for tests and fuzz corpora.
// Functions keep no state.
//
// collisionMeshFile: the file header and one block with a single leaf node over every triangle,
// the triangle table and the vertex table (no plane table).
// collisionMeshBlock: the block alone with a median-split bounding-box tree (children
// consecutive and after their parent), u16 index triples, vertices and an optional plane
// table, every field writable wrong on request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

struct CollisionMeshSource {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

std::vector<std::uint8_t> collisionMeshFile(const CollisionMeshSource& mesh);

struct CollisionMeshBlockOptions {
    // A node holding at most this many triangles is a leaf.
    std::uint32_t leafSize = 4;
    // Children per interior node, 1 to 8 (the triangles are split into this many runs along
    // the longest axis of their centroids).
    std::uint32_t children = 2;
    bool planes = false;

    // Damage, for refusal tests.
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> lengthField;
    std::optional<std::uint32_t> nodeOffset;
    std::optional<std::uint32_t> triangleCountField;
    std::optional<std::uint32_t> triangleOffset;
    std::optional<std::uint32_t> vertexOffset;
    std::optional<std::uint32_t> planeOffset;
    bool nineChildren = false;         // the root gets a ninth child
    bool childBeforeParent = false;    // a child offset points back to the root
    bool sharedChild = false;          // two parents name the same child
    bool indexPastVertices = false;    // one index names the vertex after the last
    bool leafRangePastTriangles = false;
    std::optional<std::size_t> length;  // cut (or zero-pad) the block to this many bytes
};

std::vector<std::uint8_t> collisionMeshBlock(const CollisionMeshSource& mesh,
                                             const CollisionMeshBlockOptions& options = {});

// Fixtures: a flat floor of 2 x cells x cells triangles at y = 0 over [-size, size]^2 facing
// +y; a closed box room (twelve triangles facing inwards) of half extents h; a two-level tree
// source (enough triangles for a root with children of leaves at leafSize 4).
CollisionMeshSource collisionMeshFloor(std::uint32_t cells, float size);
CollisionMeshSource collisionMeshBoxRoom(float h);
CollisionMeshSource collisionMeshTwoLevels();

// Offsets inside the file, for tests that damage it.
inline constexpr std::size_t kCollisionFileBlockAt = 16;
inline constexpr std::size_t kCollisionBlockTriangleCountAt = 16 + 24;
inline constexpr std::size_t kCollisionBlockVertexOffsetAt = 16 + 36;

}  // namespace z64test
