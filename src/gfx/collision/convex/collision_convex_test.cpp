// Tests of convex hulls: the hull data and its loaders' refusals, and the kind-5 queries with and
// without octant lists.
#include "gfx/collision/convex/collision_convex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/streams.h"
#include "testing/collision_hull_writer.h"
#include "testing/expect_vector4.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace convex_hull_test {

using mgfx::CCollisionConvexData;
using mgfx::CollisionTestHull;
using mgfx::SCollisionConvex;
using mgfx::SCollisionFeature;
using z64test::CollisionHullOptions;
using z64test::CollisionHullSource;

// With both tables left out, hasVertexOctants and hasFaceOctants are false, so queries have to go
// through the whole vertex and face tables. Tests pair these options with the default ones to hold
// both paths to the same answers.
CollisionHullOptions convexTestNoLists() {
    CollisionHullOptions o;
    o.vertexLists = false;
    o.faceLists = false;
    return o;
}

// Low byte first: bytes 0x34, 0x12 read as 0x1234. There is no range check, so at + 1 must lie
// below b.size().
std::uint16_t convexTestHalf(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The w components are left out, so points with w 1 and directions with w 0 can be mixed without
// changing the result.
float convexTestDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Turn about y by angle, uniform scale s, then translation t.
Matrix4 convexTestPlacement(float angle, float s, const Vector4& t) {
    // A quaternion holds the half angle: a turn of 0.7 gives sin 0.35 in y and cos 0.35 in w. An
    // angle of 0 gives (0, 0, 0, 1), no turn.
    const float q[4] = {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
    const float scale[3] = {s, s, s};
    Matrix4 m;
    mgfx::composeScaleRotationTranslation(m.data(), scale, q, t.data());
    return m;
}

// The point goes in with w 1 so that the translation row takes effect. The w of the result is then
// cleared, because the queries answer with w 0 and the two are compared.
Vector4 convexTestWorld(const Matrix4& m, const Vector4& v) {
    Vector4 r = m.transform(Vector4{v.x, v.y, v.z, 1.0f});
    r.w = 0.0f;
    return r;
}

// --- the writer's fixtures ---

TEST(CollisionConvexFixtures, HullsAreClosedAndFaceOutwards) {
    // The query tests below rest on these shapes, so their closure and winding are proved first. A
    // face wound the wrong way would turn its plane round and make the inside of the hull count as
    // outside.
    const std::vector<CollisionHullSource> hulls = {z64test::collisionHullCube(),
                                                    z64test::collisionHullPrism(3, 1.0f, 0.5f),
                                                    z64test::collisionHullPrism(8, 2.0f, 1.0f)};
    // A prism of n sides has 2n side triangles and n - 2 in each cap, 4n - 4 together: 8 for n = 3
    // and 28 for n = 8. The cube has two triangles on each of six sides, 12.
    const std::vector<std::size_t> faces = {12, 8, 28};
    for (std::size_t h = 0; h < hulls.size(); ++h) {
        CollisionTestHull hull(hulls[h]);
        ASSERT_NE(hull.data(), nullptr);
        EXPECT_EQ(hull.data()->faceCount(), faces[h]);
        // Octant -1 makes the walk ignore the face lists and take the whole table in order, so a
        // face missing from a list would still be checked here.
        hull.data()->walkFaces(
            -1, [&](const mgfx::SCollisionTriangle& t, const std::uint16_t*, std::uint32_t number) {
                // Every vertex lies on or behind every face: convex, wound outwards.
                for (std::uint32_t i = 0; i < hull.data()->vertexCount(); ++i) {
                    // Vertices of the face itself give a distance near 0 rather than exactly 0,
                    // hence the small tolerance.
                    EXPECT_LE(mgfx::planeDistance(t.plane, hull.data()->vertex(i)), 1e-5f)
                        << "hull " << h << " face " << number << " vertex " << i;
                }
                // The plane's w is its value at the origin. Below zero, it puts the hull's origin
                // strictly behind the face, which also rules out a face wound inwards.
                EXPECT_LT(t.plane.w, 0.0f);
                return true;
            });
    }
}

// --- queries ---

TEST(CollisionConvexQueries, SupportOfTheCube) {
    // The same expectations run with and without lists, because the lists may narrow the
    // candidates but must not change the answer on a complete block.
    for (const CollisionHullOptions& o : {CollisionHullOptions{}, convexTestNoLists()}) {
        CollisionTestHull hull(z64test::collisionHullCube(), o);
        ASSERT_NE(hull.data(), nullptr);
        const SCollisionConvex cube = hull.shape();
        Vector4 p;
        std::int32_t index = -1;
        // Cube vertices are numbered by the signs of their coordinates: 1 for +x, 2 for +y, 4 for
        // +z. So (1, 1, 1) finds vertex 7, and (-1, 1, -2) finds vertex 2, where only y is
        // positive.
        cube.support(p, {1, 1, 1, 0}, &index);
        Z64_EXPECT_VEC4_EQ(p, 0.5f, 0.5f, 0.5f, 0.0f);
        EXPECT_EQ(index, 7);
        cube.support(p, {-1, 1, -2, 0}, &index);
        Z64_EXPECT_VEC4_EQ(p, -0.5f, 0.5f, -0.5f, 0.0f);
        EXPECT_EQ(index, 2);
        // With a zero direction the dot products all tie at 0 and the first candidate is kept,
        // which is vertex 0 in both forms of the block.
        cube.support(p, {0, 0, 0, 0}, &index);
        EXPECT_EQ(index, 0);
    }
    // A zero direction takes the first candidate of octant 0: here a list that starts at 3.
    const std::vector<std::uint8_t> plain =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    CollisionHullOptions shifted;
    // Byte 32 holds the offset of octant 0's list. Adding 6 bytes skips three u16 entries, and the
    // length drops to 5 to keep the list's end where it was. The answer 3 then shows that the
    // search really went through the list, since a walk over the vertex table would answer 0.
    shifted.vertexListEntry = z64test::CollisionHullListEntry{
        0, static_cast<std::uint16_t>(convexTestHalf(plain, 32) + 6), 5};
    CollisionTestHull hull(z64test::collisionHullCube(), shifted);
    ASSERT_NE(hull.data(), nullptr);
    Vector4 p;
    std::int32_t index = -1;
    hull.shape().support(p, {0, 0, 0, 0}, &index);
    EXPECT_EQ(index, 3);
    Z64_EXPECT_VEC4_EQ(p, 0.5f, 0.5f, -0.5f, 0.0f);
}

// The boundary counts as inside: a point is refused only when it is strictly in front of a
// candidate plane. The rows therefore sit on the face x = 0.5 and at a corner, then a small step
// of 0.0001 or 0.0002 beyond a face.
TEST(CollisionConvexQueries, ContainsPointOnAndBeyondTheSurface) {
    struct Row {
        Vector4 p;
        bool inside;
    };
    const Row rows[] = {{{0.5f, 0, 0, 0}, true},
                        {{0.5001f, 0, 0, 0}, false},
                        {{0, 0, 0, 0}, true},
                        {{0.5f, 0.5f, 0.5f, 0}, true},
                        {{-0.5001f, 0.2f, 0.1f, 0}, false},
                        {{0.1f, -0.2f, 0.5002f, 0}, false}};
    for (const CollisionHullOptions& o : {CollisionHullOptions{}, convexTestNoLists()}) {
        CollisionTestHull hull(z64test::collisionHullCube(), o);
        ASSERT_NE(hull.data(), nullptr);
        SCollisionConvex cube = hull.shape();
        for (const Row& r : rows) {
            EXPECT_EQ(cube.containsPoint(r.p), r.inside) << r.p.x << " " << r.p.y << " " << r.p.z;
        }
        // After the move the cube spans x from 9.5 to 10.5. The old surface point (0.5, 0, 0) must
        // now be outside, which shows that the query takes world points back to hull space.
        cube.setCentre({10, 0, 0, 0});
        EXPECT_TRUE(cube.containsPoint({10.5f, 0, 0, 0}));
        EXPECT_FALSE(cube.containsPoint({0.5f, 0, 0, 0}));
    }
}

TEST(CollisionConvexQueries, ClosestPointFromInsideAndOutside) {
    struct Row {
        Vector4 p;
        Vector4 nearest;
        // A square side is split along a diagonal through its centre, so a nearest point such as
        // (0.5, 0, 0) belongs to both triangles at the same distance. Either number is right.
        std::int32_t faceA, faceB;  // either triangle of the face
    };
    // Inside points go to the nearest side: (0.4, 0, 0) is 0.1 from +x and at least 0.5 from the
    // others. The second row is 0.05 from -z, so its x and y stay and only z moves.
    const Row rows[] = {{{0.4f, 0, 0, 0}, {0.5f, 0, 0, 0}, 2, 3},
                        {{0, 0.1f, -0.45f, 0}, {0, 0.1f, -0.5f, 0}, 8, 9},
                        {{2, 0, 0, 0}, {0.5f, 0, 0, 0}, 2, 3},
                        {{0, -3, 0, 0}, {0, -0.5f, 0, 0}, 4, 5}};
    for (const CollisionHullOptions& o : {CollisionHullOptions{}, convexTestNoLists()}) {
        CollisionTestHull hull(z64test::collisionHullCube(), o);
        ASSERT_NE(hull.data(), nullptr);
        SCollisionConvex cube = hull.shape();
        for (const Row& r : rows) {
            Vector4 c;
            std::int32_t face = -1;
            cube.closestPoint(c, r.p, &face);
            Z64_EXPECT_VEC4_NEAR(c, r.nearest.x, r.nearest.y, r.nearest.z, 0.0f, 1e-6f);
            EXPECT_TRUE(face == r.faceA || face == r.faceB) << face;
        }
        Vector4 c;
        // Beyond a corner the nearest point is the corner itself, not a projection on a plane. The
        // face number is left out here, as the argument is optional.
        cube.closestPoint(c, {2, 2, 2, 0});
        Z64_EXPECT_VEC4_NEAR(c, 0.5f, 0.5f, 0.5f, 0.0f, 1e-6f);
        // Scaled by 2 about the hull origin, then moved: the inside point gets the world face.
        cube.scaleBy({2, 2, 2, 0});
        cube.setCentre({10, 0, 0, 0});
        // The scaled cube spans x from 9 to 11 and y from -1 to 1. The point is 0.5 from x = 11
        // and 0.75 from y = 1, so the +x side wins and y stays 0.25.
        cube.closestPoint(c, {10.5f, 0.25f, 0, 0});
        Z64_EXPECT_VEC4_NEAR(c, 11.0f, 0.25f, 0.0f, 0.0f, 1e-5f);
    }
}

// How many points come back depends on how the best faces and vertices tie, so a cube made of
// triangle pairs and a prism with single-triangle caps are both needed to reach counts 1, 2 and 3.
TEST(CollisionConvexQueries, FeatureFacingADirection) {
    for (const CollisionHullOptions& o : {CollisionHullOptions{}, convexTestNoLists()}) {
        CollisionTestHull hull(z64test::collisionHullCube(), o);
        ASSERT_NE(hull.data(), nullptr);
        SCollisionConvex cube = hull.shape();
        SCollisionFeature f;
        std::int32_t indices[3] = {-1, -1, -1};
        // The two +x triangles tie and every vertex of the face scores alike: the first met.
        cube.featureInDirectionWithIndices(f, {1, 0, 0, 0}, indices);
        // ASSERT rather than EXPECT, because the indices and points read next have a meaning only
        // up to count.
        ASSERT_EQ(f.count, 1);
        EXPECT_EQ(indices[0], 1);
        Z64_EXPECT_VEC4_EQ(f.points[0], 0.5f, -0.5f, -0.5f, 0.0f);
        // Triangles of one flat face always tie: a vertex or an edge, never a face.
        cube.featureInDirection(f, {1, 0.01f, 0, 0});
        EXPECT_TRUE(f.count == 1 || f.count == 2) << f.count;
        // Vertex 7 scores 0.5 + 0.1 + 0.05 = 0.65 and comes first. Vertex 1 scores 0.35, less than
        // vertex 3 with 0.55, yet it is the second point: vertices 1 and 7 are opposite corners of
        // the +x side, so the edge is the diagonal that its two triangles share.
        cube.featureInDirectionWithIndices(f, {1, 0.2f, 0.1f, 0}, indices);
        ASSERT_EQ(f.count, 2);
        EXPECT_EQ(indices[0], 7);
        EXPECT_EQ(indices[1], 1);
        // Moved to the world with w 0.
        cube.setCentre({0, 5, 0, 0});
        // The hull answer (0.5, -0.5, -0.5) moves up by 5 to y = 4.5. The direction is not
        // affected by the translation, so the same vertex is chosen as before the move.
        cube.featureInDirection(f, {1, 0, 0, 0});
        ASSERT_EQ(f.count, 1);
        Z64_EXPECT_VEC4_EQ(f.points[0], 0.5f, 4.5f, -0.5f, 0.0f);
    }
    // A three-sided prism's caps are single triangles: a face.
    for (const CollisionHullOptions& o : {CollisionHullOptions{}, convexTestNoLists()}) {
        CollisionTestHull hull(z64test::collisionHullPrism(3, 1.0f, 0.5f), o);
        ASSERT_NE(hull.data(), nullptr);
        SCollisionFeature f;
        std::int32_t indices[3] = {-1, -1, -1};
        // The direction leans slightly to +x but is mostly +y, so the upper cap faces it best. No
        // second triangle lies in that plane to tie with it, and the whole triangle is returned.
        hull.shape().featureInDirectionWithIndices(f, {0.1f, 1, 0, 0}, indices);
        ASSERT_EQ(f.count, 3);
        for (int k = 0; k < 3; ++k) {
            // The upper ring follows the lower one in the vertex table, so the cap at y = 0.5 uses
            // indices 3 to 5.
            EXPECT_GE(indices[k], 3);
            EXPECT_EQ(f.points[k].y, 0.5f);
            Z64_EXPECT_VEC4_EQ(f.points[k], hull.data()->vertex(indices[k]).x, 0.5f,
                               hull.data()->vertex(indices[k]).z, 0.0f);
        }
    }
}

TEST(CollisionConvexQueries, FeatureFallsBackToTheSupportVertex) {
    // Face list 1 (directions of +x) cut to the two -x triangles: no listed face faces +x.
    CollisionHullOptions cut;
    // Each list of the cube holds 12 face numbers, 24 bytes, after the 32-byte table. List 1
    // therefore starts at 32 + 24 = 56, and a length of 2 keeps its first two entries, faces 0 and
    // 1.
    cut.faceListEntry = z64test::CollisionHullListEntry{1, 32 + 2 * 12, 2};
    CollisionTestHull hull(z64test::collisionHullCube(), cut);
    ASSERT_NE(hull.data(), nullptr);
    SCollisionFeature f;
    std::int32_t indices[3] = {-1, -1, -1};
    // Only x is above zero, so the direction falls in octant 1, the one whose face list was cut.
    // The vertex lists are unchanged, and the support search still finds vertex 1 with 0.5 + 0.05
    // + 0.1 = 0.65.
    hull.shape().featureInDirectionWithIndices(f, {1, -0.1f, -0.2f, 0}, indices);
    ASSERT_EQ(f.count, 1);
    EXPECT_EQ(indices[0], 1);
    Z64_EXPECT_VEC4_EQ(f.points[0], 0.5f, -0.5f, -0.5f, 0.0f);
    // A zero direction compares with nothing: still one hull vertex.
    CollisionTestHull plain(z64test::collisionHullCube());
    plain.shape().featureInDirectionWithIndices(f, {0, 0, 0, 0}, indices);
    ASSERT_EQ(f.count, 1);
    // The test asks for a valid index and not for a certain vertex, so the choice made for a zero
    // direction can change without breaking it.
    EXPECT_GE(indices[0], 0);
    EXPECT_LT(indices[0], 8);
}

// The block without lists acts as the reference for the one with lists. The fixed seed repeats the
// same directions and points on every run, so a failure can be reproduced.
TEST(CollisionConvexQueries, ListsAndNoListsAnswerAlike) {
    std::mt19937 random(0x4C48u);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto randomVector = [&] {
        return Vector4{coordinate(random), coordinate(random), coordinate(random), 0.0f};
    };
    for (const CollisionHullSource& source :
         {z64test::collisionHullCube(), z64test::collisionHullPrism(7, 1.0f, 0.75f)}) {
        CollisionTestHull listed(source);
        CollisionTestHull bare(source, convexTestNoLists());
        ASSERT_NE(listed.data(), nullptr);
        ASSERT_NE(bare.data(), nullptr);
        // These checks keep the comparison meaningful: if both blocks had lists, or neither had,
        // the loop would compare one path with itself.
        ASSERT_TRUE(listed.data()->hasVertexOctants() && listed.data()->hasFaceOctants());
        ASSERT_FALSE(bare.data()->hasVertexOctants() || bare.data()->hasFaceOctants());
        SCollisionConvex a = listed.shape();
        SCollisionConvex b = bare.shape();
        a.matrix = b.matrix = convexTestPlacement(0.7f, 1.5f, {1, -2, 3, 1});
        // The scale is stored twice, inside matrix and in the scale member. Code that writes
        // matrix directly has to set the member too, or the operations that use it would work with
        // the old value.
        a.scale = b.scale = 1.5f;
        for (int n = 0; n < 200; ++n) {
            const Vector4 d = randomVector();
            const Vector4 p = randomVector();
            Vector4 sa, sb;
            // The two start values differ on purpose: if neither call wrote its index, -1 and -2
            // would fail the comparison instead of passing as equal. The face numbers below are
            // set up the same way.
            std::int32_t ia = -1, ib = -2;
            a.support(sa, d, &ia);
            b.support(sb, d, &ib);
            EXPECT_EQ(ia, ib);
            Z64_EXPECT_VEC4_EQ(sa, sb.x, sb.y, sb.z, sb.w);
            // No world vertex lies farther along d.
            for (std::uint32_t i = 0; i < source.vertices.size(); ++i) {
                const Vector4 w = convexTestWorld(a.matrix, listed.data()->vertex(i));
                // The reference loop depends on neither lists nor octants, so it also catches a
                // mistake that both blocks share. The tolerance covers the rounding of two
                // separate transforms.
                EXPECT_LE(convexTestDot(w, d), convexTestDot(sa, d) + 1e-4f);
            }
            EXPECT_EQ(a.containsPoint(p), b.containsPoint(p));
            Vector4 ca, cb;
            std::int32_t fa = -1, fb = -2;
            a.closestPoint(ca, p, &fa);
            b.closestPoint(cb, p, &fb);
            EXPECT_EQ(fa, fb);
            Z64_EXPECT_VEC4_EQ(ca, cb.x, cb.y, cb.z, cb.w);
            SCollisionFeature ea, eb;
            std::int32_t xa[3] = {}, xb[3] = {};
            a.featureInDirectionWithIndices(ea, d, xa);
            b.featureInDirectionWithIndices(eb, d, xb);
            // The loop below runs to ea.count and reads both results, so unequal counts have to
            // end the test here.
            ASSERT_EQ(ea.count, eb.count);
            EXPECT_TRUE(ea.count >= 1 && ea.count <= 3);
            for (int k = 0; k < ea.count; ++k) {
                EXPECT_EQ(xa[k], xb[k]);
                Z64_EXPECT_VEC4_EQ(ea.points[k], eb.points[k].x, eb.points[k].y, eb.points[k].z,
                                   0.0f);
            }
        }
    }
}

// --- bounds, placement and the data's own queries ---

TEST(CollisionConvexBounds, ScaledAndMovedCube) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    mgfx::SCollisionAABB local;
    hull.data()->localBounds(local);
    // The half extent 0.5 grows by 0.1 %: 0.5 x 1.001 = 0.5005 on each side of the centre.
    Z64_EXPECT_VEC4_NEAR(local.max, 0.5005f, 0.5005f, 0.5005f, 0.0f, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(local.min, -0.5005f, -0.5005f, -0.5005f, 0.0f, 1e-6f);

    SCollisionConvex cube = hull.shape();
    cube.scaleBy({2, 2, 2, 0});
    cube.setCentre({10, 0, 0, 0});
    mgfx::SCollisionAABB world;
    // Marker values: computeBounds writes x, y and z alone, so 7 and -7 must still be there
    // afterwards. A caller that needs a certain w has to set it.
    world.max.w = 7.0f;
    world.min.w = -7.0f;
    cube.computeBounds(world);
    // The enlarged half extent doubles to 1.001 and is then moved by 10 in x, giving 8.999 to
    // 11.001. The enlargement scales with the hull instead of being a fixed margin.
    Z64_EXPECT_VEC4_NEAR(world.max, 11.001f, 1.001f, 1.001f, 7.0f, 1e-5f);
    Z64_EXPECT_VEC4_NEAR(world.min, 8.999f, -1.001f, -1.001f, -7.0f, 1e-5f);
    // The bounds above went to a local variable and not to worldBounds, so this value does not
    // depend on the caller storing them first.
    Z64_EXPECT_VEC4_NEAR(cube.halfSize(), 1.001f, 1.001f, 1.001f, 0.0f, 1e-5f);
    Z64_EXPECT_VEC4_NEAR(cube.size(), 1.001f, 1.001f, 1.001f, 0.0f, 1e-5f);

    // Turned: the bounds still enclose every world vertex.
    cube.matrix = convexTestPlacement(0.6f, 3.0f, {-1, 2, 0, 1});
    cube.computeBounds(world);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const Vector4 w = convexTestWorld(cube.matrix, hull.data()->vertex(i));
        // The comparisons can be strict because of the 0.1 % enlargement: without it, a vertex
        // could lie exactly on the bounds.
        EXPECT_TRUE(w.x < world.max.x && w.y < world.max.y && w.z < world.max.z);
        EXPECT_TRUE(w.x > world.min.x && w.y > world.min.y && w.z > world.min.z);
    }
}

TEST(CollisionConvexPlacement, OrientationScaleCentreAndInverse) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    SCollisionConvex cube = hull.shape();
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    for (float s : {1.0f, 2.0f}) {
        cube.matrix = convexTestPlacement(0.0f, s, {3, 4, 5, 1});
        cube.scale = s;
        for (int n = 0; n < 20; ++n) {
            Vector4 q{normal(random), normal(random), normal(random), normal(random)};
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            // setOrientation uses the quaternion as given, so it must have length 1 here; another
            // length would add its own scaling to the matrix.
            q = Vector4{q.x / length, q.y / length, q.z / length, q.w / length};
            cube.setOrientation(q);
            const Vector4 r = cube.orientation();
            // q and -q describe the same rotation, and the way back from a matrix may give either.
            // The absolute value of the four-component dot product is 1 for both.
            EXPECT_NEAR(std::fabs(r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w), 1.0f, 1e-4f);
            Z64_EXPECT_VEC4_EQ(cube.centre(), 3.0f, 4.0f, 5.0f, 1.0f);
            // Setting an orientation rebuilds the upper 3 x 3 from the scale member, so repeated
            // calls must not let the size drift away from s.
            EXPECT_NEAR(mgfx::columnLength(cube.matrix), s, 1e-5f);
        }
    }

    // scaleBy applies in hull space, before the placement: the translation stays.
    cube.matrix = convexTestPlacement(0.0f, 1.0f, {3, 0, 0, 1});
    cube.scale = 1.0f;
    cube.scaleBy({2, 2, 2, 0});
    EXPECT_EQ(cube.scale, 2.0f);
    Vector4 p;
    // The corner at 0.5 becomes 1 in hull space, then the translation of 3 is added: x = 4. Had
    // the scale come after the placement, the translation would have doubled too and x would be 7.
    cube.support(p, {1, 1, 1, 0});
    Z64_EXPECT_VEC4_NEAR(p, 4.0f, 1.0f, 1.0f, 0.0f, 1e-6f);

    // The given w is 0, but the row is stored with w 1. Keeping a 0 there would spoil the matrix,
    // as points would lose their w in the transform.
    cube.setCentre({-1, -2, -3, 0});
    Z64_EXPECT_VEC4_EQ(cube.centre(), -1.0f, -2.0f, -3.0f, 1.0f);
    EXPECT_EQ(cube.matrix.m[15], 1.0f);
    Matrix4 inverse;
    cube.inverseMatrix(inverse);
    float product[16];
    mgfx::multiplyMatrix(product, cube.matrix.data(), inverse.data());
    // In a 4 x 4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5. The product must
    // be 1 there and 0 elsewhere.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
    // A singular matrix leaves the output alone.
    cube.scaleBy({0, 0, 0, 0});
    Matrix4 untouched{};
    untouched.m[0] = 42.0f;
    cube.inverseMatrix(untouched);
    EXPECT_EQ(untouched.m[0], 42.0f);
}

