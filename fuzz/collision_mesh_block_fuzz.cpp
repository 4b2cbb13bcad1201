// Fuzz target of the mesh block loaders: the block creator (with and without planes) and the
// stream reader agree on every input; an accepted block has a tree whose nodes lie inside it
// with at most 8 children after each, leaf ranges inside the triangles and indices naming
// vertices inside the block; its triangles read alike with the plane table and without it;
// instances at rest, flipped and placed answer containment and support at points and
// directions taken from the bytes behind the block (or fixed ones), and their full and yes-or-no
// ray casts, with and without back-face culling, agree on rays from those bytes and on fixed
// ones (some with zero, NaN or infinite components); each instance answers the closest-point,
// overlap, contact and penetration queries for a box, bounds, capsule, cylinder, polyhedron (a
// cube hull), segment, sphere and triangle placed and sized by those bytes, the mesh-first forms
// agreeing with the shape-first ones; each capsule's contact planes stay within 15 and its sweep
// by a displacement from those bytes answers a fraction in [0, 1]; at the end nothing is left
// allocated.
// Decoding reports the root box and every triangle with its vertices.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_closest.h"
#include "gfx/collision/mesh/mesh_contact.h"
#include "gfx/collision/mesh/mesh_contact_planes.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/mesh/mesh_penetration.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/streams.h"
#include "testing/collision_hull_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_collision_mesh_block {

