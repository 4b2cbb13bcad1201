// Feature identifiers: computing them at a contact and decoding them back into points.
#include "gfx/collision/pair/collision_feature.h"

#include <cmath>
#include <cstddef>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// A direction leaning less than this on an axis (about sin 1 degree) counts as level with it.
constexpr float kFeatureAxisTolerance = 0.0175f;
constexpr float kFeatureOneThird = 0.33333334f;

// Leaves w out, so a point (w 1) and a direction (w 0) give the same result for the same x, y and
// z.
float featDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit x, y, z of v with w 0; zero stays zero.
Vector4 featNormalize3(const Vector4& v) {
    const float length = std::sqrt(featDot3(v, v));
    // Written as a negated test so that a NaN length also ends here and yields zero, as a zero
    // length does, before the divisions below.
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Kind 1 with the two vertex codes, then lowest first.
void featWriteEdge(SCollisionFeatureId& out, std::uint32_t first, std::uint32_t second) {
    // The kind has to be in place before the last call, because orderEdgeFeatureId returns at once
    // for anything but an edge.
    setFeatureIdKind(out, kFeatureKindEdge);
    setFeatureIdFirst(out, first);
    setFeatureIdSecond(out, second);
    orderEdgeFeatureId(out);
}

// Kind 2: the mask, and as second the corner across the lowest negative face (itself for the
// (+, +, +) corner); w1 holds only the second's high bits.
void featWriteBoxVertex(SCollisionFeatureId& out, std::uint32_t mask) {
    // For the corner (-, -, -), mask 7, the lowest negative face is bit 1, so second becomes 6 | 8
    // = 14, the corner (+, -, -). The packed w0 is then 2 | 7 << 8 | 14 << 22 = 0x03800702. For
    // mask 56 the loop finds no negative bit and second stays 56.
    std::uint32_t second = mask;
    for (std::uint32_t bit = kBoxFaceNegX; bit <= kBoxFaceNegZ; bit <<= 1) {
        if ((mask & bit) != 0) {
            second = (mask & ~bit) | bit << 3;
            break;
        }
    }
    out.w0 = kFeatureKindVertex | (mask & 0x3FFFu) << 8 | (second & 0x3FFu) << 22;
    // The second code has its low ten bits in w0 and the rest here. Box masks use six bits, so for
    // them this writes 0 and also clears whatever w1 held.
    out.w1 = second >> 10;
}

// The end of a capsule or cylinder the point lies towards: 1 the + end.
std::uint32_t featEndOf(const Vector4& centre, const Vector4& axis, const Vector4& p) {
    const Vector4 offset{p.x - centre.x, p.y - centre.y, p.z - centre.z, 0.0f};
    // The comparison is strict, so a point level with the centre along the axis counts as end 0.
    return featDot3(axis, offset) > 0.0f ? 1u : 0u;
}

// A capsule or cylinder: the side's edge (end 0 to end 1) or the one end point's kind.
void featWriteAxialShape(SCollisionFeatureId& out, int count, std::uint32_t pointKind,
                         std::uint32_t end) {
    // A count other than 1 or 2 leaves out exactly as the caller passed it.
    if (count == 1) {
        out.w0 = pointKind | (end & 0x3FFFu) << 8;
        out.w1 = 0;
    } else if (count == 2) {
        // Kind 1, first code 0 in bits 8-21 and second code 1 at bit 22. The ends are already
        // lowest first, so orderEdgeFeatureId is not needed.
        out.w0 = 0x00400001u;
        // Clears only the five bits of w1 that belong to the second code; the higher bits of w1
        // are kept.
        out.w1 &= ~0x1Fu;
    }
}

// Turns a six-bit corner mask into coordinates: bits 0-2 choose min and bits 3-5 choose max on x,
// y and z. Mask 42 (2 + 8 + 32) gives (max.x, min.y, max.z). If both bits of an axis are set, min
// wins; if neither is set, the coordinate stays 0.
Vector4 featBoxCorner(const Vector4& max, const Vector4& min, std::uint32_t mask) {
    Vector4 corner{0.0f, 0.0f, 0.0f, 1.0f};
    float* c = corner.data();
    for (int i = 0; i < 3; ++i) {
        if ((mask & 1u << i) != 0) {
            c[i] = min.data()[i];
        } else if ((mask & 8u << i) != 0) {
            c[i] = max.data()[i];
        }
    }
    return corner;
}

// The first face bit of the order 1, 8, 2, 16, 4, 32: its axis and whether it is the + side.
bool featFirstFace(std::uint32_t faceBits, int& axis, bool& positive) {
    // Goes axis by axis, the - side before the + side. When no bit is set it returns false with
    // axis and positive untouched, so callers must test the result before using them.
    for (int i = 0; i < 3; ++i) {
        if ((faceBits & 1u << i) != 0) {
            axis = i;
            positive = false;
            return true;
        }
        if ((faceBits & 8u << i) != 0) {
            axis = i;
            positive = true;
            return true;
        }
    }
    return false;
}

// Forces w to 1 before the transform so that the translation applies, and again afterwards so that
// the result is a plain point whatever w the matrix produced.
Vector4 featWorldPoint(const Matrix4& m, const Vector4& local) {
    Vector4 p = m.transform({local.x, local.y, local.z, 1.0f});
    p.w = 1.0f;
    return p;
}

// The plane normal of three local points turned by m, unit; zero for collinear points.
Vector4 featFaceNormal(const Matrix4& m, const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    const Vector4 plane = planeFromPoints(p0, p1, p2);
    // The normal is computed in local space and then only rotated, with w 0, so the translation
    // does not enter it.
    return featNormalize3(m.rotateVector({plane.x, plane.y, plane.z, 0.0f}));
}

// Points of an indexed polyhedron feature: kind 1 two vertices, a face (kind 0 or 5) three
// with their normal, any other kind one vertex. vertexOk and face are the data's own checks.
template <class VertexAt, class VertexOk>
int featIndexedGeometry(Vector4* points, std::uint16_t* codes, Vector4& normal,
                        const Matrix4& matrix, const std::uint32_t* indices, int count, bool isFace,
                        VertexAt&& vertexAt, VertexOk&& vertexOk) {
    // All indices are checked and their vertices read before anything is written out, so a bad
    // index returns 0 with points, codes and normal unchanged.
    Vector4 local[3];
    for (int k = 0; k < count; ++k) {
        if (!vertexOk(indices[k])) return 0;
        local[k] = vertexAt(indices[k]);
    }
    for (int k = 0; k < count; ++k) {
        points[k] = featWorldPoint(matrix, local[k]);
        codes[k] = static_cast<std::uint16_t>(indices[k]);
    }
    // Uses all three local points, so isFace may be true only when count is 3. The order of the
    // indices decides which way the normal points.
    if (isFace) normal = featFaceNormal(matrix, local[0], local[1], local[2]);
    return count;
}

// Decodes a box identifier into corner masks and then into world points. A face gives four corners
// and an outward normal, an edge two, and any other kind is read as a vertex. The normal is
// written only for a face, and a face without a face bit returns 0.
int featBoxGeometry(Vector4* points, std::uint16_t* codes, Vector4& normal,
                    const SCollisionBox& box, const SCollisionFeatureId& id) {
    const std::uint32_t kind = id.kind();
    // Must start at zero, since boxFaceVertices ORs its corners into the array instead of
    // assigning them.
    std::uint32_t masks[4] = {};
    int count = 1;
    if (kind == kFeatureKindFace) {
        const std::uint32_t face = featureIdFace(id);
        int axis = 0;
        bool positive = false;
        if (!featFirstFace(face, axis, positive)) return 0;
        boxFaceVertices(face, masks);
        count = 4;
        const Vector4& a = box.axes[axis];
        // The box axis points out of the + side, so it is negated for the - side. Face bit 16
        // gives axes[1], and face bit 2 gives its negative.
        normal = featNormalize3(positive ? a : Vector4{-a.x, -a.y, -a.z, 0.0f});
    } else if (kind == kFeatureKindEdge) {
        masks[0] = featureIdFirst(id);
        masks[1] = featureIdSecond(id);
        count = 2;
    } else {
        masks[0] = featureIdFirst(id);
    }
    boxVertexPoints(points, box, masks, count);
    for (int k = 0; k < count; ++k) codes[k] = static_cast<std::uint16_t>(masks[k]);
    return count;
}

// Works for capsules and cylinders alike through endPoint. The codes match those
// featWriteAxialShape writes: 0 for the - end and 1 for the + end. The radius is not applied here;
// featureGeometry hands it out as the margin.
template <class Axial>
int featAxialGeometry(Vector4* points, std::uint16_t* codes, const Axial& shape,
                      const SCollisionFeatureId& id) {
    if (id.kind() == kFeatureKindEdge) {
        points[0] = toPoint(shape.endPoint(false));
        points[1] = toPoint(shape.endPoint(true));
        codes[0] = 0;
        codes[1] = 1;
        return 2;
    }
    // Vertex and cap kinds both arrive here, and any first code other than 0 selects the + end.
    const bool positive = featureIdFirst(id) != 0;
    points[0] = toPoint(shape.endPoint(positive));
    codes[0] = positive ? 1 : 0;
    return 1;
}

// Gathers one to three hull vertex indices, then leaves the range check and the transform to
// featIndexedGeometry. Kind 5 carries its three vertices in the identifier itself, while kind 0
// carries a face number that is looked up in the hull. Missing hull data or a face number out of
// range returns 0.
int featConvexGeometry(Vector4* points, std::uint16_t* codes, Vector4& normal,
                       const SCollisionConvex& convex, const SCollisionFeatureId& id) {
    const CCollisionConvexData* hull = convex.hullData;
    if (hull == nullptr) return 0;
    const std::uint32_t kind = id.kind();
    // Filled for the edge and vertex cases at once; a vertex uses only the first entry because
    // count stays 1.
    std::uint32_t indices[3] = {featureIdFirst(id), featureIdSecond(id), 0};
    int count = 1;
    if (kind == kFeatureKindEdge) {
        count = 2;
    } else if (kind == kFeatureKindHullTriangle) {
        for (int k = 0; k < 3; ++k) indices[k] = featureIdHullVertex(id, k);
        count = 3;
    } else if (kind == kFeatureKindFace) {
        const std::uint32_t face = featureIdFace(id);
        if (face >= hull->faceCount()) return 0;
        std::uint16_t triple[3];
        hull->face(face, triple);
        for (int k = 0; k < 3; ++k) indices[k] = triple[k];
        count = 3;
    }
    const std::uint32_t vertexCount = hull->vertexCount();
    return featIndexedGeometry(
        points, codes, normal, convex.matrix, indices, count, count == 3,
        [hull](std::uint32_t i) { return hull->vertex(i); },
        [vertexCount](std::uint32_t i) { return i < vertexCount; });
}

// Follows the same path as featConvexGeometry, but a face is a triangle number of the mesh. Points
// and normal are placed by the matrix of the instance, so one mesh can serve several instances.
int featMeshGeometry(Vector4* points, std::uint16_t* codes, Vector4& normal,
                     const SCollisionMeshInstance& instance, const SCollisionFeatureId& id) {
    const CCollisionMeshData* mesh = instance.meshData;
    if (mesh == nullptr) return 0;
    const std::uint32_t kind = id.kind();
    std::uint32_t indices[3] = {featureIdFirst(id), featureIdSecond(id), 0};
    int count = 1;
    if (kind == kFeatureKindEdge) {
        count = 2;
    } else if (kind == kFeatureKindFace) {
        const std::uint32_t triangle = featureIdFace(id);
        if (triangle >= mesh->triangleCount()) return 0;
        const std::uint16_t* triple = mesh->triangleIndices(triangle);
        // A flipped instance shows the triangle the other way round.
        const bool flip = instance.flipWinding != 0;
        // Swapping the last two corners keeps the first in place and reverses the normal that
        // featFaceNormal computes from them.
        indices[0] = triple[0];
        indices[1] = triple[flip ? 2 : 1];
        indices[2] = triple[flip ? 1 : 2];
        count = 3;
    }
    // The byte offset of the vertex array within the mesh block, from which the check below works
    // out how many whole vertices fit before the end of the block.
    const std::size_t vertexAt = static_cast<std::size_t>(
        reinterpret_cast<const std::uint8_t*>(mesh->vertices()) - mesh->block());
    const std::size_t length = mesh->blockLength();
    const Vector4* vertices = mesh->vertices();
    return featIndexedGeometry(
        points, codes, normal, instance.matrix, indices, count, count == 3,
        [vertices](std::uint32_t i) { return vertices[i]; },
        [vertexAt, length](std::uint32_t i) {
            // The offset is compared first because the subtraction is unsigned and would wrap if
            // it exceeded the length. With an offset of 64, a length of 128 and 16-byte vectors,
            // (128 - 64) / 16 = 4, so indices 0 to 3 pass.
            return vertexAt <= length && i < (length - vertexAt) / sizeof(Vector4);
        });
}

// Decodes the identifier as a cell and a case number without looking at its kind, and returns four
// corners with the plane's normal. No vertex codes are written, so a caller must not read them for
// a height field.
int featHeightFieldGeometry(Vector4* points, Vector4& normal, const SCollisionHeightField& field,
                            const SCollisionFeatureId& id) {
    const CCollisionHeightFieldData* data = field.data;
    if (data == nullptr) return 0;
    SHeightFieldCellPlane record;
    // The 29-bit face code is split in two: the cell takes its low 25 bits (w0 bits 8-31 and w1
    // bit 0) and the case the next four. With w1 = 0x0B, bit 0 adds 16777216 to the cell number
    // and bits 1-4 give case 5.
    record.cellId = id.w0 >> 8 | (id.w1 & 1u) << 24;
    record.caseNumber = (id.w1 >> 1) & 0xFu;
    // Checked before the lookup, so a cell number beyond the grid returns 0 and writes nothing.
    if (record.cellId >= std::uint32_t{data->cellsX()} * data->cellsZ()) return 0;
    data->cellTrianglePlane(record);
    for (int k = 0; k < 4; ++k) points[k] = toPoint(record.corners[k]);
    normal = {record.plane.x, record.plane.y, record.plane.z, 0.0f};
    return 4;
}

// Gives the decoders of all shape kinds one signature so that they fit in a table. The cast is
// unchecked: shape must really point to the type belonging to Kind.
template <int Kind>
int featDecode(Vector4* points, std::uint16_t* codes, Vector4& normal, float& margin,
               const void* shape, const SCollisionFeatureId& id) {
    return featureGeometry<Kind>(
        points, codes, normal, margin,
        *static_cast<const typename CollisionShapeOfKind<Kind>::Type*>(shape), id);
}

}  // namespace