TEST(CollisionConvexData, ExtremeVerticesBestFirst) {
    CollisionTestHull cube(z64test::collisionHullCube());
    ASSERT_NE(cube.data(), nullptr);
    SCollisionFeature f;
    // The scores are 3 for vertex 7, 2 for vertex 6 and 1 for vertex 5, with the next best at 0.
    // No tie touches the first three places, so the order is fixed.
    cube.data()->extremeVertices(f, {1, 2, 3, 0});
    ASSERT_EQ(f.count, 3);
    Z64_EXPECT_VEC4_EQ(f.points[0], 0.5f, 0.5f, 0.5f, 0.0f);
    Z64_EXPECT_VEC4_EQ(f.points[1], -0.5f, 0.5f, 0.5f, 0.0f);
    Z64_EXPECT_VEC4_EQ(f.points[2], 0.5f, -0.5f, 0.5f, 0.0f);

    // Fewer than three vertices: count min(3, vertexCount).
    CollisionHullSource two;
    two.vertices = {{1, 0, 0}, {-1, 0, 0}};
    // The triangle repeats a vertex and has no area. The loader accepts it because it asks for at
    // least one face and for indices below the vertex count, not for a sound shape.
    two.triangles = {{0, 1, 1}};
    CollisionTestHull pair(two);
    ASSERT_NE(pair.data(), nullptr);
    pair.data()->extremeVertices(f, {-1, 0, 0, 0});
    ASSERT_EQ(f.count, 2);
    Z64_EXPECT_VEC4_EQ(f.points[0], -1.0f, 0.0f, 0.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(f.points[1], 1.0f, 0.0f, 0.0f, 0.0f);
    CollisionHullSource one;
    one.vertices = {{0, 2, 0}};
    one.triangles = {{0, 0, 0}};
    CollisionTestHull single(one);
    ASSERT_NE(single.data(), nullptr);
    single.data()->extremeVertices(f, {0, 1, 0, 0});
    ASSERT_EQ(f.count, 1);
    Z64_EXPECT_VEC4_EQ(f.points[0], 0.0f, 2.0f, 0.0f, 0.0f);
}

TEST(CollisionConvexData, FaceWalkStopsAndListsCoverEveryFace) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    // Octant -1 walks the face table and 0 to 7 walk the lists. In this cube each list names the
    // 12 faces in ascending order, so the number passed to visit equals the count seen so far in
    // both cases.
    for (int octant = -1; octant < 8; ++octant) {
        std::uint32_t seen = 0;
        EXPECT_TRUE(
            hull.data()->walkFaces(octant, [&](const mgfx::SCollisionTriangle&,
                                               const std::uint16_t* indices, std::uint32_t number) {
                std::uint16_t stored[3];
                hull.data()->face(number, stored);
                EXPECT_EQ(indices[0], stored[0]);
                EXPECT_EQ(number, seen);
                ++seen;
                return true;
            }));
        EXPECT_EQ(seen, 12u);
    }
    std::uint32_t visits = 0;
    EXPECT_FALSE(
        hull.data()->walkFaces(3, [&](const mgfx::SCollisionTriangle&, const std::uint16_t*,
                                      std::uint32_t) { return ++visits < 4; }));
    EXPECT_EQ(visits, 4u);
    // 1 for x and 4 for z give 5. Components equal to zero add nothing, because the test is
    // strictly greater than zero, so the zero vector belongs to octant 0.
    EXPECT_EQ(CCollisionConvexData::octantOf({1, -1, 1, 0}), 5);
    EXPECT_EQ(CCollisionConvexData::octantOf({0, 0, 0, 0}), 0);
}