namespace {

// Both entry points turn down anything above 262144 bytes before they allocate. This bound also
// makes the later cast of the size to 32 bits lossless.
constexpr std::size_t kMaxInput = 1 << 18;
constexpr std::size_t kMaxProbes = 32;
constexpr std::size_t kMaxRays = 16;
// Triangles compared between the two forms of the data.
constexpr std::uint32_t kMaxComparedTriangles = 4096;
// Placements of each query shape: few, as a hull against huge or degenerate triangles can take
// the portal solver's whole iteration budget on every triangle.
constexpr std::size_t kMaxShapes = 2;

using z64test::fuzzCheck;

// Copies the four bytes instead of casting the pointer, so the address may be unaligned; the value
// has the host's byte order. The caller must know that four bytes are there.
std::uint32_t meshBlockFuzzWord(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The tree as the queries will walk it.
void meshBlockFuzzTree(const mgfx::CCollisionMeshData& data) {
    // The walk keeps its own stack instead of recursing, so a deep tree can't exhaust the call
    // stack. No visited set is kept: a node reached along two paths is checked and counted twice,
    // which is why the triangle sum has 64 bits and is only tested against zero.
    const std::uint8_t* begin = data.block();
    const std::uint8_t* end = begin + data.blockLength();
    std::vector<const mgfx::SCollisionMeshNode*> open = {data.rootNode()};
    std::uint64_t triangles = 0;
    while (!open.empty()) {
        const mgfx::SCollisionMeshNode* node = open.back();
        open.pop_back();
        const auto* at = reinterpret_cast<const std::uint8_t*>(node);
        // The whole node must lie in the block before any of its fields is read; the checks below
        // already dereference it.
        fuzzCheck(at >= begin && at + sizeof *node <= end);
        fuzzCheck(node->childCount <= mgfx::kCollisionMeshMaxChildren);
        if (node->isLeaf()) {
            // The sign is tested first because the cast would turn a negative start into a huge
            // number. The sum is taken in 64 bits so it can't wrap: with 12 triangles, a leaf
            // starting at 10 with 2 passes and one with 3 gives 13 and fails.
            fuzzCheck(node->firstTriangle >= 0 &&
                      std::uint64_t(node->firstTriangle) + node->triangleCount <=
                          data.triangleCount());
            triangles += node->triangleCount;
        } else {
            // Children come after their parent, so each step leads forward through the block and
            // the loop ends.
            fuzzCheck(node->firstChild >= 1);
            for (std::uint32_t i = 0; i < node->childCount; ++i) open.push_back(node->child(i));
        }
    }
    // A tree made of empty leaves alone would pass every check above and stop here.
    fuzzCheck(triangles > 0);
    // Goes over the whole index list, including triangles that no leaf names, since later code
    // reads triangles by number and not through the tree.
    for (std::uint32_t i = 0; i < 3 * data.triangleCount(); ++i) {
        const auto* vertex =
            reinterpret_cast<const std::uint8_t*>(data.vertices() + data.indices()[i]);
        // All of the vertex must fit, its fourth component too, not just its first byte.
        fuzzCheck(vertex >= begin && vertex + sizeof(Vector4) <= end);
    }
}

// Equal values (either zero sign; NaN matches NaN: planes of huge triangles overflow).
bool meshBlockFuzzSameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool meshBlockFuzzSame(const mgfx::SCollisionTriangle& a, const mgfx::SCollisionTriangle& b) {
    const Vector4* pa = a.vertices;
    const Vector4* pb = b.vertices;
    // Rounds 0 to 2 compare the vertices and round 3 the plane, so a plane taken from the table
    // has to equal the one computed on the fly in all four components.
    for (int k = 0; k < 4; ++k) {
        const Vector4& u = k < 3 ? pa[k] : a.plane;
        const Vector4& v = k < 3 ? pb[k] : b.plane;
        for (int c = 0; c < 4; ++c) {
            if (!meshBlockFuzzSameValue(u.data()[c], v.data()[c])) return false;
        }
    }
    return true;
}

// Looks at x, y and z only; w may hold anything.
bool meshBlockFuzzFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Unlike the finite test, this one includes w, so untouched marker values are recognised in full.
bool meshBlockFuzzSamePoint(const Vector4& a, const Vector4& b) {
    for (int c = 0; c < 4; ++c) {
        if (!meshBlockFuzzSameValue(a.data()[c], b.data()[c])) return false;
    }
    return true;
}

// Query shapes of every variant, each from three probe vectors: a place, a direction and sizes.
struct MeshBlockFuzzShapes {
    // Entry i of every list is built from the same probe vectors, so the lists have equal lengths,
    // at most kMaxShapes, and are all empty when there are no probes.
    std::vector<mgfx::SCollisionBox> boxes;
    std::vector<mgfx::SCollisionAABB> bounds;
    std::vector<mgfx::SCollisionCapsule> capsules;
    std::vector<mgfx::SCollisionCylinder> cylinders;
    std::vector<mgfx::SCollisionConvex> polyhedra;
    std::vector<mgfx::SCollisionSegment> segments;
    std::vector<mgfx::SCollisionSphere> spheres;
    std::vector<mgfx::SCollisionTriangle> triangles;
};

// Three unit rows starting with the probe's direction; the identity for a zero or non-finite one.
void meshBlockFuzzFrame(const Vector4& d, Vector4 rows[3]) {
    const Vector4 u = z64fuzz::unitProbe(d);
    const float length = u.x * u.x + u.y * u.y + u.z * u.z;
    // The comparisons are negated so that a NaN length, for which both are false, also ends in the
    // identity. A usable direction has a length near 1, well inside the two limits.
    if (!(length > 0.5f) || !(length < 2.0f)) {
        rows[0] = {1, 0, 0, 0};
        rows[1] = {0, 1, 0, 0};
        rows[2] = {0, 0, 1, 0};
        return;
    }
    // The helper axis must not be parallel to u, or the cross product would vanish. When u.x is
    // 0.9 or more in size, u.y squared is at most about 0.19, so the y axis is far enough away.
    const Vector4 h = std::fabs(u.x) < 0.9f ? Vector4{1, 0, 0, 0} : Vector4{0, 1, 0, 0};
    const Vector4 v = z64fuzz::unitProbe(
        {u.y * h.z - u.z * h.y, u.z * h.x - u.x * h.z, u.x * h.y - u.y * h.x, 0});
    // For u = (1, 0, 0) the helper is (0, 1, 0), v becomes (0, 0, 1) and the last row (0, -1, 0).
    // That row needs no scaling, being the cross product of two perpendicular unit vectors.
    rows[0] = u;
    rows[1] = v;
    rows[2] = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0};
}

MeshBlockFuzzShapes meshBlockFuzzShapes(const std::vector<Vector4>& vectors,
                                        mgfx::CCollisionConvexData* hull) {
    MeshBlockFuzzShapes out;
    const std::size_t n = vectors.size();
    for (std::size_t i = 0; i < n && i < kMaxShapes; ++i) {
        const Vector4& at = vectors[i];
        // The remainder wraps round the list, so one or two probes are enough, with vectors used
        // again. An empty list never gets here, so there is no division by zero.
        const Vector4& towards = vectors[(i + 1) % n];
        // Absolute values keep sizes from being negative, but zero, infinity and NaN pass through
        // on purpose of coverage: the queries must cope with such shapes too.
        const Vector4 size{std::fabs(vectors[(i + 2) % n].x), std::fabs(vectors[(i + 2) % n].y),
                           std::fabs(vectors[(i + 2) % n].z), 0};
        const Vector4 place{at.x, at.y, at.z, 0};
        Vector4 rows[3];
        meshBlockFuzzFrame(towards, rows);

        mgfx::SCollisionBox box;
        box.centre = place;
        for (int k = 0; k < 3; ++k) box.axes[k] = rows[k];
        box.halfExtents = size;
        out.boxes.push_back(box);

        mgfx::SCollisionAABB bounds;
        // Adding and subtracting the same non-negative size keeps max at or above min for ordinary
        // numbers. A centre of 3 with size 2 gives 5 and 1.
        bounds.max = {at.x + size.x, at.y + size.y, at.z + size.z, 0};
        bounds.min = {at.x - size.x, at.y - size.y, at.z - size.z, 0};
        out.bounds.push_back(bounds);

        mgfx::SCollisionCapsule capsule;
        capsule.centre = place;
        capsule.axis = rows[0];
        capsule.halfLength = size.x;
        capsule.radius = size.y;
        out.capsules.push_back(capsule);

        mgfx::SCollisionCylinder cylinder;
        cylinder.centre = place;
        cylinder.axis = rows[0];
        cylinder.halfHeight = size.x;
        cylinder.radius = size.y;
        out.cylinders.push_back(cylinder);

        mgfx::SCollisionConvex polyhedron;
        // No reference is taken here, so the caller has to keep the hull until the last query on
        // these shapes is done.
        polyhedron.hullData = hull;
        // The uniform scale is stored twice, here and multiplied into the matrix rows below; a
        // change to one must be made to the other.
        polyhedron.scale = size.x;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) polyhedron.matrix.m[4 * r + c] = rows[r].data()[c] * size.x;
            polyhedron.matrix.m[4 * r + 3] = 0.0f;
        }
        // Translation sits in elements 12 to 14, after the three axis rows.
        polyhedron.matrix.m[12] = at.x;
        polyhedron.matrix.m[13] = at.y;
        polyhedron.matrix.m[14] = at.z;
        polyhedron.matrix.m[15] = 1.0f;
        // Comes after the hull, scale and matrix are set, because the bounds depend on the
        // finished placement.
        polyhedron.computeBounds(polyhedron.worldBounds);
        out.polyhedra.push_back(polyhedron);