void SCollisionContact::swapSides() {
    const Vector4 a = pointA;
    pointA = pointB;
    pointB = a;
    // The normal runs from A towards B, so exchanging the sides without turning it would leave it
    // pointing from B to A.
    normal = negate3(normal);
    const SCollisionFeatureId f = featureA;
    featureA = featureB;
    featureB = f;
}

void SCollisionContactSet::swapAll() {
    // The clamp keeps the loop inside the four-element array; count itself is not changed.
    const std::int32_t n = count < 0 ? 0 : (count > 4 ? 4 : count);
    for (std::int32_t i = 0; i < n; ++i) contacts[i].swapSides();
}

// Lets one vertex have one identifier however it was found. The box corner 0x03800702 becomes
// 0x00000702, dropping the neighbouring corner that featWriteBoxVertex adds, and the bits that
// featureIdOfSphere leaves standing are cleared too.
void trimVertexFeatureId(SCollisionFeatureId& id) {
    if (id.kind() != kFeatureKindVertex) return;
    id.w0 &= 0x003FFFFFu;
    id.w1 = 0;
}

// The features are taken by value, so trimming them here does not alter the caller's identifiers.
// The normal is stored without being normalised.
int fillPairContact(SCollisionContact& contact, const Vector4& onA, const Vector4& onB,
                    const Vector4& normal, SCollisionFeatureId featureA,
                    SCollisionFeatureId featureB) {
    contact.pointA = toPoint(onA);
    contact.pointB = toPoint(onB);
    contact.normal = normal;
    trimVertexFeatureId(featureA);
    trimVertexFeatureId(featureB);
    contact.featureA = featureA;
    contact.featureB = featureB;
    return 1;
}

