// Fuzz target of the height-field reader: the bytes load through a stream and from memory, and
// the two agree; an accepted grid answers heights, surface records, the triangles around and
// normals at positions taken from the input, and sweeps capsules placed and moved by the input
// there (a hit within the motion with a unit normal, the description agreeing with its data
// object, no hit without motion); its full and yes-or-no ray casts agree, with and
// without a length limit and with its offsets moved, on rays from the bytes behind the image
// (or from its samples) and on fixed ones (some with zero, NaN or infinite components); it answers
// the pair queries of every shape kind placed there by the input, each form with the field first
// agreeing with the one with the shape first; nothing is left allocated. Decoding reports the
// grid and every sample.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_pair.h"
#include "gfx/collision/heightfield/height_field_query.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/streams.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_height_field {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr int kPositions = 8;
constexpr std::size_t kMaxRays = 16;

using mgfx::CCollisionHeightFieldData;
using z64test::fuzzCheck;

CCollisionHeightFieldData* heightFieldFuzzLoad(const std::uint8_t* data, std::size_t size,
                                               mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return CCollisionHeightFieldData::load(&stream, allocator);
}

bool heightFieldFuzzSame(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A world position from two input bytes: over the grid and one cell beyond each side, with the
// far corner and a far-away point among them.
void heightFieldFuzzPosition(const CCollisionHeightFieldData& field, const std::uint8_t* data,
                             std::size_t size, int k, float& x, float& z) {
    if (k == 0) {
        x = field.width() - field.offsetX();
        z = field.depth() - field.offsetZ();
        return;
    }
    if (k == 1) {
        x = -1e30f;
        z = 1e30f;
        return;
    }
    const std::uint8_t a = data[(size - 1 - 2 * k) % size];
    const std::uint8_t b = data[(size - 2 - 2 * k) % size];
    const float cell = field.cellSize();
    x = (static_cast<float>(a) / 255.0f) * (field.width() + 2 * cell) - cell;
    z = (static_cast<float>(b) / 255.0f) * (field.depth() + 2 * cell) - cell;
}

// A signed fraction in [-1, 1] from one input byte.
float heightFieldFuzzSigned(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return (static_cast<float>(data[at % size]) - 127.5f) / 127.5f;
}

// A capsule near the surface at (x, z) and a motion of up to about two cells, both from the
// bytes, swept against the data object and its description.
void heightFieldFuzzSweep(CCollisionHeightFieldData& field, const std::uint8_t* data,
                          std::size_t size, int k, float x, float z) {
    const float cell = field.cellSize();
    const std::size_t at = static_cast<std::size_t>(k) * 9u + 5u;
    mgfx::SCollisionCapsule capsule;
    const float y = field.heightAt(x, z) - field.offsetY();
    capsule.centre = {x, y + heightFieldFuzzSigned(data, size, at) * 2.0f * cell, z, 0.0f};
    Vector4 axis{heightFieldFuzzSigned(data, size, at + 1),
                 heightFieldFuzzSigned(data, size, at + 2),
                 heightFieldFuzzSigned(data, size, at + 3), 0.0f};
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis = axisLength > 0.01f
               ? Vector4{axis.x / axisLength, axis.y / axisLength, axis.z / axisLength, 0.0f}
               : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    capsule.axis = axis;
    capsule.halfLength = (heightFieldFuzzSigned(data, size, at + 4) + 1.0f) * 0.5f * cell;
    capsule.radius = (heightFieldFuzzSigned(data, size, at + 5) + 1.0f) * 0.5f * cell;
    const Vector4 m{heightFieldFuzzSigned(data, size, at + 6) * 2.0f * cell,
                    heightFieldFuzzSigned(data, size, at + 7) * 2.0f * cell,
                    heightFieldFuzzSigned(data, size, at + 8) * 2.0f * cell, 0.0f};

    float time = -1.0f;
    Vector4 normal{0.0f, 0.0f, 1.0f, 0.0f};
    const bool hit = field.sweepCapsule(time, normal, capsule, m);
    if (hit) {
        fuzzCheck(time >= 0.0f && time < 1.0f);
        const float length =
            std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        fuzzCheck(std::fabs(length - 1.0f) < 1e-3f && normal.w == 0.0f);
        fuzzCheck(normal.x * m.x + normal.y * m.y + normal.z * m.z < 0.0f);
    } else {
        fuzzCheck(time == 1.0f);
    }

    mgfx::SCollisionHeightField shape;
    shape.data = &field;
    shape.refresh();
    float shapeTime = -1.0f;
    Vector4 shapeNormal{0.0f, 0.0f, 1.0f, 0.0f};
    fuzzCheck(shape.sweepCapsule(shapeTime, shapeNormal, capsule, m) == hit);
    fuzzCheck(heightFieldFuzzSame(shapeTime, time));
    fuzzCheck(heightFieldFuzzSame(shapeNormal.x, normal.x) &&
              heightFieldFuzzSame(shapeNormal.y, normal.y) &&
              heightFieldFuzzSame(shapeNormal.z, normal.z));

    float still = -1.0f;
    Vector4 stillNormal{0.0f, 0.0f, 0.0f, 0.0f};
    fuzzCheck(!field.sweepCapsule(still, stillNormal, capsule, {0.0f, 0.0f, 0.0f, 0.0f}));
    fuzzCheck(still == 1.0f);
}

bool heightFieldFuzzSame4(const Vector4& a, const Vector4& b) {
    return heightFieldFuzzSame(a.x, b.x) && heightFieldFuzzSame(a.y, b.y) &&
           heightFieldFuzzSame(a.z, b.z) && heightFieldFuzzSame(a.w, b.w);
}

// The closest-point, overlap and penetration forms of one shape in both argument orders agree;
// answers carry points with w 1 and a normal with w 0, the field's point of a penetration on or
// above the shape's.
template <class Shape>
void heightFieldFuzzPairForms(const mgfx::SCollisionHeightField& field, const Shape& shape) {
    Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0}, d{0, 0, 0, 0};
    const bool apart = mgfx::closestPointsToHeightField(a, b, shape, field);
    fuzzCheck(mgfx::closestPointsToHeightField(c, d, field, shape) == apart);
    if (apart) {
        fuzzCheck(heightFieldFuzzSame4(a, d) && heightFieldFuzzSame4(b, c));
        fuzzCheck(a.w == 1.0f && b.w == 1.0f);
    }
    fuzzCheck(mgfx::overlapsHeightField(shape, field) == mgfx::overlapsHeightField(field, shape));
    Vector4 n{0, 0, 0, 0}, m{0, 0, 0, 0};
    const bool below = mgfx::computeHeightFieldPenetration(a, b, shape, field, &n);
    Vector4 e{0, 0, 0, 0}, f{0, 0, 0, 0};
    fuzzCheck(mgfx::computeHeightFieldPenetration(e, f, shape, field, nullptr) == below);
    fuzzCheck(mgfx::computeHeightFieldPenetration(c, d, field, shape, &m) == below);
    if (below) {
        fuzzCheck(heightFieldFuzzSame4(a, d) && heightFieldFuzzSame4(b, c));
        fuzzCheck(n.w == 0.0f && heightFieldFuzzSame(m.x, -n.x) && heightFieldFuzzSame(m.y, -n.y) &&
                  heightFieldFuzzSame(m.z, -n.z));
        fuzzCheck(a.w == 1.0f && b.w == 1.0f && !(b.y < a.y));
    }
}