        mgfx::SCollisionSegment segment;
        segment.p0 = {at.x, at.y, at.z, 1};
        segment.p1 = {towards.x, towards.y, towards.z, 1};
        out.segments.push_back(segment);

        mgfx::SCollisionSphere sphere;
        sphere.centre = place;
        sphere.radius = size.x;
        out.spheres.push_back(sphere);

        mgfx::SCollisionTriangle triangle;
        // With a zero size the third point falls on the first, so triangles without area are asked
        // about as well.
        triangle.setFromPoints(place, {towards.x, towards.y, towards.z, 0},
                               {at.x + size.x, at.y - size.y, at.z + size.z, 0});
        out.triangles.push_back(triangle);
    }
    return out;
}

// The four queries of one shape; each mesh-first form gives the exchanged answer.
template <class Shape>
void meshBlockFuzzAsk(const Shape& shape, const mgfx::SCollisionMeshInstance& mesh) {
    // Marker values show whether a query wrote its outputs: if neither form writes, both pairs
    // still hold the markers and compare equal, and if just one writes, the comparison fails.
    const Vector4 unset{7.0f, -7.0f, 7.0f, -7.0f};
    Vector4 a = unset, b = unset, c = unset, d = unset;
    const bool apart = mgfx::closestPointsToMesh(a, b, shape, mesh);
    // The outputs follow the order of the arguments. Here c belongs to the mesh and d to the
    // shape, hence a is compared with d and b with c.
    fuzzCheck(mgfx::closestPointsToMesh(c, d, mesh, shape) == apart);
    fuzzCheck(meshBlockFuzzSamePoint(a, d) && meshBlockFuzzSamePoint(b, c));

    fuzzCheck(mgfx::overlapsMesh(shape, mesh) == mgfx::overlapsMesh(mesh, shape));

    // Markers are put back so that points left from the closest-point query can't pass for
    // penetration results.
    a = b = c = d = unset;
    Vector4 n = unset, m = unset;
    const bool cuts = mgfx::computeMeshPenetration(a, b, shape, mesh, &n);
    fuzzCheck(mgfx::computeMeshPenetration(c, d, mesh, shape, &m) == cuts);
    fuzzCheck(meshBlockFuzzSamePoint(a, d) && meshBlockFuzzSamePoint(b, c));
    if (cuts) {
        // Exchanging the arguments turns the normal round, so one must be the negative of the
        // other in all four components. A negated zero is no problem, as zeros of either sign
        // compare equal.
        fuzzCheck(meshBlockFuzzSamePoint(n, {-m.x, -m.y, -m.z, -m.w}));
    } else {
        fuzzCheck(meshBlockFuzzSamePoint(n, unset) && meshBlockFuzzSamePoint(m, unset));
    }
    // The normal is optional; leaving it out must not change the yes-or-no answer.
    fuzzCheck(mgfx::computeMeshPenetration(a, b, shape, mesh, nullptr) == cuts);
    fuzzCheck(mgfx::computeMeshPenetration(c, d, mesh, shape, nullptr) == cuts);

    // The branch is dropped at compile time for bounds and segments, so no contact generator has
    // to exist for these two types.
    if constexpr (!std::is_same_v<Shape, mgfx::SCollisionAABB> &&
                  !std::is_same_v<Shape, mgfx::SCollisionSegment>) {
        mgfx::SCollisionContactSet contacts;
        const int count = mgfx::generateMeshContacts(contacts, shape, mesh);
        fuzzCheck(count == 0 || count == 1);
    }
}

