// Builds convex polyhedron data ("HLP_" blocks with octant lists) and prisms at run time.
#include "gfx/collision/convex/polyhedron_builder.h"

#include <cmath>
#include <cstring>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/ray/collision_ray.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace polyhedron_builder_detail {

using Data = CCollisionConvexData;
using namespace collision_hull_block;

// Packs vertices and triangles into one little-endian block behind a data head. A build runs in a
// fixed order: allocate or copyInput fills the builder's own arrays, centre moves the vertices,
// the two list builders sample directions against the moved vertices, and serialize sizes,
// allocates and writes the result. The prism generator fills the arrays in place instead of
// copying input and joins the same path at builderFinish. Sizes are counted in 64 bits and held to
// the block limit before memory is requested, because offsets inside the block are 16 bits wide.
constexpr std::uint64_t kHeader = Data::kHeaderSize;

// Low byte first whatever the host's byte order, and with no alignment needed at the target:
// 0x01020304 is stored as 04 03 02 01.
void builderPutWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void builderPutHalf(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The bits go through memcpy, since reading a float through an integer pointer would break the
// aliasing rules.
void builderPutFloat(std::uint8_t* at, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    builderPutWord(at, bits);
}

// Rounds up to a multiple of 16 and leaves multiples alone: 0 stays 0, 1 becomes 16, 32 stays 32.
std::uint64_t builderAlign16(std::uint64_t offset) { return (offset + 15) & ~std::uint64_t{15}; }

// Where the vertex table starts, and where it ends (the first support list).
std::uint64_t builderVertexOffset(std::uint32_t indexCount) {
    // Both counts are widened before they are multiplied, here and in builderBaseSize, so a huge
    // 32-bit count gives a huge size that the limit refuses instead of wrapping to a small one.
    return builderAlign16(kHeader + std::uint64_t{indexCount / 3} * Data::kFaceStride);
}

std::uint64_t builderBaseSize(std::uint32_t vertexCount, std::uint32_t indexCount) {
    return builderVertexOffset(indexCount) + std::uint64_t{vertexCount} * Data::kVertexStride;
}

// Counts entries, not bytes; serialize doubles the result because each entry is a 16-bit index.
std::uint32_t builderTotal(const CCollisionIndexList* lists) {
    std::uint32_t total = 0;
    for (int o = 0; o < 8; ++o) total += lists[o].count();
    return total;
}

// Writes the eight lists from at (entries: offset from base, count); answers the end.
std::uint8_t* builderWriteLists(std::uint8_t* entries, std::uint8_t* at, const std::uint8_t* base,
                                const CCollisionIndexList* lists) {
    for (int o = 0; o < 8; ++o) {
        const CCollisionIndexList& list = lists[o];
        // An empty list still gets an offset, the place where the next list starts, with a count
        // of 0. The narrowing to 16 bits loses nothing because serialize has already held the
        // whole block to the limit.
        builderPutHalf(entries + 4 * o, static_cast<std::uint16_t>(at - base));
        builderPutHalf(entries + 4 * o + 2, static_cast<std::uint16_t>(list.count()));
        for (std::uint32_t i = 0; i < list.count(); ++i, at += 2) builderPutHalf(at, list[i]);
    }
    // Each of the eight entries takes four bytes, offset then count, and the lists themselves
    // follow one another without padding.
    return at;
}

// A null result is possible when there is no graphics system, so the caller has to check again.
IMemoryAllocator* builderDefaultAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Centring comes first because both kinds of list are taken about the origin: a list gathered
// before the move would describe other support vertices and other ray hits than the stored
// vertices give. Without octant lists the sixteen lists stay empty and serialize writes no face
// table.
CCollisionPolyhedronData* builderFinish(CCollisionPolyhedronBuilder& builder, bool octantLists) {
    builder.centre();
    if (octantLists && (!builder.buildSupportLists() || !builder.buildFaceLists())) return nullptr;
    return builder.serialize();
}

}  // namespace polyhedron_builder_detail

namespace pbd = polyhedron_builder_detail;