// --- loaders ---

struct ConvexRefusalRow {
    const char* name;
    CollisionHullOptions options;
};

// Rows start from the default options and change what their name says, so a refusal points to one
// check. Offsets are read from an undamaged block, which keeps the rows right if the writer's
// layout moves.
std::vector<ConvexRefusalRow> convexRefusalRows() {
    const std::vector<std::uint8_t> plain =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    const auto size = static_cast<std::uint32_t>(plain.size());
    const std::uint16_t vertexOffset = convexTestHalf(plain, z64test::kCollisionHullVertexOffsetAt);
    const std::uint16_t faceTable =
        convexTestHalf(plain, z64test::kCollisionHullFaceOctantOffsetAt);
    std::vector<ConvexRefusalRow> rows;
    const auto add = [&rows](const char* name, auto change) {
        ConvexRefusalRow row{name, {}};
        change(row.options);
        rows.push_back(row);
    };
    add("tag", [](CollisionHullOptions& o) { o.tag = 0x5F504C49u; });
    add("version 50", [](CollisionHullOptions& o) { o.version = 50; });
    // One above the limit of 65,535. The length grows with the field so that the bytes are really
    // there, and the limit itself has to cause the refusal.
    add("size 65536", [](CollisionHullOptions& o) {
        o.sizeField = 65536;
        o.length = 65536;
    });
    // One byte less than the 80-byte header.
    add("size below the header", [](CollisionHullOptions& o) { o.sizeField = 79; });
    add("size above the bytes", [size](CollisionHullOptions& o) { o.sizeField = size + 2; });
    add("cut short", [size](CollisionHullOptions& o) { o.length = size - 1; });
    add("no faces", [](CollisionHullOptions& o) { o.faceCountField = 0; });
    add("no vertices", [](CollisionHullOptions& o) { o.vertexCountField = 0; });
    // With 6 bytes a face this needs 4,294,967,298 bytes, which wraps to 2 in 32 bits. A size
    // check done in 32 bits would accept it, so the product has to be formed in a wider type or
    // the count compared by division.
    add("faces past the block", [](CollisionHullOptions& o) { o.faceCountField = 0x2AAAAAABu; });
    add("vertices past the block", [](CollisionHullOptions& o) { o.vertexCountField = 1000; });
    add("face table odd", [](CollisionHullOptions& o) { o.faceOffset = 81; });
    add("face table in the header", [](CollisionHullOptions& o) { o.faceOffset = 0; });
    add("face table past the block", [size](CollisionHullOptions& o) { o.faceOffset = size; });
    add("vertex table unaligned", [vertexOffset](CollisionHullOptions& o) {
        o.vertexOffset = static_cast<std::uint16_t>(vertexOffset + 4);
    });
    // Both 16 and 0xFFF0 in the next row are multiples of 16, so they pass the alignment check and
    // reach the range checks at the two ends of the block.
    add("vertex table in the header", [](CollisionHullOptions& o) { o.vertexOffset = 16; });
    add("vertex table past the block", [](CollisionHullOptions& o) { o.vertexOffset = 0xFFF0; });
    add("face-octant table odd", [faceTable](CollisionHullOptions& o) {
        o.faceOctantOffset = static_cast<std::uint16_t>(faceTable + 1);
    });
    // The table needs 32 bytes and just 16 remain, so its start is inside the block and its end is
    // not.
    add("face-octant table past the block", [size](CollisionHullOptions& o) {
        o.faceOctantOffset = static_cast<std::uint16_t>(size - 16);
    });
    add("face-octant table in the header",
        [](CollisionHullOptions& o) { o.faceOctantOffset = 32; });
    add("vertex list odd", [vertexOffset](CollisionHullOptions& o) {
        o.vertexListEntry =
            z64test::CollisionHullListEntry{2, static_cast<std::uint16_t>(vertexOffset + 1), 1};
    });
    // The list starts at a valid place, but 65,535 entries of two bytes need 131,070 bytes, more
    // than a block can hold.
    add("vertex list past the block", [vertexOffset](CollisionHullOptions& o) {
        o.vertexListEntry = z64test::CollisionHullListEntry{5, vertexOffset, 0xFFFF};
    });
    add("vertex list in the header", [](CollisionHullOptions& o) {
        o.vertexListEntry = z64test::CollisionHullListEntry{0, 12, 1};
    });
    add("face list past the block", [](CollisionHullOptions& o) {
        o.faceListEntry = z64test::CollisionHullListEntry{6, 0xFFF0, 4};
    });
    // Face list offsets count from the table, not from the block. An offset of 33 is past the
    // 32-byte table but odd, while the entries are u16.
    add("face list odd", [](CollisionHullOptions& o) {
        o.faceListEntry = z64test::CollisionHullListEntry{1, 33, 1};
    });
    add("face index past the vertices",
        [](CollisionHullOptions& o) { o.faceIndexPastVertices = true; });
    add("vertex list entry past the vertices",
        [](CollisionHullOptions& o) { o.vertexListPastVertices = true; });
    add("face list entry past the faces",
        [](CollisionHullOptions& o) { o.faceListPastFaces = true; });
    return rows;
}