// The character's two capsule queries: at most 15 planes in room for 16, and a fraction in
// [0, 1] whatever the displacement.
void meshBlockFuzzCapsule(const mgfx::SCollisionCapsule& capsule, const Vector4& move,
                          const mgfx::SCollisionMeshInstance& mesh) {
    Vector4 planes[16];
    // The sixteenth slot is a guard: it is filled with markers before the call and must still hold
    // them afterwards, which catches a write past the fifteenth plane even if the returned count
    // is right.
    planes[15] = {7.0f, -7.0f, 7.0f, -7.0f};
    const std::uint32_t count = mesh.capsuleContactPlanes(planes, capsule);
    fuzzCheck(count <= mgfx::kMeshContactPlanesMax);
    fuzzCheck(meshBlockFuzzSamePoint(planes[15], {7.0f, -7.0f, 7.0f, -7.0f}));
    mgfx::SCollisionMeshContact contacts[mgfx::kMeshContactBufferSize];
    fuzzCheck(mesh.collectContacts(contacts, capsule, mgfx::kMeshContactBufferSize) <=
              mgfx::kMeshContactBufferSize);
    // Starts outside the accepted range, so a sweep that never writes its fraction fails the check
    // below. NaN fails it too, as both comparisons are then false.
    float fraction = -1.0f;
    Vector4 normal{0.0f, 1.0f, 0.0f, 0.0f};
    (void)mesh.sweepCapsule(fraction, normal, capsule, {move.x, move.y, move.z, 0.0f});
    fuzzCheck(fraction >= 0.0f && fraction <= 1.0f);
}

template <class Shape>
void meshBlockFuzzAskAll(const std::vector<Shape>& shapes,
                         const mgfx::SCollisionMeshInstance& mesh) {
    for (const Shape& shape : shapes) meshBlockFuzzAsk(shape, mesh);
}

// Built once per input and used for every placement and for both forms of the data, so all of them
// face the same questions.
struct MeshBlockFuzzProbes {
    std::vector<Vector4> vectors;
    std::vector<mgfx::SCollisionRay> rays;
    MeshBlockFuzzShapes shapes;
};