std::uint32_t findSupportVertex(const Vector4* vertices, std::uint32_t count,
                                const Vector4& direction) {
    std::uint32_t best = 0;
    // Starts at the lowest finite float, so a vertex with a negative dot product can still be
    // taken.
    float bestDot = -3.4028235e38f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vector4& v = vertices[i];
        const float s = v.x * direction.x + v.y * direction.y + v.z * direction.z;
        // Strictly greater keeps the first of equal vertices. Prism vertices 2i and 2i + 1 tie for
        // a direction with y = 0, and the top one, 2i, is answered.
        if (s > bestDot) {
            bestDot = s;
            best = i;
        }
    }
    return best;
}

CCollisionPolyhedronBuilder::CCollisionPolyhedronBuilder(IMemoryAllocator* allocator)
    : m_allocator(allocator),
      m_supportLists{CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                     CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                     CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                     CCollisionIndexList(allocator), CCollisionIndexList(allocator)},
      m_faceLists{CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                  CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                  CCollisionIndexList(allocator), CCollisionIndexList(allocator),
                  CCollisionIndexList(allocator), CCollisionIndexList(allocator)} {}

// With a null allocator allocate never succeeds, so both pointers are still null then and there is
// nothing to free.
CCollisionPolyhedronBuilder::~CCollisionPolyhedronBuilder() {
    if (m_allocator != nullptr) {
        if (m_vertices != nullptr) m_allocator->free(m_vertices);
        if (m_indices != nullptr) m_allocator->free(m_indices);
    }
}

bool CCollisionPolyhedronBuilder::isInputValid(std::uint32_t vertexCount,
                                               const std::uint16_t* indices,
                                               std::uint32_t indexCount) {
    if (vertexCount == 0 || indexCount == 0 || indexCount % 3 != 0 || indices == nullptr)
        return false;
    // The size is checked before the indices are walked, so an oversized count is refused without
    // reading the array.
    if (pbd::builderBaseSize(vertexCount, indexCount) > pbd::Data::kMaxSize) return false;
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) return false;
    }
    return true;
}

// Counts are checked again here because the prism generator calls this without isInputValid. A
// second call is refused while the first arrays are held, as replacing the pointers would leak
// them.
bool CCollisionPolyhedronBuilder::allocate(std::uint32_t vertexCount, std::uint32_t indexCount) {
    if (m_allocator == nullptr || m_vertices != nullptr || m_indices != nullptr) return false;
    if (vertexCount == 0 || indexCount == 0 || indexCount % 3 != 0 ||
        pbd::builderBaseSize(vertexCount, indexCount) > pbd::Data::kMaxSize)
        return false;
    const S_ALLOCATION_INFO info{kAllocationTag, 0};
    void* vertices =
        m_allocator->allocateAligned(std::size_t{vertexCount} * sizeof(Vector4), 16, &info);
    if (vertices == nullptr) return false;
    void* indices = m_allocator->allocate(std::size_t{indexCount} * sizeof(std::uint16_t), &info);
    if (indices == nullptr) {
        // The members are set only after both requests succeed, so the destructor would not know
        // of this first array and it has to be freed here.
        m_allocator->free(vertices);
        return false;
    }
    m_vertices = static_cast<Vector4*>(vertices);
    m_indices = static_cast<std::uint16_t*>(indices);
    m_vertexCount = vertexCount;
    m_indexCount = indexCount;
    return true;
}

bool CCollisionPolyhedronBuilder::copyInput(const Vector4* vertices, std::uint32_t vertexCount,
                                            const std::uint16_t* indices,
                                            std::uint32_t indexCount) {
    // Validation runs before allocate, so refused input makes no request at all.
    if (vertices == nullptr || !isInputValid(vertexCount, indices, indexCount) ||
        !allocate(vertexCount, indexCount))
        return false;
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        m_vertices[i] = {vertices[i].x, vertices[i].y, vertices[i].z, 0.0f};
    std::memcpy(m_indices, indices, std::size_t{indexCount} * sizeof(std::uint16_t));
    return true;
}