TEST(CollisionConvexLoader, RefusesEveryDamagedBlock) {
    for (const ConvexRefusalRow& row : convexRefusalRows()) {
        const std::vector<std::uint8_t> bytes =
            z64test::collisionHullBlock(z64test::collisionHullCube(), row.options);
        z64test::FailingAllocator allocator;
        EXPECT_EQ(mgfx::createCollisionPolyhedronData(bytes.data(), bytes.size(), &allocator),
                  nullptr)
            << row.name;
        // The bytes are complete at this point, so the whole block can be checked before memory is
        // requested. For the stream below the test asks only that nothing stays allocated, since a
        // block may have to be read before its lists can be checked.
        EXPECT_EQ(allocator.requests(), 0) << row.name;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(mgfx::readCollisionPolyhedronData(stream, &allocator), nullptr) << row.name;
        EXPECT_EQ(allocator.live(), 0) << row.name;
    }
}

TEST(CollisionConvexLoader, AcceptsSoundBlocksAndRewritesTheHeader) {
    struct Row {
        const char* name;
        CollisionHullOptions options;
        std::size_t extraBytes;
    };
    std::vector<Row> rows(4);
    rows[0] = {"version 52", {}, 0};
    rows[0].options.version = 52;
    rows[1] = {"size 65535", {}, 0};
    rows[1].options.sizeField = 65535;
    rows[1].options.length = 65535;
    rows[2] = {"empty list anywhere", {}, 0};
    // Offset 1 is odd and inside the header, which would be refused for a list with entries. With
    // length 0 nothing is read through it, so the offset does not matter.
    rows[2].options.vertexListEntry = z64test::CollisionHullListEntry{3, 1, 0};
    rows[3] = {"more bytes than the block", {}, 40};
    for (const Row& row : rows) {
        std::vector<std::uint8_t> bytes =
            z64test::collisionHullBlock(z64test::collisionHullCube(), row.options);
        // Taken before the extra bytes are added: the loaded size must be the block's own and not
        // the length of the buffer.
        const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
        bytes.resize(bytes.size() + row.extraBytes, 0xEE);
        z64test::FailingAllocator allocator;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        // Both objects are made before the first pass of the loop, so they share the allocator for
        // a while. That is why the tagged size below is compared with "at least" and not with an
        // exact figure.
        for (CCollisionConvexData* data :
             {mgfx::createCollisionPolyhedronData(bytes.data(), bytes.size(), &allocator),
              mgfx::readCollisionPolyhedronData(stream, &allocator)}) {
            ASSERT_NE(data, nullptr) << row.name;
            EXPECT_EQ(data->size(), size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->block()), 4), "HLP_");
            // The version 52 row shows the rewrite: the copy carries 51 whatever accepted version
            // came in.
            EXPECT_EQ(data->block()[4], 51);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data->vertexArray()) % 16, 0u);
            EXPECT_GE(allocator.getTagUsedSize(28), CCollisionConvexData::kHeadSize + size);
            EXPECT_EQ(data->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
    }
    EXPECT_FALSE(mgfx::isPolyhedronDataHeader(nullptr));
}