void meshBlockFuzzQueries(const mgfx::SCollisionMeshInstance& instance,
                          const MeshBlockFuzzProbes& probes, bool atRest) {
    for (const Vector4& v : probes.vectors) {
        (void)instance.containsPoint(v);
        Vector4 point{0, 0, 0, 0};
        instance.support(point, v);
        // Demanded only at rest and for a finite direction: once the instance is scaled by 2, a
        // finite vertex coordinate of 2e38 exceeds the float range and becomes infinite.
        if (atRest && meshBlockFuzzFinite(v)) fuzzCheck(meshBlockFuzzFinite(point));
        mgfx::SCollisionTriangle triangle;
        instance.supportWithTriangle(point, triangle, v);
    }
    for (const mgfx::SCollisionRay& ray : probes.rays) {
        for (std::uint8_t cull : {0, 1}) {
            mgfx::SCollisionRayOptions options;
            options.cullBackFaces = cull;
            // The full cast goes in as a callable and the yes-or-no answer as a value; both use
            // the same ray and options, otherwise they could not be expected to agree.
            z64fuzz::checkRayCast(
                ray,
                [&](Vector4& point, Vector4& normal) {
                    return mgfx::castRay(point, normal, instance, ray, &options);
                },
                mgfx::rayHits(instance, ray, &options), true);
        }
    }
    const MeshBlockFuzzShapes& shapes = probes.shapes;
    meshBlockFuzzAskAll(shapes.boxes, instance);
    meshBlockFuzzAskAll(shapes.bounds, instance);
    meshBlockFuzzAskAll(shapes.capsules, instance);
    meshBlockFuzzAskAll(shapes.cylinders, instance);
    meshBlockFuzzAskAll(shapes.polyhedra, instance);
    meshBlockFuzzAskAll(shapes.segments, instance);
    meshBlockFuzzAskAll(shapes.spheres, instance);
    meshBlockFuzzAskAll(shapes.triangles, instance);
    const std::size_t n = probes.vectors.size();
    for (std::size_t i = 0; i < shapes.capsules.size(); ++i) {
        // The displacement is the vector after the three that shaped the capsule, so with four or
        // more probes it is independent of them. The remainder is safe because a capsule exists
        // only if there is at least one probe.
        meshBlockFuzzCapsule(shapes.capsules[i], probes.vectors[(i + 3) % n], instance);
    }
}

void meshBlockFuzzInstances(mgfx::CCollisionMeshData* data, const MeshBlockFuzzProbes& probes) {
    mgfx::SCollisionMeshInstance instance;
    instance.meshData = data;
    // One instance goes through all three rounds and its state adds up: the last round is still
    // flipped when it is scaled, turned and moved.
    instance.reset();
    meshBlockFuzzQueries(instance, probes, true);
    instance.flipWinding = 1;
    meshBlockFuzzQueries(instance, probes, true);
    instance.scaleBy({2.0f, 2.0f, 2.0f, 0.0f});
    // The squares of these four numbers add up to about 0.9996, so the rotation is very nearly of
    // unit length.
    instance.setOrientation({0.3f, -0.5f, 0.1f, 0.806f});
    instance.matrix.m[12] = 4.0f;
    mgfx::SCollisionAABB bounds;
    instance.computeBounds(bounds);
    meshBlockFuzzQueries(instance, probes, false);
}

// Rays aimed at the root box's centre from beyond its largest extent.
std::vector<mgfx::SCollisionRay> meshBlockFuzzRays(const mgfx::CCollisionMeshData& data,
                                                   const std::uint8_t* bytes, std::size_t size,
                                                   std::size_t from) {
    const mgfx::SCollisionAABB& box = data.rootNode()->bounds;
    // Each corner is halved before the addition: two coordinates of 3e38 would overflow if added
    // first, while their halves don't.
    const Vector4 aim{0.5f * box.max.x + 0.5f * box.min.x, 0.5f * box.max.y + 0.5f * box.min.y,
                      0.5f * box.max.z + 0.5f * box.min.z, 1.0f};
    // The added 1 keeps the distance above zero for a box that is a single point. A box of 4 by 2
    // by 0 gives a reach of 5, well outside its half extent of 2.
    const float reach = 1.0f + std::fmax(box.max.x - box.min.x,
                                         std::fmax(box.max.y - box.min.y, box.max.z - box.min.z));
    return z64fuzz::rayProbes(bytes, size, from, kMaxRays, aim, reach);
}

