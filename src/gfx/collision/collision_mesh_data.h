// Triangle-mesh data of the collision library and its reader of "OC9V" collision files.
//
// The reader takes the least of the collision file: one triangle-mesh block. All values are
// little-endian; a vector is four floats (x, y, z, w).
//   File header, 16 bytes: "OC9V"; u32 version (50 or more); u8 reserved; i8 extra header
//   length E (0 or more, skipped); i8 entry count (1 to 127); u8 content kind (1: one mesh
//   block; any other kind is refused); u32 total file length, header included.
//   Mesh block at 16 + E, 48-byte header: "HVB_"; u32 version (50 or more); u32 reserved;
//   u32 block length L (header included, within the file); u32 reserved; u32 node-table
//   offset (carried, not read: every triangle is tested); u32 triangle count N (1 or more);
//   u32 triangle-table offset; u32 reserved; u32 vertex-table offset; u32 plane-table offset
//   (not read); u32 reserved. Offsets count from the block's start.
//   Triangle table: N x three u16 vertex indices. Vertex table: 16-byte vectors (w not read),
//   as many as the largest index + 1.
// Every count, offset and index is checked against the bytes there; damaged data gives null and
// nothing is read outside the bytes that came. Memory comes from the C runtime; the mesh is
// reference counted and read-only once built, so any thread may query it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;

inline constexpr std::uint32_t kCollisionFileTag = 0x5639434Fu;  // "OC9V"
inline constexpr std::uint32_t kCollisionMeshTag = 0x5F425648u;  // "HVB_"
inline constexpr std::uint32_t kCollisionFileVersion = 50;
inline constexpr std::uint32_t kCollisionFileHeaderBytes = 16;
inline constexpr std::uint32_t kCollisionMeshHeaderBytes = 48;
inline constexpr std::uint32_t kCollisionNodeBytes = 48;
// The reader refuses files longer than this.
inline constexpr std::uint32_t kCollisionFileMaxBytes = 64u << 20;

class CCollisionMeshData : public CResource {
public:
    // One reference; null when memory fails.
    static CCollisionMeshData* create(std::vector<std::array<float, 3>> vertices,
                                      std::vector<std::array<std::uint32_t, 3>> triangles);

    // Every index is below vertices().size().
    const std::vector<std::array<float, 3>>& vertices() const { return m_vertices; }
    const std::vector<std::array<std::uint32_t, 3>>& triangles() const { return m_triangles; }

    void onFinalRelease() override;

private:
    CCollisionMeshData() = default;
    std::vector<std::array<float, 3>> m_vertices;
    std::vector<std::array<std::uint32_t, 3>> m_triangles;
};

// Reads one collision file from the stream's position; null for damaged or refused data.
CCollisionMeshData* readCollisionMesh(IInputStream& stream);

}  // namespace mgfx