// Call once, after the vertices are in place. A second call would find the mean at about zero and
// reset the centre to the origin while the vertices stay moved, losing their original position.
void CCollisionPolyhedronBuilder::centre() {
    m_centre = {0, 0, 0, 0};
    if (m_vertexCount == 0) return;
    Vector4 sum{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
        sum.x += m_vertices[i].x;
        sum.y += m_vertices[i].y;
        sum.z += m_vertices[i].z;
    }
    const auto n = static_cast<float>(m_vertexCount);
    const Vector4 mean{sum.x / n, sum.y / n, sum.z / n, 0.0f};
    // Vertices left where they are stay relative to the origin, which is then the centre.
    if (insideCube(mean, kCollisionTolerance)) return;
    m_centre = mean;
    for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
        m_vertices[i].x -= mean.x;
        m_vertices[i].y -= mean.y;
        m_vertices[i].z -= mean.z;
    }
}

// The walk over the directions cannot be stopped from inside, so after a failed insertion the
// remaining visits return at once. Many directions share a support vertex; insertUnique keeps it
// once per octant. The index fits 16 bits because the block limit keeps the vertex count far below
// 65,536.
bool CCollisionPolyhedronBuilder::buildSupportLists() {
    bool ok = true;
    forEachSampleDirection([&](const Vector4& d) {
        if (!ok) return;
        const auto index =
            static_cast<std::uint16_t>(findSupportVertex(m_vertices, m_vertexCount, d));
        ok = m_supportLists[pbd::Data::octantOf(d)].insertUnique(index).position !=
             CCollisionIndexList::kNoPosition;
    });
    return ok;
}

bool CCollisionPolyhedronBuilder::buildFaceLists() {
    bool ok = true;
    forEachSampleDirection([&](const Vector4& d) {
        if (ok) ok = addFaceHits(d);
    });
    return ok;
}

// Needs vertices already centred and a d that is not zero, as its length is a divisor. Faces are
// walked in index order, and one that was best for a while stays listed after a better one is
// found. With unit dots 0.5, 0.9, 0.9 and 0.3, the first two faces enter as new bests and the
// third as a tie; the fourth enters only if the ray crosses it.
bool CCollisionPolyhedronBuilder::addFaceHits(const Vector4& d) {
    CCollisionIndexList& list = m_faceLists[pbd::Data::octantOf(d)];
    const SCollisionRay ray{{0, 0, 0, 1}, d};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The face dots are compared with fixed tolerances, so d is scaled to unit length first; the
    // ray keeps d as given.
    const Vector4 u{d.x / length, d.y / length, d.z / length, 0.0f};
    float bestFaceDot = -3.4028235e38f;
    const std::uint32_t faces = m_indexCount / 3;
    for (std::uint32_t f = 0; f < faces; ++f) {
        const std::uint16_t* t = m_indices + 3 * f;
        SCollisionTriangle triangle;
        triangle.setFromPoints(m_vertices[t[0]], m_vertices[t[1]], m_vertices[t[2]]);
        const Vector4& n = triangle.plane;
        // The faces a facing-feature query along d turns to: each new best face and each tie.
        bool wanted = false;
        const float nd = n.x * u.x + n.y * u.y + n.z * u.z;
        if (nd >= 0.0f) {
            // A gain has to exceed the larger tolerance to count as a new best. A face ahead by
            // less than that, yet outside the small tie tolerance, is neither and goes on to the
            // ray test. A tie leaves bestFaceDot as it was, so a run of ties cannot make it drift.
            if (nd > bestFaceDot + kCollisionTolerance) {
                bestFaceDot = nd;
                wanted = true;
            } else if (withinTolerance(bestFaceDot, nd, kCollisionSmallTolerance)) {
                wanted = true;
            }
        }
        if (!wanted) {
            // The faces that the ray from the centre along d crosses.
            if (n.x * d.x + n.y * d.y + n.z * d.z < 0.0f) continue;
            Vector4 hit;
            if (!intersectRayTriangle(hit, triangle, ray)) continue;
        }
        if (list.insertUnique(static_cast<std::uint16_t>(f)).position ==
            CCollisionIndexList::kNoPosition)
            return false;
    }
    return true;
}

