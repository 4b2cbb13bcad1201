// Tests of the "OC9V" mesh reader: a written file reads back, damaged files give null.
#include "gfx/collision/collision_mesh_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/collision/collision_world.h"
#include "system/mgfx/streams.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

using MeshBytes = std::vector<std::uint8_t>;

// Both tests read through the collision world's loader instead of calling readCollisionMesh
// themselves. A mesh that comes back carries a reference the test must release.
CCollisionMeshData* meshTestRead(const MeshBytes& bytes) {
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return getCollisionWorld()->loadMeshData(stream);
}

// Copies the word in the host's byte order, which matches the file's on a little-endian machine.
// The four bytes at the offset must already exist.
void meshTestPutWord(MeshBytes& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// Two triangles share the edge from 0 to 2. The largest index is 3, so the reader has to take all
// four vertices, and the one raised corner would show up swapped components.
z64test::CollisionMeshSource meshTestQuad() {
    return {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2.5f, 10}}, {{0, 1, 2}, {0, 2, 3}}};
}

TEST(CollisionMeshData, WrittenFileReadsBackWithItsVerticesAndTriangles) {
    const MeshBytes file = z64test::collisionMeshFile(meshTestQuad());
    CCollisionMeshData* mesh = meshTestRead(file);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getRefCount(), 1);
    const std::vector<std::array<float, 3>> vertices = {
        {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2.5f, 10}};
    const std::vector<std::array<std::uint32_t, 3>> triangles = {{0, 1, 2}, {0, 2, 3}};
    EXPECT_EQ(mesh->vertices(), vertices);
    EXPECT_EQ(mesh->triangles(), triangles);
    // Zero shows that the test held the only reference.
    EXPECT_EQ(mesh->release(), 0);

    // Extra header bytes are skipped.
    MeshBytes extra(file.begin(), file.begin() + 16);
    extra[9] = 8;
    // The total counts the header and its extra bytes, so it has to grow by 8 as well; otherwise
    // the last 8 bytes would not be read.
    meshTestPutWord(extra, 12, static_cast<std::uint32_t>(file.size() + 8));
    // The filler is not zero and not a block tag, so a reader that failed to skip it would refuse
    // the file.
    extra.insert(extra.end(), 8, 0xAB);
    extra.insert(extra.end(), file.begin() + 16, file.end());
    mesh = meshTestRead(extra);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles(), triangles);
    mesh->release();
}

TEST(CollisionMeshData, DamagedFilesAreRefused) {
    const MeshBytes good = z64test::collisionMeshFile(meshTestQuad());
    const std::size_t block = z64test::kCollisionFileBlockAt;
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t word;  // written as a whole word unless byte is set
        bool byte;
    };
    // Each entry spoils one field of a good file. Several sit right at a limit: version 49 is one
    // below the least, 16 + 47 is one byte short of both headers, and a block as long as the whole
    // file is 16 bytes too long, because the block starts after the file header.
    const std::vector<Damage> damages = {
        {"file tag", 0, 0x5639434E, false},
        {"file version 49", 4, 49, false},
        {"negative extra length", 9, 0x80, true},
        {"no entries", 10, 0, true},
        {"negative entry count", 10, 0xFF, true},
        {"content kind 2", 11, 2, true},
        {"total beyond the bytes", 12, static_cast<std::uint32_t>(good.size() + 1), false},
        {"total shorter than a block header", 12, 16 + 47, false},
        {"total beyond the limit", 12, kCollisionFileMaxBytes + 1, false},
        {"block tag", block, 0x5F425649, false},
        {"block version", block + 4, 49, false},
        {"block beyond the file", block + 12, static_cast<std::uint32_t>(good.size()), false},
        {"no triangles", z64test::kCollisionBlockTriangleCountAt, 0, false},
        {"triangles beyond the block", z64test::kCollisionBlockTriangleCountAt, 0x40000000, false},
        {"triangle table beyond the block", block + 28, 0xFFFFFFF0, false},
        {"vertex table beyond the block", z64test::kCollisionBlockVertexOffsetAt, 0xFFFFFFF0,
         false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy keeps one damage from hiding behind another.
        MeshBytes bad = good;
        if (d.byte) {
            bad[d.at] = static_cast<std::uint8_t>(d.word);
        } else {
            meshTestPutWord(bad, d.at, d.word);
        }
        EXPECT_EQ(meshTestRead(bad), nullptr);
    }

    // An index past the vertices the block holds, and a vertex that is not a number.
    z64test::CollisionMeshSource quad = meshTestQuad();
    MeshBytes file = z64test::collisionMeshFile(quad);
    const std::uint32_t lastIndexAt = 16 + 48 + 48 + 5 * 2;  // the second triangle's third index
    // Index 4 makes the reader want five vertices, 5 * 16 = 80 bytes, where the quad has only 64
    // bytes of them.
    file[lastIndexAt] = 4;
    EXPECT_EQ(meshTestRead(file), nullptr);
    // The file is written again from quad, which the index change above did not touch.
    quad.vertices[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(meshTestRead(z64test::collisionMeshFile(quad)), nullptr);

    // Every cut of the file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Cuts below 16 bytes fail on the file header; longer ones fail on the second read, as the
        // total still claims the full length.
        EXPECT_EQ(meshTestRead(MeshBytes(good.begin(), good.begin() + static_cast<long>(cut))),
                  nullptr);
    }
}

}  // namespace
}  // namespace mgfx