// Gives an edge the same identifier whichever end was found first, so two identifiers can be
// compared word by word. Both codes are read before either is written, as the first write would
// otherwise destroy one of them.
void orderEdgeFeatureId(SCollisionFeatureId& id) {
    if (id.kind() != kFeatureKindEdge) return;
    const std::uint32_t first = featureIdFirst(id);
    const std::uint32_t second = featureIdSecond(id);
    if (second < first) {
        setFeatureIdFirst(id, second);
        setFeatureIdSecond(id, first);
    }
}

// Returns how many box axes the direction is level with, which tells the feature: 0 a vertex, 1 an
// edge, 2 a face, 3 none, as for a zero direction. The mask collects the faces it leans towards.
// For an unrotated box, (0.8, 0.6, 0.01) gives mask 8 | 16 = 24 and returns 1.
int classifyBoxDirection(const SCollisionBox& box, const Vector4& direction, std::uint32_t& mask) {
    mask = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const float a = featDot3(box.axes[i], direction);
        if (a > kFeatureAxisTolerance) {
            mask |= 8u << i;
        } else if (a < -kFeatureAxisTolerance) {
            mask |= 1u << i;
        } else {
            ++count;
        }
    }
    return count;
}

// Completes an edge mask on the one axis it leaves open, where 9 << i covers both face bits of
// axis i. Mask 24 (+x, +y) is open on z and gives 24 | 4 = 28 and 24 | 32 = 56. A mask with no
// open axis returns itself twice.
void boxEdgeVertices(std::uint32_t edgeMask, std::uint32_t& first, std::uint32_t& second) {
    for (int i = 0; i < 3; ++i) {
        if ((edgeMask & (9u << i)) == 0) {
            first = edgeMask | 1u << i;
            second = edgeMask | 8u << i;
            return;
        }
    }
    first = edgeMask;
    second = edgeMask;
}

