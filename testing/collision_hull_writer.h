// Writer of "HLP_" convex hull blocks for tests and fuzz corpora. Functions keep no state.
//
// collisionHullBlock: the 80-byte header (centre at 64), the faces at 80, the vertices on the
// next 16-byte offset as given (hull space, w 0), the eight vertex-octant lists behind them and,
// optionally, the face-octant table on a 16-byte offset. The lists are the simple complete ones:
// every vertex in every vertex list and every face in every face list, or no lists at all.
// Every field can be written wrong on request. Offsets and counts are written as 16 or 32 bits;
// a source too large for them is not the writer's concern.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

struct CollisionHullSource {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

// One octant entry (list offset and length) written in place of the writer's.
struct CollisionHullListEntry {
    int octant = 0;
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
};

struct CollisionHullOptions {
    bool vertexLists = true;
    bool faceLists = true;
    std::array<float, 3> centre{0, 0, 0};

    // Damage, for refusal tests.
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> sizeField;
    std::optional<std::uint32_t> faceCountField;
    std::optional<std::uint32_t> faceOffset;
    std::optional<std::uint32_t> vertexCountField;
    std::optional<std::uint16_t> vertexOffset;
    std::optional<std::uint16_t> faceOctantOffset;
    std::optional<CollisionHullListEntry> vertexListEntry;
    std::optional<CollisionHullListEntry> faceListEntry;  // offset from the face-octant table
    bool faceIndexPastVertices = false;   // the last face's last index names vertexCount
    bool vertexListPastVertices = false;  // the last entry of vertex list 7 names vertexCount
    bool faceListPastFaces = false;       // the last entry of face list 7 names faceCount
    std::optional<std::size_t> length;    // cut (or zero-pad) the block to this many bytes
};

std::vector<std::uint8_t> collisionHullBlock(const CollisionHullSource& hull,
                                             const CollisionHullOptions& options = {});

// Fixtures. The unit cube: vertex i at ((i & 1) ? 0.5 : -0.5, (i & 2) ..., (i & 4) ...) and
// twelve outward triangles, two per face in the face order -x, +x, -y, +y, -z, +z; the +x face is
// (1, 3, 7), (1, 7, 5). The prism: a right prism of sides faces about the y axis, bottom rim
// vertices 0 .. sides - 1 at y = -halfHeight and angle 2 pi i / sides from +x towards +z, top
// rim sides .. 2 sides - 1 at +halfHeight; each side quad is two triangles, each cap a fan from
// its rim's first vertex; every triangle faces outwards.
CollisionHullSource collisionHullCube();
CollisionHullSource collisionHullPrism(std::uint32_t sides, float radius, float halfHeight);

// The convex hull of up to 32 points: every triangle of three points with all the others on or
// behind its plane, facing outwards, over the points that such triangles use (in their given
// order). Points are expected in general position (no four on one plane); jitter them first.
// Fewer than four points, more than 32, or points all on one plane give an empty source.
CollisionHullSource collisionHullFromPoints(const std::vector<std::array<float, 3>>& points);

// Header offsets, for tests that damage a block.
inline constexpr std::size_t kCollisionHullHeaderSize = 80;
inline constexpr std::size_t kCollisionHullVertexOffsetAt = 28;
inline constexpr std::size_t kCollisionHullFaceOctantOffsetAt = 30;
inline constexpr std::size_t kCollisionHullVertexOctantsAt = 32;

}  // namespace z64test
