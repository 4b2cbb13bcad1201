// Convex hull data and the kind-5 queries: support, containment, nearest point, facing feature,
// bounds, orientation and scale.
#include "gfx/collision/convex/collision_convex.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

namespace collision_convex_detail {

// The block begins right after the head, so a head of whole 16-byte units gives the block the same
// 16-byte alignment as the object.
static_assert(CCollisionConvexData::kHeadSize % 16 == 0);

constexpr float kLargest = 3.4028235e38f;
// Widens half extents by a thousandth: 10 becomes 10.01.
constexpr float kBoundsGrowth = 1.001f;

using namespace collision_hull_block;

// Ignores w, so a plane can be passed where its normal is meant, as featureQuery does.
float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector4 sub3(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// (p.x, p.y, p.z, 1) m with w 0.
Vector4 movePoint(const Matrix4& m, const Vector4& p) {
    // The w of 1 brings in the translation. Directions go through rotateVector instead.
    Vector4 r = m.transform(Vector4{p.x, p.y, p.z, 1.0f});
    r.w = 0.0f;
    return r;
}

}  // namespace collision_convex_detail

namespace ccd = collision_convex_detail;

// --- hull data ---

CCollisionConvexData* CCollisionConvexData::construct(void* memory, IMemoryAllocator* allocator) {
    // Sets up the head only; the block's bytes behind it are not filled here. The object starts
    // with one reference for the caller. With a null allocator the last release runs the
    // destructor but frees nothing, so the memory stays the caller's concern.
    if (memory == nullptr) return nullptr;
    auto* data = new (memory) CCollisionConvexData();
    data->m_allocator = allocator;
    data->addRef();
    return data;
}

void CCollisionConvexData::onFinalRelease() {
    // Copied out first, because the member is gone once the destructor has run. The allocator gets
    // this back as the block's address, so construct must be given the start of an allocation when
    // it is given an allocator.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionConvexData();
    if (allocator != nullptr) allocator->free(this);
}

const std::uint8_t* CCollisionConvexData::block() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeadSize;
}