// ORs the corners into out, so callers must clear the array first. Only the first face in the
// order of featFirstFace is used, and without a face bit out stays as it was.
void boxFaceVertices(std::uint32_t faceBits, std::uint32_t out[4]) {
    // By the axis, then - side (row 0) or + side (row 1).
    static constexpr std::uint32_t kCorners[3][2][4] = {
        {{7, 35, 49, 21}, {42, 14, 28, 56}},
        {{7, 14, 42, 35}, {49, 56, 28, 21}},
        {{14, 7, 21, 28}, {35, 42, 56, 49}},
    };
    int axis = 0;
    bool positive = false;
    if (!featFirstFace(faceBits, axis, positive)) return;
    const std::uint32_t* corners = kCorners[axis][positive ? 1 : 0];
    for (int k = 0; k < 4; ++k) out[k] |= corners[k];
}

// Needs no box: the points stay in the space in which max and min are given, unlike those of
// boxVertexPoints, which are moved to world space.
void boxVertexPointsRaw(Vector4* out, const Vector4& max, const Vector4& min,
                        const std::uint32_t* masks, int n) {
    for (int k = 0; k < n; ++k) out[k] = featBoxCorner(max, min, masks[k]);
}

void boxFacePointsRaw(Vector4 out[4], const Vector4& max, const Vector4& min,
                      std::uint32_t faceBit) {
    std::uint32_t masks[4] = {};
    boxFaceVertices(faceBit, masks);
    boxVertexPointsRaw(out, max, min, masks, 4);
}

