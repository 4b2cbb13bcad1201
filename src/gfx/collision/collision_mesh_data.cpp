// The collision library's triangle-mesh data and its "OC9V" reader.
#include "gfx/collision/collision_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

// Turns the bytes of a collision file into a checked, reference-counted triangle mesh.
// readCollisionMesh checks the file header and gathers the whole file in one buffer, meshParse
// checks the block and decodes its tables, and create takes them over. Each stage relies on the
// bounds the one before it proved, so the checks must stay in this order. Bad data and failed
// allocations both end in null.
constexpr std::uint32_t kMeshReadChunk = 64u << 10;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint32_t meshWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t meshHalf(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

float meshFloat(const std::uint8_t* p) {
    const std::uint32_t bits = meshWord(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads exactly count more bytes onto out, growing it only as bytes arrive.
bool meshReadAll(IInputStream& stream, std::uint32_t count, std::vector<std::uint8_t>& out) {
    while (count > 0) {
        const std::uint32_t want = std::min(count, kMeshReadChunk);
        const std::size_t at = out.size();
        // Growing by one chunk at a time means a short stream that claims 64 MiB costs at most one
        // chunk beyond what it delivered.
        out.resize(at + want);
        const std::uint32_t got = stream.read(out.data(), static_cast<std::uint32_t>(at), want);
        if (got != want) return false;
        count -= want;
    }
    return true;
}

// The caller must have made sure that 48 bytes follow blockStart, because the header fields are
// read before any size is compared.
CCollisionMeshData* meshParse(const std::vector<std::uint8_t>& file, std::uint32_t blockStart) {
    const std::uint8_t* block = file.data() + blockStart;
    const std::uint64_t room = file.size() - blockStart;
    if (meshWord(block) != kCollisionMeshTag) return nullptr;
    if (meshWord(block + 4) < kCollisionFileVersion) return nullptr;
    const std::uint64_t blockBytes = meshWord(block + 12);
    // Once the block is known to fit in the file, the table checks below need to compare only with
    // blockBytes.
    if (blockBytes < kCollisionMeshHeaderBytes || blockBytes > room) return nullptr;
    const std::uint64_t triangleCount = meshWord(block + 24);
    const std::uint64_t triangleOffset = meshWord(block + 28);
    const std::uint64_t vertexOffset = meshWord(block + 36);
    // The sums are 64-bit because 32 bits could wrap.
    if (triangleCount == 0 || triangleOffset + 6 * triangleCount > blockBytes) return nullptr;

    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::array<float, 3>> vertices;
    try {
        triangles.resize(static_cast<std::size_t>(triangleCount));
        std::uint32_t largest = 0;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const std::uint8_t* at = block + triangleOffset + 6 * i;
            for (int k = 0; k < 3; ++k) {
                triangles[i][k] = meshHalf(at + 2 * k);
                largest = std::max(largest, triangles[i][k]);
            }
        }
        // The file stores no vertex count, so the largest index gives it: indices up to 3 mean 4
        // vertices, or 64 bytes. With an offset of 0xFFFFFFF0, a 32-bit sum would wrap to 48 and
        // pass.
        const std::uint64_t vertexCount = std::uint64_t{largest} + 1;
        if (vertexOffset + 16 * vertexCount > blockBytes) return nullptr;
        vertices.resize(static_cast<std::size_t>(vertexCount));
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const std::uint8_t* at = block + vertexOffset + 16 * i;
            for (int k = 0; k < 3; ++k) {
                const float value = meshFloat(at + 4 * k);
                if (!std::isfinite(value)) return nullptr;
                vertices[i][k] = value;
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return CCollisionMeshData::create(std::move(vertices), std::move(triangles));
}

}  // namespace

CCollisionMeshData* CCollisionMeshData::create(
    std::vector<std::array<float, 3>> vertices,
    std::vector<std::array<std::uint32_t, 3>> triangles) {
    // meshParse sizes the vertices from the largest index, so its meshes pass here; the test
    // protects users of triangles() from any other caller's data.
    for (const auto& triangle : triangles) {
        for (std::uint32_t index : triangle) {
            if (index >= vertices.size()) return nullptr;
        }
    }
    CCollisionMeshData* mesh = new (std::nothrow) CCollisionMeshData();
    if (mesh == nullptr) return nullptr;
    mesh->m_vertices = std::move(vertices);
    mesh->m_triangles = std::move(triangles);
    // This is the caller's reference, to be given back with release.
    mesh->addRef();
    return mesh;
}

void CCollisionMeshData::onFinalRelease() { delete this; }

CCollisionMeshData* readCollisionMesh(IInputStream& stream) {
    std::vector<std::uint8_t> file;
    try {
        if (!meshReadAll(stream, kCollisionFileHeaderBytes, file)) return nullptr;
        const std::uint8_t* header = file.data();
        if (meshWord(header) != kCollisionFileTag) return nullptr;
        if (meshWord(header + 4) < kCollisionFileVersion) return nullptr;
        // Read as signed, so a byte of 0x80 or above is negative and refused.
        const auto extra = static_cast<std::int8_t>(header[9]);
        const auto entries = static_cast<std::int8_t>(header[10]);
        if (extra < 0 || entries < 1 || header[11] != 1) return nullptr;
        const std::uint32_t total = meshWord(header + 12);
        const std::uint32_t blockStart =
            kCollisionFileHeaderBytes + static_cast<std::uint32_t>(extra);
        // With no extra bytes the least total is 16 + 48 = 64. This also keeps the subtraction
        // below from wrapping and gives meshParse its full block header.
        if (total > kCollisionFileMaxBytes || total < blockStart + kCollisionMeshHeaderBytes) {
            return nullptr;
        }
        // Appending may move the buffer, so header must not be used after this call.
        if (!meshReadAll(stream, total - kCollisionFileHeaderBytes, file)) return nullptr;
        return meshParse(file, blockStart);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace mgfx