// Layout in order: header, face indices, padding to 16, vertices, support lists, and, if wanted,
// padding to 16 and the face table with its lists. The whole size is known before the request, so
// an oversized block costs no allocation, and the builder itself is left unchanged.
CCollisionPolyhedronData* CCollisionPolyhedronBuilder::serialize() const {
    using Data = CCollisionConvexData;
    using namespace collision_hull_block;
    if (m_allocator == nullptr || m_vertices == nullptr || m_indices == nullptr) return nullptr;
    const std::uint32_t faces = m_indexCount / 3;
    const std::uint64_t vertexOffset = pbd::builderVertexOffset(m_indexCount);
    const std::uint64_t supportOffset =
        vertexOffset + std::uint64_t{m_vertexCount} * Data::kVertexStride;
    std::uint64_t size = supportOffset + std::uint64_t{pbd::builderTotal(m_supportLists)} * 2;
    std::uint64_t faceTable = 0;
    // List 0 alone decides whether a face table is written; when it is empty the stored offset
    // stays 0 and the other face lists are left out.
    if (m_faceLists[0].count() != 0) {
        faceTable = pbd::builderAlign16(size);
        size = faceTable + kOctantTableSize + std::uint64_t{pbd::builderTotal(m_faceLists)} * 2;
    }
    // The block's offsets are 16 bits wide.
    if (size > Data::kMaxSize) return nullptr;

    const S_ALLOCATION_INFO info{kAllocationTag, 0};
    auto* memory =
        static_cast<std::uint8_t*>(m_allocator->allocateAligned(Data::kHeadSize + size, 16, &info));
    if (memory == nullptr) return nullptr;
    std::uint8_t* block = memory + Data::kHeadSize;
    // Clears what is not written below: the padding, the fourth float of the centre and that of
    // each vertex all read as 0.
    std::memset(block, 0, size);

    pbd::builderPutWord(block, Data::kTag);
    pbd::builderPutWord(block + kVersionAt, Data::kVersion);
    pbd::builderPutWord(block + kSizeAt, static_cast<std::uint32_t>(size));
    pbd::builderPutWord(block + kFaceCountAt, faces);
    pbd::builderPutWord(block + kFaceOffsetAt, static_cast<std::uint32_t>(Data::kHeaderSize));
    pbd::builderPutWord(block + kVertexCountAt, m_vertexCount);
    pbd::builderPutHalf(block + kVertexOffsetAt, static_cast<std::uint16_t>(vertexOffset));
    pbd::builderPutHalf(block + kFaceOctantOffsetAt, static_cast<std::uint16_t>(faceTable));
    pbd::builderPutFloat(block + 64, m_centre.x);
    pbd::builderPutFloat(block + 68, m_centre.y);
    pbd::builderPutFloat(block + 72, m_centre.z);

    std::uint8_t* at = block + Data::kHeaderSize;
    for (std::uint32_t i = 0; i < m_indexCount; ++i, at += 2) pbd::builderPutHalf(at, m_indices[i]);
    at = block + vertexOffset;
    for (std::uint32_t i = 0; i < m_vertexCount; ++i, at += Data::kVertexStride) {
        pbd::builderPutFloat(at, m_vertices[i].x);
        pbd::builderPutFloat(at + 4, m_vertices[i].y);
        pbd::builderPutFloat(at + 8, m_vertices[i].z);
    }
    // The vertex loop has left at on the first byte after the vertex table, which is
    // supportOffset. These offsets count from the start of the block.
    pbd::builderWriteLists(block + kVertexOctantsAt, at, block, m_supportLists);
    if (faceTable != 0) {
        std::uint8_t* table = block + faceTable;
        // Face list offsets count from the table, not from the block, and the lists begin right
        // after the table's entries.
        pbd::builderWriteLists(table, table + kOctantTableSize, table, m_faceLists);
    }
    return Data::construct(memory, m_allocator);
}