TEST(CollisionConvexLoader, AllocationFailureAndEarlyEndLeaveNothing) {
    const std::vector<std::uint8_t> bytes =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    // The loop has no end condition of its own. It raises the number of the failing request until
    // both loads finish without reaching it. With one request a load, n = 0 stops the first, n = 1
    // the second, and n = 2 neither.
    for (long n = 0;; ++n) {
        z64test::FailingAllocator allocator(n);
        CCollisionConvexData* made =
            mgfx::createCollisionPolyhedronData(bytes.data(), bytes.size(), &allocator);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CCollisionConvexData* read = mgfx::readCollisionPolyhedronData(stream, &allocator);
        // Requests count from 0, so number n was made, and failed, when the total is greater than
        // n.
        const bool failed = n < allocator.requests();
        if (made != nullptr) made->release();
        if (read != nullptr) read->release();
        EXPECT_EQ(allocator.live(), 0) << n;
        if (!failed) {
            EXPECT_TRUE(made != nullptr && read != nullptr);
            break;
        }
        EXPECT_TRUE(made == nullptr || read == nullptr) << n;
    }
    // A stream that ends inside the block frees what it took; inside the header takes nothing.
    for (std::size_t cut : {bytes.size() - 1, std::size_t{40}}) {
        z64test::FailingAllocator allocator;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(cut));
        EXPECT_EQ(mgfx::readCollisionPolyhedronData(stream, &allocator), nullptr);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(allocator.requests(), cut == 40 ? 0 : 1);
    }
}