// Picks each corner from the box's local bounds and then moves it to world space, with toPoint
// setting the final w.
void boxVertexPoints(Vector4* out, const SCollisionBox& box, const std::uint32_t* masks, int n) {
    const SCollisionAABB local = box.localBounds();
    for (int k = 0; k < n; ++k) {
        const Vector4 corner = featBoxCorner(local.max, local.min, masks[k]);
        out[k] = toPoint(box.localToWorldPoint({corner.x, corner.y, corner.z, 0.0f}));
    }
}

void boxFacePoints(Vector4 out[4], const SCollisionBox& box, std::uint32_t faceBit) {
    std::uint32_t masks[4] = {};
    boxFaceVertices(faceBit, masks);
    boxVertexPoints(out, box, masks, 4);
}

// Turns the count from classifyBoxDirection into one, two or four corners, with masks and points
// in the same order. A direction level with all three axes returns 0 and writes neither array.
int boxFeatureInDirection(Vector4 points[4], std::uint32_t masks[4], const SCollisionBox& box,
                          const Vector4& direction) {
    std::uint32_t mask = 0;
    const int count = classifyBoxDirection(box, direction, mask);
    int n = 0;
    if (count == 0) {
        masks[0] = mask;
        n = 1;
    } else if (count == 1) {
        boxEdgeVertices(mask, masks[0], masks[1]);
        n = 2;
    } else if (count == 2) {
        // The caller's array may hold old values, which boxFaceVertices would mix into the
        // corners.
        for (int k = 0; k < 4; ++k) masks[k] = 0;
        boxFaceVertices(mask, masks);
        n = 4;
    }
    boxVertexPoints(points, box, masks, n);
    return n;
}