std::uint16_t CCollisionConvexData::half(std::size_t at) const {
    // Put together byte by byte, low byte first: 0x34, 0x12 reads as 0x1234. This needs no
    // alignment and does not depend on the machine's byte order.
    const std::uint8_t* b = block() + at;
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t CCollisionConvexData::word(std::size_t at) const {
    const std::uint8_t* b = block() + at;
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint32_t CCollisionConvexData::size() const { return word(ccd::kSizeAt); }
std::uint32_t CCollisionConvexData::faceCount() const { return word(ccd::kFaceCountAt); }
std::uint32_t CCollisionConvexData::vertexCount() const { return word(ccd::kVertexCountAt); }

const std::uint8_t* CCollisionConvexData::vertexArray() const {
    // Both arrays are found by offsets from the block's start, but this one is 16 bits wide and
    // the face offset 32. The vertices must therefore begin within the first 65535 bytes, while
    // the faces may lie further on.
    return block() + half(ccd::kVertexOffsetAt);
}

const std::uint8_t* CCollisionConvexData::faceArray() const {
    return block() + word(ccd::kFaceOffsetAt);
}

Vector4 CCollisionConvexData::vertex(std::uint32_t i) const {
    Vector4 v;
    // Copied rather than cast, so the array needs no alignment. The index is not checked and must
    // be below vertexCount. The stored fourth float is replaced by 0.
    std::memcpy(&v, vertexArray() + std::size_t{i} * kVertexStride, sizeof v);
    v.w = 0.0f;
    return v;
}

void CCollisionConvexData::face(std::uint32_t i, std::uint16_t out[3]) const {
    const std::uint8_t* f = faceArray() + std::size_t{i} * kFaceStride;
    // Three 16-bit vertex numbers, low byte first. The face number is not checked and must be
    // below faceCount.
    for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint16_t>(f[2 * k] | f[2 * k + 1] << 8);
}

int CCollisionConvexData::octantOf(const Vector4& v) {
    // One bit per positive component: (1, -2, 3) gives 1 + 4 = 5. Zero counts as not positive, so
    // the zero vector falls in octant 0.
    return (v.x > 0.0f ? 1 : 0) + (v.y > 0.0f ? 2 : 0) + (v.z > 0.0f ? 4 : 0);
}

SCollisionIndexList CCollisionConvexData::vertexOctantList(int octant) const {
    // Each entry is four bytes, an offset and a length of 16 bits each, so octant 5 sits 20 bytes
    // into the table. The offset counts from the block's start, unlike those of the face lists.
    const std::size_t entry = ccd::kVertexOctantsAt + 4 * static_cast<std::size_t>(octant & 7);
    return {block() + half(entry), half(entry + 2)};
}

// Octant 0 answers for the whole table: if its list is empty, supportIndex scans all vertices and
// does not look at the other lists.
bool CCollisionConvexData::hasVertexOctants() const { return vertexOctantList(0).length != 0; }

bool CCollisionConvexData::hasFaceOctants() const { return half(ccd::kFaceOctantOffsetAt) != 0; }

SCollisionIndexList CCollisionConvexData::faceOctantList(int octant) const {
    const std::size_t table = half(ccd::kFaceOctantOffsetAt);
    if (table == 0) return {};
    const std::size_t entry = table + 4 * static_cast<std::size_t>(octant & 7);
    // Offsets here count from the table itself. With the table at 200, octant 2 has its entry at
    // 208, and an offset of 40 there puts the list at 240 in the block.
    return {block() + table + half(entry), half(entry + 2)};
}

SCollisionTriangle CCollisionConvexData::faceTriangle(std::uint32_t i,
                                                      std::uint16_t indices[3]) const {
    // The three vertex numbers are handed back too, so a caller can name the corners without
    // reading the face again.
    face(i, indices);
    SCollisionTriangle triangle;
    triangle.setFromPoints(vertex(indices[0]), vertex(indices[1]), vertex(indices[2]));
    return triangle;
}

void CCollisionConvexData::localBounds(SCollisionAABB& out) const {
    Vector4 max{-ccd::kLargest, -ccd::kLargest, -ccd::kLargest, 0.0f};
    Vector4 min{ccd::kLargest, ccd::kLargest, ccd::kLargest, 0.0f};
    const std::uint32_t count = vertexCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vector4 v = vertex(i);
        for (int k = 0; k < 3; ++k) {
            if (v.data()[k] > max.data()[k]) max.data()[k] = v.data()[k];
            if (v.data()[k] < min.data()[k]) min.data()[k] = v.data()[k];
        }
    }
    // Taking in w is harmless, as it is 0 in both corners and stays 0. For x from 2 to 6 the
    // middle is 4 and the half extent 2.002, giving 1.998 to 6.002. An axis on which the hull is
    // flat has a half extent of 0 and does not grow.
    for (int k = 0; k < 4; ++k) {
        const float c = (max.data()[k] + min.data()[k]) * 0.5f;
        const float h = (max.data()[k] - min.data()[k]) * 0.5f * ccd::kBoundsGrowth;
        out.max.data()[k] = c + h;
        out.min.data()[k] = c - h;
    }
}

void CCollisionConvexData::extremeVertices(SCollisionFeature& out, const Vector4& d) const {
    // The three best vertices are kept in falling order in one pass, and a newcomer pushes the
    // lesser ones down. Dots of 1, 5 and 3 end as 5, 3, 1. Both d and the resulting points are in
    // hull space.
    float best[3] = {-ccd::kLargest, -ccd::kLargest, -ccd::kLargest};
    std::uint32_t index[3] = {0, 1, 2};
    std::int32_t count = 0;
    const std::uint32_t vertices = vertexCount();
    for (std::uint32_t i = 0; i < vertices; ++i) {
        const float s = ccd::dot3(vertex(i), d);
        // Strict, so among equal dots the earlier vertex keeps its place.
        if (!(s > best[2])) continue;
        if (s > best[0]) {
            best[2] = best[1];
            index[2] = index[1];
            best[1] = best[0];
            index[1] = index[0];
            best[0] = s;
            index[0] = i;
        } else if (s > best[1]) {
            best[2] = best[1];
            index[2] = index[1];
            best[1] = s;
            index[1] = i;
        } else {
            best[2] = s;
            index[2] = i;
        }
        if (count < 3) ++count;
    }
    // Only entered vertices are read: the first count slots all hold one.
    for (std::int32_t k = 0; k < count; ++k) out.points[k] = vertex(index[k]);
    // Below 3 for a hull with fewer than three vertices; points past the count are not written.
    out.count = count;
}

std::uint32_t CCollisionConvexData::supportIndex(const Vector4& d) const {
    float best = -ccd::kLargest;
    std::uint32_t index = 0;
    if (hasVertexOctants()) {
        // Only the list for d's octant is searched, which relies on that list holding the extreme
        // vertex for every direction in the octant. Equal dots keep the first one met, and 0 is
        // the answer if nothing was entered.
        const SCollisionIndexList list = vertexOctantList(octantOf(d));
        for (std::uint32_t k = 0; k < list.length; ++k) {
            const std::uint32_t i = list[k];
            const float s = ccd::dot3(vertex(i), d);
            if (s > best) {
                best = s;
                index = i;
            }
        }
        return index;
    }
    const std::uint32_t count = vertexCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const float s = ccd::dot3(vertex(i), d);
        if (s > best) {
            best = s;
            index = i;
        }
    }
    return index;
}

// --- the description ---