// A contact answer: 0 or 1, stored as the set's count, the field's feature a cell of the grid.
void heightFieldFuzzContacts(const mgfx::SCollisionContactSet& set, int count, std::size_t cells) {
    fuzzCheck(count == 0 || count == 1);
    fuzzCheck(set.count == count);
    if (count == 0) return;
    const mgfx::SCollisionContact& contact = set.contacts[0];
    fuzzCheck(contact.pointA.w == 1.0f && contact.pointB.w == 1.0f && contact.normal.w == 0.0f);
    fuzzCheck(contact.featureA.kind() == 2 && contact.featureA.w1 == 0);
    fuzzCheck(contact.featureB.kind() == mgfx::kFeatureKindHeightFieldCell);
    fuzzCheck((contact.featureB.w1 >> 5) == 0);
    const std::uint32_t cell = contact.featureB.w0 >> 8 | (contact.featureB.w1 & 1u) << 24;
    fuzzCheck(cell < cells);
}

// The hull and mesh data the placed shapes share.
struct HeightFieldFuzzSolids {
    mgfx::CCollisionConvexData* hull = nullptr;
    mgfx::CCollisionMeshData* mesh = nullptr;
};

// A unit vector from three input bytes, or up when they are nearly zero.
Vector4 heightFieldFuzzUnit(const std::uint8_t* data, std::size_t size, std::size_t at) {
    Vector4 v{heightFieldFuzzSigned(data, size, at), heightFieldFuzzSigned(data, size, at + 1),
              heightFieldFuzzSigned(data, size, at + 2), 0.0f};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.01f)) return {0.0f, 1.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Rotation rows scaled by size and the translation row centre.
Matrix4 heightFieldFuzzPlacement(const std::uint8_t* data, std::size_t size, std::size_t at,
                                 const Vector4& centre, float scale) {
    Vector4 q{heightFieldFuzzSigned(data, size, at), heightFieldFuzzSigned(data, size, at + 1),
              heightFieldFuzzSigned(data, size, at + 2), heightFieldFuzzSigned(data, size, at + 3)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = length > 0.01f ? Vector4{q.x / length, q.y / length, q.z / length, q.w / length}
                       : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix4 m{};
    mgfx::rotationMatrixFromQuaternion(m.m, q.data());
    for (int k = 0; k < 12; ++k) m.m[k] *= scale;
    m.m[12] = centre.x;
    m.m[13] = centre.y;
    m.m[14] = centre.z;
    m.m[15] = 1.0f;
    return m;
}

// Every shape kind near the surface at (x, z), sized and turned by the bytes, through the pair
// queries.
void heightFieldFuzzPairs(CCollisionHeightFieldData& field, const HeightFieldFuzzSolids& solids,
                          const std::uint8_t* data, std::size_t size, int k, float x, float z) {
    mgfx::SCollisionHeightField hf;
    hf.data = &field;
    hf.refresh();
    const std::size_t cells = std::size_t{field.cellsX()} * field.cellsZ();
    const float cell = field.cellSize();
    const std::size_t at = static_cast<std::size_t>(k) * 11u + 77u;
    const float y = field.heightAt(x, z) - field.offsetY();
    const Vector4 centre{x, y + heightFieldFuzzSigned(data, size, at) * 1.5f * cell, z, 0.0f};
    const float s = (heightFieldFuzzSigned(data, size, at + 1) + 1.25f) * 0.5f * cell;
    const float t = (heightFieldFuzzSigned(data, size, at + 2) + 1.25f) * 0.5f * cell;
    const Vector4 axis = heightFieldFuzzUnit(data, size, at + 3);
    const Vector4 side = heightFieldFuzzUnit(data, size, at + 6);
    mgfx::SCollisionContactSet set;

    mgfx::SCollisionSphere sphere;
    sphere.centre = centre;
    sphere.radius = s;
    heightFieldFuzzPairForms(hf, sphere);
    heightFieldFuzzContacts(set, mgfx::contactSphereHeightField(set, sphere, hf), cells);

    mgfx::SCollisionCapsule capsule;
    capsule.set(centre, axis, t, s);
    heightFieldFuzzPairForms(hf, capsule);
    heightFieldFuzzContacts(set, mgfx::contactCapsuleHeightField(set, capsule, hf), cells);

    mgfx::SCollisionCylinder cylinder;
    cylinder.set(centre, axis, t, s);
    heightFieldFuzzPairForms(hf, cylinder);
    heightFieldFuzzContacts(set, mgfx::contactCylinderHeightField(set, cylinder, hf), cells);

    const Matrix4 placed = heightFieldFuzzPlacement(data, size, at + 7, centre, 1.0f);
    mgfx::SCollisionBox box;
    box.setFromAxes(centre, {placed.m[0], placed.m[1], placed.m[2], 0.0f},
                    {placed.m[4], placed.m[5], placed.m[6], 0.0f},
                    {placed.m[8], placed.m[9], placed.m[10], 0.0f}, {s, t, 0.5f * (s + t), 0.0f});
    heightFieldFuzzPairForms(hf, box);
    heightFieldFuzzContacts(set, mgfx::contactBoxHeightField(set, box, hf), cells);

    mgfx::SCollisionTriangle triangle;
    triangle.setFromPoints(
        {centre.x + axis.x * s, centre.y + axis.y * s, centre.z + axis.z * s, 0.0f},
        {centre.x + side.x * t, centre.y + side.y * t, centre.z + side.z * t, 0.0f},
        {centre.x - axis.x * t, centre.y - side.y * s, centre.z - axis.z * s, 0.0f});
    heightFieldFuzzPairForms(hf, triangle);
    heightFieldFuzzContacts(set, mgfx::contactTriangleHeightField(set, triangle, hf), cells);

    mgfx::SCollisionSegment segment;
    segment.p0 = {centre.x - axis.x * t, centre.y - axis.y * t, centre.z - axis.z * t, 0.0f};
    segment.p1 = {centre.x + axis.x * t, centre.y + axis.y * t, centre.z + axis.z * t, 0.0f};
    heightFieldFuzzPairForms(hf, segment);

    mgfx::SCollisionAABB bounds;
    bounds.set({centre.x + s, centre.y + t, centre.z + s, 0.0f},
               {centre.x - s, centre.y - t, centre.z - t, 0.0f});
    heightFieldFuzzPairForms(hf, bounds);

    mgfx::SCollisionConvex hull;
    hull.hullData = solids.hull;
    hull.matrix = heightFieldFuzzPlacement(data, size, at + 7, centre, 2.0f * s);
    hull.scale = 2.0f * s;
    hull.computeBounds(hull.worldBounds);
    heightFieldFuzzPairForms(hf, hull);
    heightFieldFuzzContacts(set, mgfx::contactPolyhedronHeightField(set, hull, hf), cells);

    mgfx::SCollisionMeshInstance mesh;
    mesh.meshData = solids.mesh;
    mesh.reset();
    mesh.matrix = heightFieldFuzzPlacement(data, size, at + 7, centre, 2.0f * t);
    mesh.scale = 2.0f * t;
    mesh.computeBounds(mesh.worldBounds);
    heightFieldFuzzPairForms(hf, mesh);
    fuzzCheck(mgfx::contactMeshInstanceHeightField(set, mesh, hf) == 0);
}

// Rays from the bytes behind the image, or from its samples when fewer than one ray's worth
// follow it, and fixed rays aimed at the grid's centre.
void heightFieldFuzzRays(CCollisionHeightFieldData& field, const std::uint8_t* data,
                         std::size_t size) {
    mgfx::SCollisionHeightField shape;
    shape.data = &field;
    shape.refresh();
    const std::uint64_t image =
        CCollisionHeightFieldData::imageSize(field.cellsX(), field.cellsZ());
    const std::size_t from = image + 24 <= size ? static_cast<std::size_t>(image)
                                                : CCollisionHeightFieldData::kFileHeaderSize;
    const Vector4 aim = shape.getCentre();
    const float reach =
        2.0f + std::fmax(shape.width, std::fmax(shape.depth, shape.maxHeight - shape.minHeight));
    const std::vector<mgfx::SCollisionRay> rays =
        z64fuzz::rayProbes(data, size, from, kMaxRays, {aim.x, aim.y, aim.z, 1.0f}, reach);
    mgfx::SCollisionRayOptions limited;
    limited.maxLength = 5.0f;
    const mgfx::SCollisionRayOptions* const choices[] = {nullptr, &limited};
    for (const mgfx::SCollisionRay& ray : rays) {
        for (const mgfx::SCollisionRayOptions* options : choices) {
            z64fuzz::checkRayCast(
                ray,
                [&](Vector4& point, Vector4& normal) {
                    return mgfx::castRay(point, normal, shape, ray, options);
                },
                mgfx::rayHits(shape, ray, options), true);
        }
    }
}

void heightFieldFuzzLine(std::vector<std::uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(height_field)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* loaded = heightFieldFuzzLoad(data, size, &allocator);
    CCollisionHeightFieldData* copied =
        CCollisionHeightFieldData::createFromImage(data, size, &allocator);
    fuzzCheck((loaded == nullptr) == (copied == nullptr));
    if (loaded == nullptr) {
        fuzzCheck(allocator.live() == 0);
        return 0;
    }
    fuzzCheck(loaded->cellsX() > 0 && loaded->cellsZ() > 0);
    fuzzCheck(std::isfinite(loaded->cellSize()) && loaded->cellSize() > 0.0f);
    const std::size_t cells = std::size_t{loaded->cellsX()} * loaded->cellsZ();
    const std::vector<std::uint8_t> cube =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    const std::vector<std::uint8_t> room =
        z64test::collisionMeshBlock(z64test::collisionMeshBoxRoom(0.5f));
    HeightFieldFuzzSolids solids;
    solids.hull = mgfx::createCollisionPolyhedronData(cube.data(), cube.size(), &allocator);
    solids.mesh = mgfx::createCollisionMeshData(room.data(), room.size(), &allocator, false);
    fuzzCheck(solids.hull != nullptr && solids.mesh != nullptr);
    for (int k = 0; k < kPositions; ++k) {
        float x = 0.0f, z = 0.0f;
        heightFieldFuzzPosition(*loaded, data, size, k, x, z);
        const float height = loaded->heightAt(x, z);
        fuzzCheck(heightFieldFuzzSame(height, copied->heightAt(x, z)));
        mgfx::SHeightFieldSurfaceInfo info{};
        info.x = x;
        info.z = z;
        loaded->surfaceInfoAt(info);
        fuzzCheck(info.cellId >= 0 && static_cast<std::size_t>(info.cellId) < cells);
        fuzzCheck(info.triangleCase >= 0 && info.triangleCase <= 3);
        mgfx::SCollisionTriangle around[18];
        loaded->trianglesAround(around, x, z);
        Vector4 normal{0, 0, 0, 0};
        loaded->normalAt(normal, x, z);
        const mgfx::SHeightFieldCell cell =
            loaded->cellAt(x + loaded->offsetX(), z + loaded->offsetZ());
        fuzzCheck(cell.column < loaded->cellsX() && cell.row < loaded->cellsZ());
        mgfx::SHeightFieldCellPlane record;
        record.cellId = loaded->cellId(cell.column, cell.row);
        record.caseNumber = static_cast<std::uint32_t>(k);
        loaded->cellTrianglePlane(record);
        heightFieldFuzzSweep(*loaded, data, size, k, x, z);
        heightFieldFuzzPairs(*loaded, solids, data, size, k, x, z);
    }
    solids.hull->release();
    solids.mesh->release();
    heightFieldFuzzRays(*loaded, data, size);
    loaded->setOffset(3.5f, -2.0f, 7.25f);
    heightFieldFuzzRays(*loaded, data, size);
    fuzzCheck(loaded->release() == 0);
    fuzzCheck(copied->release() == 0);
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// The grid as text lines: the cell counts, the cell size and height limits, then each sample's
// word and grid-space height.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* field = heightFieldFuzzLoad(data, size, &allocator);
    if (field == nullptr) return false;
    out.clear();
    char text[96];
    std::snprintf(text, sizeof text, "cells %u %u", unsigned{field->cellsX()},
                  unsigned{field->cellsZ()});
    heightFieldFuzzLine(out, text);
    std::snprintf(text, sizeof text, "cellSize %a", static_cast<double>(field->cellSize()));
    heightFieldFuzzLine(out, text);
    std::snprintf(text, sizeof text, "heights %a %a", static_cast<double>(field->minHeight()),
                  static_cast<double>(field->maxHeight()));
    heightFieldFuzzLine(out, text);
    for (std::uint32_t j = 0; j <= field->cellsZ(); ++j) {
        for (std::uint32_t i = 0; i <= field->cellsX(); ++i) {
            std::snprintf(text, sizeof text, "sample %u %u %08x %a", i, j, field->sample(i, j),
                          static_cast<double>(field->sampleHeight(i, j)));
            heightFieldFuzzLine(out, text);
        }
    }
    field->release();
    return true;
}

}  // namespace z64fuzz_height_field