// The direction decides first between vertex, edge and face; only for a face does the point then
// refine the answer. A direction level with all three axes leaves out unchanged.
void featureIdOfBox(SCollisionFeatureId& out, const SCollisionBox& box, const Vector4& point,
                    const Vector4& direction) {
    std::uint32_t mask = 0;
    int count = classifyBoxDirection(box, direction, mask);
    if (count == 2) {
        // The face is written first as the default answer and stands if the point touches fewer
        // than two boundaries; otherwise the edge or vertex code below overwrites it.
        out.w0 = kFeatureKindFace;
        setFeatureIdFace(out, mask);
        // A face contact lying on other boundaries too is an edge or a vertex.
        const Vector4 l = box.worldToLocalPoint(point);
        const SCollisionAABB local = box.localBounds();
        std::uint32_t matched = 0;
        int matches = 0;
        for (int i = 0; i < 3; ++i) {
            const float li = l.data()[i];
            // Min is tested before max and at most one can match per axis, so a box thinner than
            // the tolerance counts as its - side there and matches never exceeds 3.
            if (withinTolerance(li, local.min.data()[i], kCollisionTolerance)) {
                matched |= 1u << i;
                ++matches;
            } else if (withinTolerance(li, local.max.data()[i], kCollisionTolerance)) {
                matched |= 8u << i;
                ++matches;
            }
        }
        if (matches < 2) return;
        // The boundaries touched replace the direction's mask. A point at max x and max y but
        // between the z bounds gives mask 24 with two matches, so count becomes 1 and the edge
        // 28-56 is written. Three matches make a vertex.
        mask = matched;
        count = matches == 2 ? 1 : 0;
    }
    if (count == 1) {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        boxEdgeVertices(mask, first, second);
        featWriteEdge(out, first, second);
    } else if (count == 0) {
        featWriteBoxVertex(out, mask);
    }
}

// The direction decides between the side and an end, but which end is taken from where the point
// lies along the axis.
void featureIdOfCapsule(SCollisionFeatureId& out, const SCollisionCapsule& capsule,
                        const Vector4& point, const Vector4& direction) {
    SCollisionFeature feature;
    featureInDirection(capsule, direction, feature);
    featWriteAxialShape(out, feature.count, kFeatureKindVertex,
                        featEndOf(capsule.centre, capsule.axis, point));
}

// Differs from the capsule only in the kind of a single end, which is a cap (4) and not a vertex.
// trimVertexFeatureId therefore leaves it alone.
void featureIdOfCylinder(SCollisionFeatureId& out, const SCollisionCylinder& cylinder,
                         const Vector4& point, const Vector4& direction) {
    SCollisionFeature feature;
    featureInDirection(cylinder, direction, feature);
    featWriteAxialShape(out, feature.count, kFeatureKindCap,
                        featEndOf(cylinder.centre, cylinder.axis, point));
}

// Replaces the kind and first code only; bits 22-31 of w0 and all of w1 keep what the caller had,
// until trimVertexFeatureId clears them.
void featureIdOfSphere(SCollisionFeatureId& out) {
    out.w0 = (out.w0 & ~0x003FFFFFu) | kFeatureKindVertex;
}