CCollisionPolyhedronData* buildCollisionPolyhedronData(
    IMemoryAllocator* allocator, const Vector4* vertices, std::uint32_t vertexCount,
    const std::uint16_t* indices, std::uint32_t indexCount, bool buildOctantLists) {
    if (allocator == nullptr) return nullptr;
    // The builder lives on the stack, so its copies and lists are freed on every way out, while
    // the returned data stays with the caller.
    CCollisionPolyhedronBuilder builder(allocator);
    if (!builder.copyInput(vertices, vertexCount, indices, indexCount)) return nullptr;
    return pbd::builderFinish(builder, buildOctantLists);
}

CCollisionPolyhedronData* createCollisionPrismData(std::uint32_t sides, float radius,
                                                   float halfHeight, IMemoryAllocator* allocator,
                                                   bool buildOctantLists) {
    allocator = pbd::builderDefaultAllocator(allocator);
    if (allocator == nullptr || sides < 3) return nullptr;
    // Keeps 2 sides and 12 sides - 12 within 32 bits; the block limit refuses far fewer.
    if (sides > 0x10000u) return nullptr;
    // The prism is written straight into the builder's copies.
    CCollisionPolyhedronBuilder builder(allocator);
    // Four sides give 8 vertices and 36 indices: 8 side triangles and 2 for each cap. The loops
    // below must write exactly that many.
    if (!builder.allocate(2 * sides, 12 * sides - 12)) return nullptr;
    Vector4* v = builder.vertices();
    const float step = 6.2831855f / static_cast<float>(sides);
    for (std::uint32_t i = 0; i < sides; ++i) {
        // Each angle is a product rather than a running sum, so rounding errors do not build up
        // around the rim.
        const float t = step * static_cast<float>(i);
        const float x = radius * fastCos(t);
        const float z = radius * fastSin(t);
        v[2 * i] = {x, halfHeight, z, 0.0f};
        v[2 * i + 1] = {x, -halfHeight, z, 0.0f};
    }
    std::uint16_t* out = builder.indices();
    const auto put = [&out](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        *out++ = static_cast<std::uint16_t>(a);
        *out++ = static_cast<std::uint16_t>(b);
        *out++ = static_cast<std::uint16_t>(c);
    };
    for (std::uint32_t i = 0; i < sides; ++i) {
        // j is the next top vertex and wraps to 0 after the last side. With 4 sides and i = 3 the
        // two triangles are (6, 1, 7) and (1, 6, 0).
        const std::uint32_t j = i + 1 == sides ? 0 : 2 * i + 2;
        // Every triangle a, b, c is wound so that (b - a) x (c - a) points out of the prism.
        // Swapping two indices would turn the face inwards, and addFaceHits would then treat it as
        // facing away.
        put(2 * i, j + 1, 2 * i + 1);
        put(j + 1, 2 * i, j);
    }
    // The caps are wound opposite ways to face up and down. Four sides give (0, 4, 2) and (0, 6,
    // 4) on top, (1, 3, 5) and (1, 5, 7) below.
    for (std::uint32_t k = 1; k + 1 < sides; ++k) put(0, 2 * k + 2, 2 * k);
    for (std::uint32_t k = 1; k + 1 < sides; ++k) put(1, 2 * k + 1, 2 * k + 3);
    return pbd::builderFinish(builder, buildOctantLists);
}

CCollisionPolyhedronData* CCollisionWorld::createPrismData(std::uint32_t sides, float radius,
                                                           float halfHeight,
                                                           bool buildOctantLists) {
    // Checked here because createCollisionPrismData would answer a null allocator by turning to
    // the graphics system's, and a world's data should not come from there.
    if (m_allocator == nullptr) return nullptr;
    return createCollisionPrismData(sides, radius, halfHeight, m_allocator, buildOctantLists);
}

CCollisionProxy* CCollisionWorld::createPrismProxy(std::uint32_t sides, float radius,
                                                   float halfHeight, bool buildOctantLists) {
    // The new data carries one reference that belongs to this function; it is given up after the
    // proxy call, whether or not a proxy came back.
    CCollisionPolyhedronData* data = createPrismData(sides, radius, halfHeight, buildOctantLists);
    if (data == nullptr) return nullptr;
    CCollisionProxy* proxy = createPolyhedronProxyFromData(data);
    // The proxy took its own reference (or none when the pool failed).
    data->release();
    return proxy;
}

}  // namespace mgfx