Matrix4 SCollisionConvex::inverse() const {
    // Starts as the identity, so an element that invertAffine does not write has a defined value.
    Matrix4 m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    invertAffine(m.data(), matrix.data());
    return m;
}

void SCollisionConvex::inverseMatrix(Matrix4& out) const {
    invertAffine(out.data(), matrix.data());
}

Vector4 SCollisionConvex::toWorldPoint(const Vector4& hullPoint) const {
    return ccd::movePoint(matrix, hullPoint);
}

void SCollisionConvex::support(Vector4& out, const Vector4& d, std::int32_t* vertexIndex) const {
    // The direction is brought into hull space and only the winning vertex is taken back out,
    // which saves transforming them all. Its length does not matter: a positive factor on every
    // dot leaves the same winner.
    const Vector4 local = inverse().rotateVector(d);
    const std::uint32_t i = hullData->supportIndex(local);
    out = toWorldPoint(hullData->vertex(i));
    if (vertexIndex != nullptr) *vertexIndex = static_cast<std::int32_t>(i);
}

bool SCollisionConvex::containsPoint(const Vector4& p) const {
    // The planes are tested in hull space, so the point is moved once instead of every face.
    const Vector4 q = ccd::movePoint(inverse(), p);
    return hullData->walkFaces(
        CCollisionConvexData::octantOf(q),
        [&q](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
            // False as soon as the point lies in front of a face. A distance of exactly 0 passes,
            // so points on the surface count as inside.
            return !(planeDistance(triangle.plane, q) > 0.0f);
        });
}

void SCollisionConvex::closestPoint(Vector4& out, const Vector4& p, std::int32_t* faceIndex) const {
    // The search runs in hull space on squared distances, which order the faces as the distances
    // would without a root. The result is on the surface even when p is inside the hull.
    const Vector4 q = ccd::movePoint(inverse(), p);
    float bestDistance = ccd::kLargest;
    Vector4 kept{0, 0, 0, 0};
    std::uint32_t keptFace = 0;
    bool found = false;
    const auto visit = [&](const SCollisionTriangle& triangle, const std::uint16_t*,
                           std::uint32_t number) {
        Vector4 c{0, 0, 0, 0};
        // Qualified because the member of the same name would otherwise hide the free function for
        // triangles.
        mgfx::closestPoint(triangle, q, c);
        const Vector4 e = ccd::sub3(q, c);
        const float distance = ccd::dot3(e, e);
        // Strict, so when two faces are equally near, as at a shared edge, the first one visited
        // is reported.
        if (bestDistance > distance) {
            bestDistance = distance;
            kept = c;
            keptFace = number;
            found = true;
        }
        // Never ends the walk early, since a later face may still be nearer.
        return true;
    };
    hullData->walkFaces(CCollisionConvexData::octantOf(q), visit);
    if (!found) {
        // An empty list, or distances that do not compare: face 0 still gives a surface point.
        std::uint16_t indices[3];
        // Reads face 0 unconditionally, so the hull must have at least one face.
        hullData->face(0, indices);
        SCollisionTriangle triangle;
        triangle.setFromPoints(hullData->vertex(indices[0]), hullData->vertex(indices[1]),
                               hullData->vertex(indices[2]));
        mgfx::closestPoint(triangle, q, kept);
        keptFace = 0;
    }
    out = toWorldPoint(kept);
    if (faceIndex != nullptr) *faceIndex = static_cast<std::int32_t>(keptFace);
}