TEST(CollisionConvexLoader, OneReferenceAndReleaseThroughItsAllocator) {
    const std::vector<std::uint8_t> bytes =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    auto allocator = std::make_unique<z64test::FailingAllocator>();
    CCollisionConvexData* data =
        mgfx::createCollisionPolyhedronData(bytes.data(), bytes.size(), allocator.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->allocator(), allocator.get());
    EXPECT_EQ(data->addRef(), 2);
    EXPECT_EQ(data->release(), 1);
    // Head and block share one allocation, so a single live entry stands for the whole object. It
    // stays until the count reaches 0, which means the allocator must outlive the data.
    EXPECT_EQ(allocator->live(), 1);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(allocator->live(), 0);
}

TEST(CollisionConvexKnownAnswer, UnitCubeFile) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer("src/gfx/collision/testdata/unit_cube.hlp");
    // Stops here when the file could not be read, so that a missing file is reported as such and
    // not as a loader failure.
    ASSERT_FALSE(bytes.empty());
    z64test::FailingAllocator allocator;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CCollisionConvexData* data = mgfx::readCollisionPolyhedronData(stream, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size(), bytes.size());
    EXPECT_EQ(data->vertexCount(), 8u);
    EXPECT_EQ(data->faceCount(), 12u);
    EXPECT_TRUE(data->hasVertexOctants());
    EXPECT_TRUE(data->hasFaceOctants());
    Z64_EXPECT_VEC4_EQ(data->vertex(6), -0.5f, 0.5f, 0.5f, 0.0f);
    std::uint16_t face[3];
    data->face(2, face);
    EXPECT_EQ(face[0], 1);
    EXPECT_EQ(face[1], 3);
    EXPECT_EQ(face[2], 7);
    SCollisionConvex cube;
    // A plain assignment that takes no reference. The description has no destructor to give one
    // back either, so the single release at the end frees the data, and cube must not be queried
    // after it.
    cube.hullData = data;
    Vector4 p;
    std::int32_t index = -1;
    cube.support(p, {-1, -1, 1, 0}, &index);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(data->release(), 0);
}

}  // namespace convex_hull_test
