// Writer of "OC9V" collision files and "HVB_" triangle-mesh blocks for tests and fuzz corpora.
// Functions keep no state.
//
// collisionMeshFile: the file header and one block with a single leaf node over every triangle,
// the triangle table and the vertex table (no plane table).
// collisionListFile and collisionBlockFile: the file header (every field writable wrong), extra
// header bytes, then a primitive list (type bytes, then the entries packed at their sizes) or
// one embedded block of content kind 1 ("HVB_") or 2 ("HLP_", collision_hull_writer.h).
// collisionFilePackage: files as the entries of a compressed package (package_writer.h).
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

// One entry of a primitive list: its type byte and its packed bytes (a box 80, a sphere 20, a
// cylinder or capsule 40; none for any other type, which takes no entry).
struct CollisionFileEntry {
    std::int8_t type = 0;
    std::vector<std::uint8_t> bytes;
};
using CollisionVec3 = std::array<float, 3>;
// Vectors are written with w 0.
CollisionFileEntry collisionBoxEntry(const CollisionVec3& centre,
                                     const std::array<CollisionVec3, 3>& axes,
                                     const CollisionVec3& halfExtents);
CollisionFileEntry collisionSphereEntry(const CollisionVec3& centre, float radius);
CollisionFileEntry collisionCylinderEntry(const CollisionVec3& centre, const CollisionVec3& axis,
                                          float halfHeight, float radius);
CollisionFileEntry collisionCapsuleEntry(const CollisionVec3& centre, const CollisionVec3& axis,
                                         float halfLength, float radius);
CollisionFileEntry collisionUnknownEntry(std::int8_t type);

struct CollisionFileOptions {
    std::vector<std::uint8_t> extraHeader;  // behind the 16-byte header, length at byte 9
    std::vector<std::uint8_t> trailing;     // behind the body, inside the total length

    // Damage, for refusal tests; each replaces the written field.
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> version;
    std::optional<std::uint8_t> extraLength;  // the signed byte as written: 0x80 is -128
    std::optional<std::uint8_t> entryCount;   // 0xFF is -1, 0x80 is -128
    std::optional<std::uint8_t> contentKind;
    std::optional<std::uint32_t> totalLength;
};

// Entry count: the number of entries; content kind 0.
std::vector<std::uint8_t> collisionListFile(const std::vector<CollisionFileEntry>& entries,
                                            const CollisionFileOptions& options = {});
// Entry count 1; content kind 1 for a mesh block, 2 for a hull block.
std::vector<std::uint8_t> collisionBlockFile(std::uint8_t contentKind,
                                             const std::vector<std::uint8_t>& block,
                                             const CollisionFileOptions& options = {});
// Entries "part0.oc9", "part1.oc9", ... in order.
std::vector<std::uint8_t> collisionFilePackage(const std::vector<std::vector<std::uint8_t>>& files);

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

// A random triangle soup, the same for the same seed: `triangles` triangles (at most 21845),
// three vertices of their own each, their centres in [-extent, extent]^3 and their corners
// within `size` of the centre, no two corners of one triangle closer than size / 8 to the line
// of the other two.
CollisionMeshSource collisionMeshSoup(std::uint32_t seed, std::uint32_t triangles, float extent,
                                      float size);
// Tree shape for a soup, the same for the same seed: children 1 to 8, leafSize 1 to 16, planes
// on or off.
CollisionMeshBlockOptions collisionMeshSoupOptions(std::uint32_t seed);
// A bowl: the lower half of a sphere of this radius centred on the origin (pole at y = -radius,
// rim at y = 0), `rings` bands of `segments` cells (the first band a fan around the pole), every
// triangle facing the centre.
CollisionMeshSource collisionMeshBowl(std::uint32_t rings, std::uint32_t segments, float radius);

// Offsets inside the file, for tests that damage it.
inline constexpr std::size_t kCollisionFileBlockAt = 16;
inline constexpr std::size_t kCollisionBlockTriangleCountAt = 16 + 24;
inline constexpr std::size_t kCollisionBlockVertexOffsetAt = 16 + 36;
inline constexpr std::size_t kCollisionFileTotalLengthAt = 12;

}  // namespace z64test