void SCollisionConvex::featureQuery(SCollisionFeature& out, const Vector4& d,
                                    std::int32_t indices[3]) const {
    Vector4 u = inverse().rotateVector(d);
    // With u at unit length the dots below do not depend on the length of d or the scale in the
    // matrix, so the fixed tolerances mean the same for every hull. d must not be zero, as its
    // length is the divisor.
    const float length = std::sqrt(ccd::dot3(u, u));
    u = Vector4{u.x / length, u.y / length, u.z / length, u.w};

    std::uint32_t faces = 0;
    float bestFaceDot = -ccd::kLargest;
    float maxVertexDot = -ccd::kLargest;
    float minVertexDot = ccd::kLargest;
    std::uint16_t bestFace[3] = {0, 0, 0};
    std::uint32_t maxVertex = 0;
    std::uint32_t minVertex = 0;
    const CCollisionConvexData& data = *hullData;
    // Tracks the highest and lowest vertex along u among the corners of the faces currently tied
    // for best.
    const auto vertexStep = [&](const std::uint16_t* face) {
        for (int k = 0; k < 3; ++k) {
            const float s = ccd::dot3(data.vertex(face[k]), u);
            if (s > maxVertexDot) {
                maxVertexDot = s;
                maxVertex = face[k];
            }
            if (minVertexDot > s) {
                minVertexDot = s;
                minVertex = face[k];
            }
        }
    };
    const auto visit = [&](const SCollisionTriangle& triangle, const std::uint16_t* face,
                           std::uint32_t) {
        const float nd = ccd::dot3(triangle.plane, u);
        // Faces turned away from u are passed over; one exactly edge-on, with a dot of 0, still
        // takes part.
        if (nd < 0.0f) return true;
        // A clearly better face starts afresh. The vertex extremes are reset with it, or a corner
        // of a beaten face could be chosen at the end. The first face that gets here always
        // enters, as the best starts at the lowest float.
        if (nd > bestFaceDot + kCollisionTolerance) {
            faces = 1;
            for (int k = 0; k < 3; ++k) bestFace[k] = face[k];
            bestFaceDot = nd;
            maxVertexDot = -ccd::kLargest;
            minVertexDot = ccd::kLargest;
            vertexStep(face);
        } else if (withinTolerance(bestFaceDot, nd, kCollisionSmallTolerance)) {
            // A tied face adds its corners but leaves bestFaceDot alone, so ties are measured
            // against the face that set it and cannot drift step by step.
            ++faces;
            vertexStep(face);
        }
        return true;
    };
    data.walkFaces(CCollisionConvexData::octantOf(u), visit);

    std::uint32_t chosen[3] = {0, 0, 0};
    std::int32_t count = 0;
    if (faces == 0) {
        // The lists left no face facing u: the support vertex stands in.
        chosen[0] = data.supportIndex(u);
        count = 1;
    } else if (faces == 1) {
        // A single best face gives all three corners, however far it leans from u.
        for (int k = 0; k < 3; ++k) chosen[k] = bestFace[k];
        count = 3;
    } else if (maxVertex == minVertex) {
        // Both extremes are the same vertex when no corner's dot differed from the first one's,
        // because the comparisons in vertexStep are strict.
        chosen[0] = maxVertex;
        count = 1;
    } else {
        chosen[0] = maxVertex;
        chosen[1] = minVertex;
        count = 2;
    }
    // Writes one to three points. Entries of out.points and indices past the count keep their old
    // contents, so callers must go by out.count.
    for (std::int32_t k = 0; k < count; ++k) {
        out.points[k] = toWorldPoint(data.vertex(chosen[k]));
        if (indices != nullptr) indices[k] = static_cast<std::int32_t>(chosen[k]);
    }
    out.count = count;
}

void SCollisionConvex::featureInDirection(SCollisionFeature& out, const Vector4& d) const {
    featureQuery(out, d, nullptr);
}

void SCollisionConvex::featureInDirectionWithIndices(SCollisionFeature& out, const Vector4& d,
                                                     std::int32_t indices[3]) const {
    featureQuery(out, d, indices);
}

void SCollisionConvex::computeBounds(SCollisionAABB& out) const {
    SCollisionAABB local;
    // Goes through all vertices at each call. placedBounds sees only the local box and not the
    // vertices, so the result can be wider than the turned hull.
    hullData->localBounds(local);
    placedBounds(local, matrix, out);
}

Vector4 SCollisionConvex::halfSize() const {
    SCollisionAABB box;
    // Measured along the world axes with the matrix applied, so it changes when the hull is
    // turned, and it includes the small growth from localBounds.
    computeBounds(box);
    return box.halfExtent();
}

Vector4 SCollisionConvex::orientation() const { return placementOrientation(matrix, scale); }

void SCollisionConvex::setOrientation(const Vector4& q) {
    setPlacementOrientation(matrix, scale, q);
}

void SCollisionConvex::scaleBy(const Vector4& s) { scalePlacement(matrix, scale, s); }

void SCollisionConvex::initLocal(CCollisionConvexData* data) {
    // The matrix must be set before setData, which computes worldBounds through it.
    matrix = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    worldBounds.max.w = 0.0f;
    worldBounds.min.w = 0.0f;
    scale = 1.0f;
    setData(data);
}

void SCollisionConvex::setData(CCollisionConvexData* data) {
    hullData = data;
    // Uses the matrix as it stands now. setCentre, setOrientation and scaleBy leave worldBounds
    // alone, so after a move computeBounds gives the current box. Null data keeps the old bounds,
    // and the queries need data that is not null.
    if (data != nullptr) computeBounds(worldBounds);
}

Vector4 SCollisionConvex::centre() const {
    // Where the hull's own origin lies in the world, which need not be the middle of its vertices.
    return {matrix.m[12], matrix.m[13], matrix.m[14], 1.0f};
}

void SCollisionConvex::setCentre(const Vector4& p) {
    matrix.m[12] = p.x;
    matrix.m[13] = p.y;
    matrix.m[14] = p.z;
    // Keeps the matrix affine whatever p.w holds.
    matrix.m[15] = 1.0f;
}

}  // namespace mgfx