void meshBlockFuzzLine(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(collision_mesh_block)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::FailingAllocator allocator;
    mgfx::CCollisionMeshData* made = mgfx::createCollisionMeshData(data, size, &allocator, false);
    mgfx::CCollisionMeshData* planed = mgfx::createCollisionMeshData(data, size, &allocator, true);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CCollisionMeshData* read = mgfx::readCollisionMeshData(stream, &allocator);
    // All three loaders must accept or all must refuse; testing one pointer below then covers the
    // other two.
    fuzzCheck((made == nullptr) == (planed == nullptr) && (made == nullptr) == (read == nullptr));
    if (made != nullptr) {
        fuzzCheck(made->getRefCount() == 1 && !made->hasPlanes() && planed->hasPlanes());
        // Lengths are compared first because the comparison after it reads that many bytes from
        // both blocks.
        fuzzCheck(made->blockLength() == read->blockLength());
        fuzzCheck(std::memcmp(made->block(), read->block(), made->blockLength()) == 0);
        // Alike but for the plane-table offset.
        fuzzCheck(std::memcmp(made->block(), planed->block(), 40) == 0 &&
                  std::memcmp(made->block() + 44, planed->block() + 44, made->blockLength() - 44) ==
                      0);
        // Runs ahead of every triangle read and query, since those follow the node links and
        // indices it verifies.
        meshBlockFuzzTree(*made);
        const std::uint32_t compared = made->triangleCount() < kMaxComparedTriangles
                                           ? made->triangleCount()
                                           : kMaxComparedTriangles;
        for (std::uint32_t t = 0; t < compared; ++t) {
            for (bool flip : {false, true}) {
                mgfx::SCollisionTriangle a, b;
                made->leafTriangle(a, t, flip);
                planed->leafTriangle(b, t, flip);
                fuzzCheck(meshBlockFuzzSame(a, b));
            }
        }
        // The word at byte 12 of the input says where the probe bytes start. It is read only for
        // an accepted block.
        const std::size_t behind = meshBlockFuzzWord(data + 12);
        MeshBlockFuzzProbes probes;
        probes.vectors = z64fuzz::vectorProbes(data, size, behind, kMaxProbes);
        probes.rays = meshBlockFuzzRays(*made, data, size, behind);
        const std::vector<std::uint8_t> cube =
            z64test::collisionHullBlock(z64test::collisionHullCube());
        // Uses the same allocator as the meshes, so a hull that is not given back shows up in the
        // final count.
        mgfx::CCollisionConvexData* hull =
            mgfx::createCollisionPolyhedronData(cube.data(), cube.size(), &allocator);
        fuzzCheck(hull != nullptr);
        probes.shapes = meshBlockFuzzShapes(probes.vectors, hull);
        meshBlockFuzzInstances(made, probes);
        meshBlockFuzzInstances(planed, probes);
        // Only now may the hull go, as the polyhedra in the probes point to it during both rounds
        // above.
        hull->release();
        // A result of zero proves that this was the last reference and that no instance or query
        // kept one.
        fuzzCheck(made->release() == 0);
        fuzzCheck(planed->release() == 0);
        fuzzCheck(read->release() == 0);
    }
    // Refused inputs reach this check too, so a loader that gives up halfway must have returned
    // what it had allocated.
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// The root box, then each triangle's indices and its vertices (float bits as %a).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    z64test::FailingAllocator allocator;
    mgfx::CCollisionMeshData* mesh = mgfx::createCollisionMeshData(data, size, &allocator, false);
    if (mesh == nullptr) return false;
    // Cleared only after the block is accepted; a refused input leaves the caller's buffer as it
    // was.
    out.clear();
    const mgfx::SCollisionAABB& box = mesh->rootNode()->bounds;
    char line[160];
    // The hexadecimal form is exact, so values that differ in a single bit print differently. Six
    // floats of about 16 characters and the words come to some 114, within the 160 of the buffer.
    std::snprintf(line, sizeof line, "root max %a %a %a min %a %a %a",
                  static_cast<double>(box.max.x), static_cast<double>(box.max.y),
                  static_cast<double>(box.max.z), static_cast<double>(box.min.x),
                  static_cast<double>(box.min.y), static_cast<double>(box.min.z));
    meshBlockFuzzLine(out, line);
    meshBlockFuzzLine(out, "triangles " + std::to_string(mesh->triangleCount()));
    for (std::uint32_t t = 0; t < mesh->triangleCount(); ++t) {
        const std::uint16_t* triple = mesh->triangleIndices(t);
        meshBlockFuzzLine(out, "triangle " + std::to_string(triple[0]) + " " +
                                   std::to_string(triple[1]) + " " + std::to_string(triple[2]));
        mgfx::SCollisionTriangle triangle;
        // The last argument asks for no flip, so the vertices come out in the order of the indices
        // printed above them.
        mesh->getTriangle(triangle, triple, false);
        for (const Vector4& v : triangle.vertices) {
            std::snprintf(line, sizeof line, "vertex %a %a %a", static_cast<double>(v.x),
                          static_cast<double>(v.y), static_cast<double>(v.z));
            meshBlockFuzzLine(out, line);
        }
    }
    mesh->release();
    // Has to follow the release. A leak turns the result into false even though the text is
    // complete.
    return allocator.live() == 0;
}

}  // namespace z64fuzz_collision_mesh_block