// Sets kind 0 and first code 0 and keeps the higher bits of w0 and all of w1. Trimming does not
// touch a face, so those bits reach the contact as the caller left them.
void featureIdOfTriangle(SCollisionFeatureId& out, const SCollisionTriangle&, const Vector4&,
                         const Vector4&) {
    out.w0 = (out.w0 & ~0x003FFFFFu) | kFeatureKindFace;
}

// Returns the number of points, 0 when the identifier cannot be decoded. The normal is written
// only for faces of boxes, hulls and meshes and for height fields, so for the rest it keeps the
// caller's value.
template <int Kind>
int featureGeometry(Vector4 points[4], std::uint16_t codes[4], Vector4& normal, float& margin,
                    const typename CollisionShapeOfKind<Kind>::Type& shape,
                    const SCollisionFeatureId& id) {
    // Set before the branches so that only the shapes with a radius need to write it; it is 0 even
    // when decoding fails.
    margin = 0.0f;
    if constexpr (Kind == kCollisionShapeBox) {
        return featBoxGeometry(points, codes, normal, shape, id);
    } else if constexpr (Kind == kCollisionShapeSphere) {
        points[0] = toPoint(shape.centre);
        codes[0] = 0;
        margin = shape.radius;
        return 1;
    } else if constexpr (Kind == kCollisionShapeCylinder || Kind == kCollisionShapeCapsule) {
        margin = shape.radius;
        return featAxialGeometry(points, codes, shape, id);
    } else if constexpr (Kind == kCollisionShapeTriangle) {
        const Vector4* v = shape.vertices;
        // The centroid stands for the whole triangle whatever the identifier says, and no normal
        // is given.
        points[0] = {(v[0].x + v[1].x + v[2].x) * kFeatureOneThird,
                     (v[0].y + v[1].y + v[2].y) * kFeatureOneThird,
                     (v[0].z + v[1].z + v[2].z) * kFeatureOneThird, 1.0f};
        codes[0] = 0;
        return 1;
    } else if constexpr (Kind == kCollisionShapeConvex) {
        return featConvexGeometry(points, codes, normal, shape, id);
    } else if constexpr (Kind == kCollisionShapeMesh) {
        return featMeshGeometry(points, codes, normal, shape, id);
    } else {
        // Stops the build if a new shape kind is instantiated without a branch of its own, instead
        // of treating it as a height field.
        static_assert(Kind == kCollisionShapeHeightField);
        (void)codes;
        return featHeightFieldGeometry(points, normal, shape, id);
    }
}

// The template body is in this source file, so other sources can link only to the kinds
// instantiated here. A new shape kind needs its own line as well as an entry in the table below.
template int featureGeometry<kCollisionShapeBox>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                 const SCollisionBox&, const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeSphere>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                    const SCollisionSphere&,
                                                    const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeCylinder>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                      const SCollisionCylinder&,
                                                      const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeCapsule>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                     const SCollisionCapsule&,
                                                     const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeTriangle>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                      const SCollisionTriangle&,
                                                      const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeConvex>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                    const SCollisionConvex&,
                                                    const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeMesh>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                  const SCollisionMeshInstance&,
                                                  const SCollisionFeatureId&);
template int featureGeometry<kCollisionShapeHeightField>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                         const SCollisionHeightField&,
                                                         const SCollisionFeatureId&);

// Lets a caller pick the decoder at run time by index. The entry chosen must match the real type
// of the shape, because featDecode casts the pointer without a check, so the order here must not
// change on its own.
const CollisionFeatureDecoder CollisionFeatureDecodingTable[8] = {
    featDecode<kCollisionShapeBox>,      featDecode<kCollisionShapeSphere>,
    featDecode<kCollisionShapeCylinder>, featDecode<kCollisionShapeCapsule>,
    featDecode<kCollisionShapeTriangle>, featDecode<kCollisionShapeConvex>,
    featDecode<kCollisionShapeMesh>,     featDecode<kCollisionShapeHeightField>,
};

}  // namespace mgfx
