// Tests of the height-field pair queries: every shape apart from and sunk into a moved field,
// the strict surface tests, the triangles looked at, the choice among several lowest points,
// the contacts' features and the forms with the field first.
#include "gfx/collision/heightfield/height_field_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/height_field_writer.h"

namespace hf_pair_test {

using mgfx::CCollisionHeightFieldData;
using mgfx::SCollisionAABB;
using mgfx::SCollisionBox;
using mgfx::SCollisionCapsule;
using mgfx::SCollisionContactSet;
using mgfx::SCollisionConvex;
using mgfx::SCollisionCylinder;
using mgfx::SCollisionFeatureId;
using mgfx::SCollisionHeightField;
using mgfx::SCollisionMeshInstance;
using mgfx::SCollisionSegment;
using mgfx::SCollisionSphere;
using mgfx::SCollisionTriangle;

// One reference on a writer-made field and its description.
struct HfptField {
    // The fixture holds the one reference taken at construction and gives it back in the
    // destructor. It may be null if the writer makes no field, so tests assert on it before
    // anything else.
    CCollisionHeightFieldData* data = nullptr;
    SCollisionHeightField desc;
    explicit HfptField(const z64test::HeightFieldSource& source)
        : data(z64test::makeHeightField(source)) {
        desc.data = data;
        // A null field leaves the description unrefreshed, and the destructor then has nothing to
        // release.
        if (data != nullptr) desc.refresh();
    }
    ~HfptField() {
        if (data != nullptr) data->release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release the one reference twice.
    HfptField(const HfptField&) = delete;
    HfptField& operator=(const HfptField&) = delete;
    // The description is refreshed after each move so that queries made through it see the new
    // offset. The data pointer is not checked here, so call this after the null assertion.
    void setOffset(float x, float y, float z) {
        data->setOffset(x, y, z);
        desc.refresh();
    }
    // Takes world x and z and returns the world height. A field point lies at its local position
    // minus the offset, so a stored height of 2 with a y offset of 1 gives a surface at 1.
    float surface(float x, float z) const { return data->heightAt(x, z) - data->offsetY(); }
};

// Leaves w out, so a point with w 1 can be measured against a shape position with w 0.
float hfptDistance(const Vector4& a, const Vector4& b) {
    return std::sqrt(mgfx::distanceSquared3(a, b));
}

SCollisionSegment hfptSegment(const Vector4& p0, const Vector4& p1) {
    SCollisionSegment s;
    s.p0 = p0;
    s.p1 = p1;
    return s;
}

SCollisionSphere hfptSphere(float x, float y, float z, float r) {
    SCollisionSphere s;
    s.centre = {x, y, z, 0.0f};
    s.radius = r;
    return s;
}

// The ends lie at the centre plus and minus axis times h, so the axis has to be of unit length for
// h to be the true half length. The lowest point of an upright capsule is h + r below its centre.
SCollisionCapsule hfptCapsule(const Vector4& centre, const Vector4& axis, float h, float r) {
    SCollisionCapsule c;
    c.centre = centre;
    c.axis = axis;
    c.halfLength = h;
    c.radius = r;
    return c;
}

Matrix4 hfptTranslation(float x, float y, float z) {
    // The translation sits in elements 12 to 14, the same slots the hull test fills by hand.
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// Each shape with its lowest point at (x, bottom, z) and a size under one cell; the sizes are
// exact in binary so that the lowest point is bottom itself.
SCollisionAABB hfptPlaceBounds(float x, float bottom, float z) {
    SCollisionAABB b;
    // The upper corner goes in first, the lower one second. The lower corner's y is bottom itself,
    // with no arithmetic on it.
    b.set({x + 0.375f, bottom + 0.5f, z + 0.25f, 0.0f}, {x - 0.375f, bottom, z - 0.25f, 0.0f});
    return b;
}
SCollisionBox hfptPlaceBox(float x, float bottom, float z) {
    SCollisionBox b;
    // Only centre and half extents are set, so the box keeps its default axes. Its whole underside
    // is then level at bottom, with four corners equally low.
    b.centre = {x, bottom + 0.25f, z, 0.0f};
    b.halfExtents = {0.375f, 0.25f, 0.3125f, 0.0f};
    return b;
}
SCollisionCapsule hfptPlaceCapsule(float x, float bottom, float z) {
    // The centre is raised by half length plus radius, 0.5 + 0.25 = 0.75, which puts the lower
    // cap's lowest point at bottom.
    return hfptCapsule({x, bottom + 0.75f, z, 0.0f}, {0, 1, 0, 0}, 0.5f, 0.25f);
}
SCollisionCylinder hfptPlaceCylinder(float x, float bottom, float z) {
    SCollisionCylinder c;
    c.centre = {x, bottom + 0.375f, z, 0.0f};
    c.axis = {0, 1, 0, 0};
    c.halfHeight = 0.375f;
    c.radius = 0.3125f;
    return c;
}
SCollisionSphere hfptPlaceSphere(float x, float bottom, float z) {
    return hfptSphere(x, bottom + 0.3125f, z, 0.3125f);
}
SCollisionSegment hfptPlaceSegment(float x, float bottom, float z) {
    // The first end is the lowest point and the second is 0.5 higher. Sunk by 0.25, the segment
    // therefore crosses the surface, with one end 0.25 below and the other 0.25 above.
    return hfptSegment({x, bottom, z, 0.0f}, {x + 0.3125f, bottom + 0.5f, z + 0.1875f, 0.0f});
}
SCollisionTriangle hfptPlaceTriangle(float x, float bottom, float z) {
    // Vertex 0 is the lowest. Sunk by 0.25, vertex 1 is also below the surface, by 0.0625, while
    // vertex 2 stays 0.125 above it, so the contact has to pick vertex 0 out of two candidates.
    return collisionTestTriangle({x - 0.3125f, bottom, z - 0.1875f, 0.0f},
                                 {x + 0.3125f, bottom + 0.1875f, z, 0.0f},
                                 {x, bottom + 0.375f, z + 0.3125f, 0.0f});
}

// The four queries of one shape against the field, apart (0.5 above the surface) and sunk
// (0.25 into it), in both argument orders; contact is given for the shapes that have one.
template <class Shape, class Contact>
void hfptCheckFamily(const HfptField& field, const Shape& apart, const Shape& sunk, float surface,
                     Contact contact, int sunkContacts, const std::string& name) {
    SCOPED_TRACE(name);
    const SCollisionHeightField& hf = field.desc;
    Vector4 onShape{0, 0, 0, 0}, onField{0, 0, 0, 0}, n{0, 0, 0, 0};

    // Asserted, not just expected, because the lines below read the points this call writes.
    ASSERT_TRUE(mgfx::closestPointsToHeightField(onShape, onField, apart, hf));
    EXPECT_NEAR(hfptDistance(onShape, onField), 0.5f, 2e-3f);
    EXPECT_NEAR(onShape.y, surface + 0.5f, 2e-3f);
    EXPECT_NEAR(onField.y, surface, 2e-3f);
    // Level undersides have many equally near points over a flat field, so x and z are held just
    // to within a cell of where the shape stands. The gap and the two heights are what the query
    // fixes.
    EXPECT_NEAR(onShape.x, 24.25f, 1.0f);
    EXPECT_NEAR(onShape.z, 34.5f, 1.0f);
    EXPECT_EQ(onShape.w, 1.0f);
    EXPECT_EQ(onField.w, 1.0f);
    // The field-first form has to return the same two points in exchanged places. They are
    // compared before the sunk calls below, which are handed the same output variables.
    Vector4 firstField{0, 0, 0, 0}, secondShape{0, 0, 0, 0};
    ASSERT_TRUE(mgfx::closestPointsToHeightField(firstField, secondShape, hf, apart));
    collisionExpectSame4(firstField, onField);
    collisionExpectSame4(secondShape, onShape);
    // Once shape and field intersect there is no closest pair, and the query answers false in both
    // argument orders.
    EXPECT_FALSE(mgfx::closestPointsToHeightField(onShape, onField, sunk, hf));
    EXPECT_FALSE(mgfx::closestPointsToHeightField(onField, onShape, hf, sunk));

    EXPECT_FALSE(mgfx::overlapsHeightField(apart, hf));
    EXPECT_FALSE(mgfx::overlapsHeightField(hf, apart));
    EXPECT_TRUE(mgfx::overlapsHeightField(sunk, hf));
    EXPECT_TRUE(mgfx::overlapsHeightField(hf, sunk));

    EXPECT_FALSE(mgfx::computeHeightFieldPenetration(onShape, onField, apart, hf, &n));
    ASSERT_TRUE(mgfx::computeHeightFieldPenetration(onShape, onField, sunk, hf, &n));
    // For the surface at 1 the shape's point is at y 0.75 and the field's at y 1. Both share x and
    // z because the normal of a flat field is vertical.
    EXPECT_NEAR(onShape.y, surface - 0.25f, 1e-5f);
    EXPECT_EQ(onShape.w, 1.0f);
    collisionExpectNear4(onField, {onShape.x, surface, onShape.z, 1.0f}, 1e-5f, "onField");
    collisionExpectNear4(n, {0, 1, 0, 0}, 1e-6f, "normal");
    Vector4 m{0, 0, 0, 0};
    // Exchanging the arguments swaps the points and turns the normal round, from +y to -y here,
    // while its w stays 0.
    ASSERT_TRUE(mgfx::computeHeightFieldPenetration(firstField, secondShape, hf, sunk, &m));
    collisionExpectSame4(firstField, onField);
    collisionExpectSame4(secondShape, onShape);
    collisionExpectSame4(m, {-n.x, -n.y, -n.z, 0.0f});
    // The normal is optional: a null pointer asks for the points alone.
    EXPECT_TRUE(mgfx::computeHeightFieldPenetration(onShape, onField, sunk, hf, nullptr));

    SCollisionContactSet set;
    EXPECT_EQ(contact(set, apart, hf), 0);
    EXPECT_EQ(contact(set, sunk, hf), sunkContacts);
    // Shapes without contacts stop here, since no call has filled slot 0 for them.
    if (sunkContacts == 0) return;
    EXPECT_EQ(set.count, 1);
    const mgfx::SCollisionContact& c = set.contacts[0];
    EXPECT_NEAR(c.pointA.y, surface - 0.25f, 1e-5f);
    collisionExpectNear4(c.pointB, {c.pointA.x, surface, c.pointA.z, 1.0f}, 1e-5f, "pointB");
    EXPECT_EQ(c.pointA.w, 1.0f);
    // The contact normal points down into the field, opposite to the normal that the shape-first
    // penetration returned above.
    collisionExpectNear4(c.normal, {0, -1, 0, 0}, 1e-6f, "contact normal");
    EXPECT_EQ(c.featureB.kind(), mgfx::kFeatureKindHeightFieldCell);
    EXPECT_EQ(c.featureA.kind(), mgfx::kFeatureKindVertex);
    EXPECT_EQ(c.featureA.w1, 0u);
}

// A flat field at height 2 moved so that it spans x 20..28 and z 30..38 with its surface at 1.
TEST(CollisionHeightFieldPairFamilies, EveryShapeApartAndSunkInWorldSpace) {
    HfptField field(z64test::heightFieldFlat(8, 8, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    // World position is local position minus offset: x 0..8 becomes 20..28, z 0..8 becomes 30..38,
    // and height 2 becomes 1.
    field.setOffset(-20.0f, 1.0f, -30.0f);
    // Local (4.25, 4.5), in cell (4, 4) of 8 x 8. The 3 x 3 cells around it, 3 to 5 each way, all
    // lie inside the field.
    const float x = 24.25f, z = 34.5f;
    const float s = field.surface(x, z);
    // Exact equality holds because each number involved is exact in binary. The heights expected
    // in the family checks are built on this value.
    ASSERT_EQ(s, 1.0f);
    const float up = s + 0.5f, down = s - 0.25f;
    // Stands in for a contact function where a shape has none, so that bounds and segments can run
    // through the same checks with 0 expected contacts.
    const auto none = [](SCollisionContactSet&, const auto&, const SCollisionHeightField&) {
        return 0;
    };

    hfptCheckFamily(field, hfptPlaceBounds(x, up, z), hfptPlaceBounds(x, down, z), s, none, 0,
                    "bounds");
    hfptCheckFamily(field, hfptPlaceSegment(x, up, z), hfptPlaceSegment(x, down, z), s, none, 0,
                    "segment");
    hfptCheckFamily(
        field, hfptPlaceBox(x, up, z), hfptPlaceBox(x, down, z), s,
        [](auto& o, const SCollisionBox& b, const auto& f) {
            return mgfx::contactBoxHeightField(o, b, f);
        },
        1, "box");
    hfptCheckFamily(
        field, hfptPlaceCapsule(x, up, z), hfptPlaceCapsule(x, down, z), s,
        [](auto& o, const SCollisionCapsule& c, const auto& f) {
            return mgfx::contactCapsuleHeightField(o, c, f);
        },
        1, "capsule");
    hfptCheckFamily(
        field, hfptPlaceCylinder(x, up, z), hfptPlaceCylinder(x, down, z), s,
        [](auto& o, const SCollisionCylinder& c, const auto& f) {
            return mgfx::contactCylinderHeightField(o, c, f);
        },
        1, "cylinder");
    hfptCheckFamily(
        field, hfptPlaceSphere(x, up, z), hfptPlaceSphere(x, down, z), s,
        [](auto& o, const SCollisionSphere& c, const auto& f) {
            // The wrapper supplies the default sphere index 0. A default argument is not part of a
            // function's type, so the bare function could not be called with three arguments
            // through the template parameter.
            return mgfx::contactSphereHeightField(o, c, f);
        },
        1, "sphere");
    hfptCheckFamily(
        field, hfptPlaceTriangle(x, up, z), hfptPlaceTriangle(x, down, z), s,
        [](auto& o, const SCollisionTriangle& t, const auto& f) {
            return mgfx::contactTriangleHeightField(o, t, f);
        },
        1, "triangle");

    mgfx::CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    // The cube reaches 0.5 below its centre, so the centre goes 0.5 above the wanted lowest point.
    SCollisionConvex hullUp = hull.placed(hfptTranslation(x, up + 0.5f, z));
    SCollisionConvex hullDown = hull.placed(hfptTranslation(x, down + 0.5f, z));
    // World bounds depend on the placement, so they are computed once the matrix is in.
    hullUp.computeBounds(hullUp.worldBounds);
    hullDown.computeBounds(hullDown.worldBounds);
    hfptCheckFamily(
        field, hullUp, hullDown, s,
        [](auto& o, const SCollisionConvex& h, const auto& f) {
            return mgfx::contactPolyhedronHeightField(o, h, f);
        },
        1, "polyhedron");

    mgfx::CollisionTestMesh mesh(z64test::collisionMeshBoxRoom(0.5f), {}, true);
    ASSERT_TRUE(mesh.ok());
    SCollisionMeshInstance meshUp = mesh.instance();
    SCollisionMeshInstance meshDown = mesh.instance();
    // The matrix has to be set before computeBounds, which would otherwise leave the bounds of the
    // unmoved mesh.
    meshUp.matrix = hfptTranslation(x, up + 0.5f, z);
    meshDown.matrix = hfptTranslation(x, down + 0.5f, z);
    meshUp.computeBounds(meshUp.worldBounds);
    meshDown.computeBounds(meshDown.worldBounds);
    hfptCheckFamily(
        field, meshUp, meshDown, s,
        [](auto& o, const SCollisionMeshInstance& m, const auto& f) {
            // Sunk or not, a mesh instance gives no contact, hence the expected 0. The overlap and
            // penetration checks of the family still apply to it in full.
            return mgfx::contactMeshInstanceHeightField(o, m, f);
        },
        0, "mesh instance");
}

// A lowest point exactly at the surface height neither penetrates nor touches; a hair lower does.
TEST(CollisionHeightFieldPairSurface, RestingExactlyOnTheSurfaceIsNotBelowIt) {
    HfptField field(z64test::heightFieldFlat(6, 6, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    const float x = 2.5f, z = 3.25f;
    // Small, yet it survives the placement arithmetic. Floats from 2 up to 4 are 2^-22 apart, so a
    // centre such as bottom + 0.25 still holds the 2^-20 exactly and the lowest point comes out at
    // below, not rounded up to 2.
    const float below = 2.0f - 0x1p-20f;
    for (const float bottom : {2.0f, below}) {
        SCOPED_TRACE(bottom);
        const bool expected = bottom < 2.0f;
        const int count = expected ? 1 : 0;
        Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0};
        // One set serves all the calls of a pass, and just their return values are compared.
        SCollisionContactSet set;
        EXPECT_EQ(mgfx::contactBoxHeightField(set, hfptPlaceBox(x, bottom, z), field.desc), count);
        EXPECT_EQ(mgfx::contactSphereHeightField(set, hfptPlaceSphere(x, bottom, z), field.desc),
                  count);
        EXPECT_EQ(mgfx::contactCapsuleHeightField(set, hfptPlaceCapsule(x, bottom, z), field.desc),
                  count);
        EXPECT_EQ(
            mgfx::contactCylinderHeightField(set, hfptPlaceCylinder(x, bottom, z), field.desc),
            count);
        EXPECT_EQ(
            mgfx::contactTriangleHeightField(set, hfptPlaceTriangle(x, bottom, z), field.desc),
            count);
        EXPECT_EQ(mgfx::computeHeightFieldPenetration(a, b, hfptPlaceBox(x, bottom, z), field.desc,
                                                      nullptr),
                  expected);
        EXPECT_EQ(mgfx::computeHeightFieldPenetration(a, b, hfptPlaceSegment(x, bottom, z),
                                                      field.desc, nullptr),
                  expected);
        EXPECT_EQ(mgfx::computeHeightFieldPenetration(a, b, hfptPlaceSphere(x, bottom, z),
                                                      field.desc, nullptr),
                  expected);
    }
}

// A large triangle whose lowest vertex sits over cell (1, 1): only cells 0..2 each way are looked
// at, so a pillar at sample column 7 cutting through the triangle goes unseen, one at column 2
// is touched while every other gathered triangle lies below the shape.
TEST(CollisionHeightFieldPairGather, OnlyTheCellsAroundTheLowestPointAreTested) {
    struct Case {
        int pillarColumn;
        bool seen;
    };
    for (const Case c : {Case{7, false}, Case{2, true}}) {
        SCOPED_TRACE(c.pillarColumn);
        // Twelve cells each way need thirteen samples each way.
        std::vector<float> heights(13 * 13, 0.0f);
        // Samples are stored row by row, so this raises row 2 at the given column. The pillar
        // slopes down to 0 at the neighbouring samples: column 7 affects cells 6 and 7, column 2
        // affects cells 1 and 2, which are among those gathered.
        heights[2 * 13 + c.pillarColumn] = 5.0f;
        HfptField field(z64test::HeightFieldSource{12, 12, 1.0f, heights});
        ASSERT_NE(field.data, nullptr);
        const SCollisionTriangle big = collisionTestTriangle(
            {1.5f, 0.5f, 1.5f, 0}, {1.5f, 0.6f, 10.5f, 0}, {10.5f, 0.6f, 1.5f, 0});
        EXPECT_EQ(mgfx::overlapsHeightField(big, field.desc), c.seen);
        Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0};
        // With the pillar out of reach the gathered triangles are all flat at 0, so the query
        // succeeds with the lowest vertex's height, 0.5, as the distance. With the pillar in reach
        // the shapes intersect and it answers false.
        EXPECT_EQ(mgfx::closestPointsToHeightField(a, b, big, field.desc), !c.seen);
        if (!c.seen) {
            EXPECT_NEAR(hfptDistance(a, b), 0.5f, 1e-4f);
        }
        // Penetration samples the height under the lowest vertex alone, here the middle of cell
        // (1, 1). For column 2 the overlap is therefore seen but no penetration: the cell's
        // diagonal joins its two zero corners, giving height 0 there, below the vertex at 0.5.
        EXPECT_FALSE(mgfx::computeHeightFieldPenetration(a, b, big, field.desc, nullptr));
    }
}

// Of the lowest points below the surface the deepest is kept, the earlier one on equal depth.
TEST(CollisionHeightFieldPairChoice, PenetrationKeepsTheDeepestPointEarlierOnATie) {
    HfptField field(z64test::heightFieldFlat(6, 6, 1.0f, 1.0f));
    ASSERT_NE(field.data, nullptr);
    struct Case {
        float y0;
        float y1;
        int kept;  // -1: no penetration
    };
    // With the surface at 1, ends at 0.5 and 0.8 are 0.5 and 0.2 deep, so end 0 is kept. Two ends
    // at 0.6 tie and end 0 stays. An end at exactly 1.0 does not count as below, so it loses to
    // the other end or, if both are there, leaves no answer.
    const Case cases[] = {{0.5f, 0.8f, 0}, {0.8f, 0.5f, 1}, {0.6f, 0.6f, 0},
                          {1.0f, 0.5f, 1}, {0.5f, 1.0f, 0}, {1.0f, 1.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y0 << " " << c.y1);
        const SCollisionSegment seg =
            hfptSegment({2.25f, c.y0, 3.5f, 0.0f}, {3.75f, c.y1, 2.5f, 0.0f});
        Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0}, n{0, 0, 0, 0};
        const bool hit = mgfx::computeHeightFieldPenetration(a, b, seg, field.desc, &n);
        ASSERT_EQ(hit, c.kept >= 0);
        if (!hit) continue;
        const Vector4& p = c.kept == 0 ? seg.p0 : seg.p1;
        // The segment's ends have w 0 and the answer has w 1, so the expected end is turned into a
        // point first.
        collisionExpectSame4(a, mgfx::toPoint(p));
        collisionExpectNear3(b, {p.x, 1.0f, p.z, 0}, 1e-6f);
    }
}

// The same rule for contacts: a triangle's deepest vertex, vertex 0 when all are equally deep.
TEST(CollisionHeightFieldPairChoice, ContactsKeepTheDeepestVertexEarlierOnATie) {
    HfptField field(z64test::heightFieldFlat(6, 6, 1.0f, 1.0f));
    ASSERT_NE(field.data, nullptr);
    struct Case {
        float y[3];
        int kept;
    };
    // Depths for the third row are 0.1, 0.2 and 0.3, so vertex 2 is kept. In the last row vertex 1
    // is above the surface, and the equal depths of vertices 0 and 2 go to vertex 0.
    const Case cases[] = {{{0.9f, 0.9f, 0.9f}, 0},
                          {{0.9f, 0.8f, 0.9f}, 1},
                          {{0.9f, 0.8f, 0.7f}, 2},
                          {{0.7f, 1.2f, 0.7f}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept);
        const SCollisionTriangle t = collisionTestTriangle(
            {2.2f, c.y[0], 2.3f, 0}, {2.4f, c.y[1], 3.6f, 0}, {3.7f, c.y[2], 2.6f, 0});
        SCollisionContactSet set;
        // A stale count shows that the call stores its own count and does not add to the old one.
        set.count = 9;
        ASSERT_EQ(mgfx::contactTriangleHeightField(set, t, field.desc), 1);
        EXPECT_EQ(set.count, 1);
        collisionExpectSame4(set.contacts[0].pointA, mgfx::toPoint(t.vertices[c.kept]));
        EXPECT_NEAR(set.contacts[0].pointB.y, 1.0f, 1e-6f);
        // The whole word equals the kind, so its upper bits are zero whichever vertex was kept.
        EXPECT_EQ(set.contacts[0].featureA.w0, mgfx::kFeatureKindVertex);
    }
}

// A capsule lying almost flat with both end spheres below the surface: one contact, the
// deeper end's, with that end's number as its feature.
TEST(CollisionHeightFieldPairChoice, FlatCapsuleGivesTheDeeperEndOnly) {
    HfptField field(z64test::heightFieldFlat(8, 8, 1.0f, 1.0f));
    ASSERT_NE(field.data, nullptr);
    // A positive tilt lowers end 0, a negative one end 1. The end centres are about 1.17 and 1.23
    // high, so with radius 0.3 their lowest points are at 0.87 and 0.93: both below the surface at
    // 1, the deeper by 0.13.
    for (const float tilt : {0.02f, -0.02f}) {
        SCOPED_TRACE(tilt);
        // Length of (1, tilt, 0), used to make the axis a unit vector so that 1.5 is the real half
        // length.
        const float length = std::sqrt(1.0f + tilt * tilt);
        const SCollisionCapsule capsule = hfptCapsule(
            {4.1f, 1.2f, 3.7f, 0.0f}, {1.0f / length, tilt / length, 0.0f, 0.0f}, 1.5f, 0.3f);
        SCollisionContactSet set;
        ASSERT_EQ(mgfx::contactCapsuleHeightField(set, capsule, field.desc), 1);
        EXPECT_EQ(set.count, 1);
        const std::uint32_t deeper = tilt > 0.0f ? 0u : 1u;
        const SCollisionSphere end = capsule.endSphere(deeper != 0);
        EXPECT_EQ(mgfx::featureIdFirst(set.contacts[0].featureA), deeper);
        EXPECT_EQ(set.contacts[0].featureA.kind(), mgfx::kFeatureKindVertex);
        collisionExpectNear4(set.contacts[0].pointA,
                             {end.centre.x, end.centre.y - end.radius, end.centre.z, 1.0f}, 1e-5f,
                             "deeper end");
        // The field is flat, so the distance between the two contact points is the vertical depth
        // of the deeper end.
        EXPECT_NEAR(hfptDistance(set.contacts[0].pointA, set.contacts[0].pointB),
                    1.0f - (end.centre.y - end.radius), 1e-5f);
    }
}

// On a slope the penetration and contact points land on the sloped surface and the normals are
// its own: the depth is measured along the normal, not along y.
TEST(CollisionHeightFieldPairSlope, PointsLandOnTheTiltedSurface) {
    HfptField field(z64test::heightFieldSlope(8, 8, 1.0f, 1.0f, 0.5f, -0.25f));
    ASSERT_NE(field.data, nullptr);
    // The surface rises 0.5 per unit of x and falls 0.25 per unit of z, so its upward normal runs
    // along (-0.5, 1, 0.25). The w of 0 stays 0 when the vector is scaled to unit length.
    const Vector4 want = mgfx::normalizePlane({-0.5f, 1.0f, 0.25f, 0.0f});
    const float x = 3.3f, z = 4.2f;
    // The lowest point is 0.1 - 0.3 = 0.2 below the surface measured along y. Along the normal
    // that is 0.2 / 1.1456, about 0.175.
    const SCollisionSphere sphere = hfptSphere(x, field.surface(x, z) + 0.1f, z, 0.3f);
    Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0}, n{0, 0, 0, 0};
    ASSERT_TRUE(mgfx::computeHeightFieldPenetration(a, b, sphere, field.desc, &n));
    collisionExpectNear4(n, want, 1e-4f, "normal");
    // The field point is reached along the normal and so has another x and z than the sphere's
    // centre. The surface has to be sampled at the point's own position.
    EXPECT_NEAR(b.y, field.surface(b.x, b.z), 1e-4f);
    // The shape's point is straight below the centre, even on a slope, and is not the sphere's
    // deepest point along the normal.
    collisionExpectNear3(a, {x, sphere.centre.y - 0.3f, z, 0}, 1e-6f);

    SCollisionContactSet set;
    ASSERT_EQ(mgfx::contactSphereHeightField(set, sphere, field.desc, 5), 1);
    const mgfx::SCollisionContact& c = set.contacts[0];
    collisionExpectNear4(c.normal, {-want.x, -want.y, -want.z, 0}, 1e-4f, "contact normal");
    EXPECT_NEAR(c.pointB.y, field.surface(c.pointB.x, c.pointB.z), 1e-4f);
    EXPECT_EQ(mgfx::featureIdFirst(c.featureA), 5u);
}

TEST(CollisionHeightFieldPairFeature, IdPacksKindCellBitsAndTriangleCode) {
    struct Case {
        std::uint32_t cell;
        std::uint32_t code;
        std::uint32_t w0;
        std::uint32_t w1;
    };
    // Cell 0x123456 with code 3 gives w0 0x123456 << 8 | 3 and w1 3 << 1 = 6. Cell 0x1000000 has
    // just bit 24 set, which moves to w1 bit 0, so code 1 gives 2 | 1 = 3. The last row has excess
    // bits in both inputs: cell bits above 24 and code bits above the low four are dropped,
    // leaving cell 5 and code 15.
    const Case cases[] = {
        {0, 0, 0x3u, 0x0u},
        {0x123456u, 3, 0x12345603u, 0x6u},
        {0xFFFFFFu, 15, 0xFFFFFF03u, 0x1Eu},
        {0x1000000u, 1, 0x3u, 0x3u},
        {0xFE000005u, 0x1Fu, 0x503u, 0x1Eu},
    };
    for (const Case& c : cases) {
        const SCollisionFeatureId id = mgfx::heightFieldFeatureId(c.cell, c.code);
        EXPECT_EQ(id.w0, c.w0) << c.cell;
        EXPECT_EQ(id.w1, c.w1) << c.cell;
    }
}

// The field's feature of a contact decodes to the triangle under the contact point: its plane
// holds the point, its normal is the contact's reversed, its cell's corners surround it.
TEST(CollisionHeightFieldPairFeature, FieldFeatureNamesTheTriangleUnderTheContact) {
    HfptField field(z64test::heightFieldRandomDiagonals(6, 5, 1.5f, 7u));
    ASSERT_NE(field.data, nullptr);
    field.setOffset(3.0f, -1.0f, -2.0f);
    // Positions within a cell, chosen for either diagonal: the second lies across x + z = 1 from
    // the rest, the third across x = z. Both triangles of a cell are reached whichever way it is
    // split, and no position is on a diagonal.
    const float fractions[][2] = {{0.3f, 0.2f}, {0.7f, 0.6f}, {0.3f, 0.6f}, {0.6f, 0.3f}};
    int cases = 0;
    for (int col = 1; col < 5; col += 2) {
        for (int row = 1; row < 4; ++row) {
            for (const auto& f : fractions) {
                // Cell position times the cell size 1.5, minus the offset: 3 is taken off x, and 2
                // is added to z because that offset is -2.
                const float x = (static_cast<float>(col) + f[0]) * 1.5f - 3.0f;
                const float z = (static_cast<float>(row) + f[1]) * 1.5f + 2.0f;
                const SCollisionSphere sphere = hfptSphere(x, field.surface(x, z) + 0.1f, z, 0.2f);
                SCollisionContactSet set;
                ASSERT_EQ(mgfx::contactSphereHeightField(set, sphere, field.desc), 1);
                const mgfx::SCollisionContact& c = set.contacts[0];
                SCOPED_TRACE(testing::Message() << col << " " << row << " " << f[0]);
                EXPECT_EQ(c.featureB.kind(), mgfx::kFeatureKindHeightFieldCell);
                // Cells are numbered row by row with six to a row, so column 3 of row 2 is cell
                // 15. The shift drops the kind and leaves the low 24 bits of the index.
                EXPECT_EQ(c.featureB.w0 >> 8, static_cast<std::uint32_t>(row * 6 + col));
                Vector4 points[4];
                std::uint16_t codes[4];
                Vector4 normal{0, 0, 0, 0};
                float margin = -1.0f;
                ASSERT_EQ(mgfx::featureGeometry<mgfx::kCollisionShapeHeightField>(
                              points, codes, normal, margin, field.desc, c.featureB),
                          4);
                collisionExpectNear3(normal, mgfx::negate3(c.normal), 1e-4f);
                // Three corners of the cell are the triangle's: they share pointB's plane.
                const Vector4 plane = mgfx::planeFromNormalAndPoint(normal, c.pointB);
                int onPlane = 0;
                for (const Vector4& corner : points) {
                    if (std::fabs(mgfx::planeDistance(plane, corner)) < 1e-4f) ++onPlane;
                }
                // The fourth corner may lie within the tolerance of the plane too, so more than
                // three is allowed.
                EXPECT_GE(onPlane, 3);
                // Corners 0 and 2 are opposite ones, with the smallest and the largest x and z of
                // the cell.
                EXPECT_GT(c.pointB.x, points[0].x);
                EXPECT_LT(c.pointB.x, points[2].x);
                EXPECT_GT(c.pointB.z, points[0].z);
                EXPECT_LT(c.pointB.z, points[2].z);
                ++cases;
            }
        }
    }
    // Two columns, three rows and four positions: 2 x 3 x 4 = 24. The count fails if a changed
    // loop bound skips some of them.
    EXPECT_EQ(cases, 24);
}

// A tilted box and hull touch with their one deepest vertex: the shape feature decodes back to
// that contact point.
TEST(CollisionHeightFieldPairFeature, ShapeFeatureIsTheContactVertex) {
    HfptField field(z64test::heightFieldFlat(8, 8, 1.0f, 1.0f));
    ASSERT_NE(field.data, nullptr);
    // The rotation axis has x, y and z parts, so no face or edge of the box or hull lies level and
    // a single vertex is the lowest.
    const Vector4 q = mgfx::normalizePlane({0.2f, 0.1f, 0.15f, 0.96f});

    SCollisionBox box;
    box.setFromRotation({4.2f, 1.3f, 3.9f, 0.0f}, q, {0.4f, 0.3f, 0.35f, 0.0f});
    SCollisionContactSet set;
    ASSERT_EQ(mgfx::contactBoxHeightField(set, box, field.desc), 1);
    Vector4 points[4];
    std::uint16_t codes[4];
    Vector4 normal{0, 0, 0, 0};
    float margin = 0.0f;
    // One point back means that the feature is a vertex. An edge or a face would give more.
    ASSERT_EQ(mgfx::featureGeometry<mgfx::kCollisionShapeBox>(points, codes, normal, margin, box,
                                                              set.contacts[0].featureA),
              1);
    collisionExpectNear3(points[0], set.contacts[0].pointA, 1e-5f);

    mgfx::CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    float rotation[16];
    mgfx::rotationMatrixFromQuaternion(rotation, q.data());
    Matrix4 m{};
    // All sixteen elements are copied first and the translation written afterwards, since the copy
    // would overwrite elements 12 to 14.
    for (int k = 0; k < 16; ++k) m.m[k] = rotation[k];
    m.m[12] = 3.6f;
    m.m[13] = 1.5f;
    m.m[14] = 4.4f;
    SCollisionConvex placed = hull.placed(m);
    placed.computeBounds(placed.worldBounds);
    // The set still holds the box's contact. The call writes slot 0 and the count anew, so what is
    // read below belongs to the hull.
    ASSERT_EQ(mgfx::contactPolyhedronHeightField(set, placed, field.desc), 1);
    ASSERT_EQ(mgfx::featureGeometry<mgfx::kCollisionShapeConvex>(points, codes, normal, margin,
                                                                 placed, set.contacts[0].featureA),
              1);
    collisionExpectNear3(points[0], set.contacts[0].pointA, 1e-5f);
    EXPECT_LT(set.contacts[0].pointA.y, 1.0f);
}

// No data, or a mesh instance, gives no answer; the mesh-instance contact does not look at its
// shapes at all.
TEST(CollisionHeightFieldPairEmpty, MissingDataAndMeshContactsAnswerNothing) {
    SCollisionHeightField empty;
    Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0};
    const SCollisionSphere sphere = hfptSphere(1, 0, 1, 1);
    EXPECT_FALSE(mgfx::closestPointsToHeightField(a, b, sphere, empty));
    EXPECT_FALSE(mgfx::overlapsHeightField(empty, sphere));
    EXPECT_FALSE(mgfx::computeHeightFieldPenetration(a, b, sphere, empty, nullptr));
    SCollisionContactSet set;
    EXPECT_EQ(mgfx::contactSphereHeightField(set, sphere, empty), 0);
    EXPECT_EQ(mgfx::contactCapsuleHeightField(set, hfptPlaceCapsule(0, 0, 0), empty), 0);
    SCollisionMeshInstance noMesh;
    EXPECT_EQ(mgfx::contactMeshInstanceHeightField(set, noMesh, empty), 0);
    EXPECT_FALSE(mgfx::overlapsHeightField(noMesh, empty));

    HfptField field(z64test::heightFieldFlat(4, 4, 1.0f, 3.0f));
    ASSERT_NE(field.data, nullptr);
    // Now the field has data and the mesh instance has none, so the false answer comes from the
    // shape's side.
    EXPECT_FALSE(mgfx::overlapsHeightField(noMesh, field.desc));
    EXPECT_FALSE(mgfx::closestPointsToHeightField(a, b, field.desc, noMesh));
    SCollisionConvex noHull;
    EXPECT_FALSE(mgfx::computeHeightFieldPenetration(a, b, noHull, field.desc, nullptr));
    EXPECT_EQ(mgfx::contactPolyhedronHeightField(set, noHull, field.desc), 0);

    mgfx::CollisionTestMesh mesh(z64test::collisionMeshBoxRoom(0.5f), {}, true);
    ASSERT_TRUE(mesh.ok());
    SCollisionMeshInstance sunk = mesh.instance();
    // The mesh's lowest point is at 3.2 - 0.5 = 2.7, so it is 0.3 deep in the surface at 3.
    sunk.matrix = hfptTranslation(2.0f, 3.2f, 2.0f);
    sunk.computeBounds(sunk.worldBounds);
    // Unlike the other contact functions, this one leaves the set alone, so the preset count has
    // to survive the call.
    set.count = 3;
    EXPECT_EQ(mgfx::contactMeshInstanceHeightField(set, sunk, field.desc), 0);
    EXPECT_EQ(set.count, 3);
    // Shows that the instance really is in the surface, so the 0 contacts above are not due to a
    // gap.
    EXPECT_TRUE(mgfx::overlapsHeightField(sunk, field.desc));
}

}  // namespace hf_pair_test
