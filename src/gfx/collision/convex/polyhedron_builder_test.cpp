// Tests of the run-time polyhedron builder, the prism generator and the world's prism factories.
#include "gfx/collision/convex/polyhedron_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_world.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

// Checks built blocks from three sides: their bytes against a separate test writer, their geometry
// against known shapes, and their query answers against hulls with complete lists and with none.
// Test hulls are turned into builder input, built, and read back through the data's accessors or
// at raw byte offsets. Most tests use an allocator that counts requests and live allocations, so a
// refusal can be shown to have requested nothing and a release to have left nothing. The last
// tests go through a collision world to check who holds the references.
struct BuilderTestInput {
    std::vector<Vector4> vertices;
    std::vector<std::uint16_t> indices;
};

// The w of 7 is deliberate noise: a builder that carried the input's w into the block would fail
// the checks for a stored 0.
BuilderTestInput builderTestInput(const z64test::CollisionHullSource& source,
                                  const Vector4& shift = {0, 0, 0, 0}) {
    BuilderTestInput in;
    for (const auto& v : source.vertices)
        in.vertices.push_back({v[0] + shift.x, v[1] + shift.y, v[2] + shift.z, 7.0f});
    for (const auto& t : source.triangles) in.indices.insert(in.indices.end(), t.begin(), t.end());
    return in;
}

CCollisionPolyhedronData* builderTestBuild(IMemoryAllocator& allocator, const BuilderTestInput& in,
                                           bool lists) {
    return buildCollisionPolyhedronData(
        &allocator, in.vertices.data(), static_cast<std::uint32_t>(in.vertices.size()),
        in.indices.data(), static_cast<std::uint32_t>(in.indices.size()), lists);
}

// Reads in the host's byte order while the builder writes low byte first, so the two agree on
// little-endian hosts.
float builderTestFloatAt(const std::uint8_t* block, std::size_t at) {
    float f;
    std::memcpy(&f, block + at, sizeof f);
    return f;
}

// The first three floats are the centre; the fourth is never written by serialize and is 0 from
// clearing the block.
Vector4 builderTestCentre(const CCollisionPolyhedronData& data) {
    return {builderTestFloatAt(data.block(), 64), builderTestFloatAt(data.block(), 68),
            builderTestFloatAt(data.block(), 72), builderTestFloatAt(data.block(), 76)};
}

// The block passes the loaders' checks of a whole block.
bool builderTestLoads(const CCollisionPolyhedronData& data) {
    // A separate allocator holds the copy, so its live count shows whether the copy gave back
    // everything, apart from the data under test.
    z64test::FailingAllocator allocator;
    CCollisionConvexData* copy =
        createCollisionPolyhedronData(data.block(), data.size(), &allocator);
    if (copy == nullptr) return false;
    copy->release();
    return allocator.live() == 0;
}

// Vertices come back relative to the stored centre and in stored order, so a hull made from this
// source can be compared with the built one index by index.
z64test::CollisionHullSource builderTestSourceOf(const CCollisionPolyhedronData& data) {
    z64test::CollisionHullSource source;
    for (std::uint32_t i = 0; i < data.vertexCount(); ++i) {
        const Vector4 v = data.vertex(i);
        source.vertices.push_back({v.x, v.y, v.z});
    }
    for (std::uint32_t f = 0; f < data.faceCount(); ++f) {
        std::uint16_t t[3];
        data.face(f, t);
        source.triangles.push_back({t[0], t[1], t[2]});
    }
    return source;
}

// The fixed seed gives the same 14 points on each run. Each draw maps 16 bits onto -1 to 1 (0
// gives -1, 65535 gives 1), so the points lie within 3, 1.5 and 1 of the origin on x, y and z. The
// unsigned arithmetic wraps by definition.
z64test::CollisionHullSource builderTestJitteredHull() {
    std::vector<std::array<float, 3>> points;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    };
    for (int i = 0; i < 14; ++i) points.push_back({3.0f * next(), 1.5f * next(), next()});
    return z64test::collisionHullFromPoints(points);
}

// Prints the sampled direction along with both vectors, as one call site is run for a great many
// directions.
void builderTestExpectSameVector(const Vector4& a, const Vector4& b, float tol, const char* what,
                                 const Vector4& d) {
    EXPECT_TRUE(nearlyEqual3(a, b, tol))
        << what << " d=(" << d.x << ", " << d.y << ", " << d.z << ") got (" << a.x << ", " << a.y
        << ", " << a.z << ") want (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(CollisionPolyhedronBuilderPrism, FourSidedPrismIsCentredAndClosed) {
    z64test::FailingAllocator allocator;
    CCollisionPolyhedronData* data = createCollisionPrismData(4, 1.0f, 1.0f, &allocator, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->vertexCount(), 8u);
    EXPECT_EQ(data->faceCount() * 3, 36u);
    const Vector4 centre = builderTestCentre(*data);
    // Exactly 0 although the rim comes from approximate sines and cosines: a mean inside the
    // tolerance leaves the centre at the origin instead of storing the small remainder.
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_EQ(centre.w, 0.0f);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const double t = 1.5707963267948966 * i;
        for (std::uint32_t k = 0; k < 2; ++k) {
            const Vector4 v = data->vertex(2 * i + k);
            EXPECT_NEAR(v.x, std::cos(t), 2e-5) << i;
            // The heights can be compared exactly because nothing was subtracted from them; x and
            // z get a tolerance for fastCos and fastSin.
            EXPECT_EQ(v.y, k == 0 ? 1.0f : -1.0f) << i;
            EXPECT_NEAR(v.z, std::sin(t), 2e-5) << i;
        }
    }
    EXPECT_FALSE(data->hasVertexOctants());
    EXPECT_FALSE(data->hasFaceOctants());
    EXPECT_TRUE(builderTestLoads(*data));
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

// A single triangle wound the wrong way would put the centre in front of its plane. Together with
// the vertex loop this shows that the prism is convex with all normals outwards. Three sides give
// 4 * 3 - 4 = 8 faces: 6 on the sides and 1 on each cap.
TEST(CollisionPolyhedronBuilderPrism, EveryFaceFacesOutwardsAndHoldsEveryVertexBehind) {
    for (std::uint32_t sides : {3u, 5u, 16u}) {
        z64test::FailingAllocator allocator;
        CCollisionPolyhedronData* data =
            createCollisionPrismData(sides, 2.0f, 0.5f, &allocator, false);
        ASSERT_NE(data, nullptr) << sides;
        EXPECT_EQ(data->vertexCount(), 2 * sides);
        EXPECT_EQ(data->faceCount(), 4 * sides - 4);
        for (std::uint32_t f = 0; f < data->faceCount(); ++f) {
            std::uint16_t t[3];
            data->face(f, t);
            const Vector4 plane =
                planeFromPoints(data->vertex(t[0]), data->vertex(t[1]), data->vertex(t[2]));
            EXPECT_LT(plane.w, -0.1f) << sides << " face " << f;  // the centre is behind it
            // The small allowance covers rounding for the vertices that lie on the plane itself.
            for (std::uint32_t i = 0; i < data->vertexCount(); ++i)
                EXPECT_LE(planeDistance(plane, data->vertex(i)), 1e-5f) << sides << " face " << f;
        }
        EXPECT_TRUE(builderTestLoads(*data));
        data->release();
    }
}

// 1200 sides pass the 32-bit guard but not the block limit: 2,400 vertices of 16 bytes are 38,400
// and 4,796 faces of 6 bytes are 28,776, together 67,176 before the header. The largest value is
// stopped by the guard, since doubling it would wrap.
TEST(CollisionPolyhedronBuilderPrism, RefusesTooFewOrTooManySides) {
    z64test::FailingAllocator allocator;
    for (std::uint32_t sides : {0u, 1u, 2u, 1200u, 0xFFFFFFFFu}) {
        EXPECT_EQ(createCollisionPrismData(sides, 1.0f, 1.0f, &allocator, false), nullptr) << sides;
    }
    // The refusals come before the first request, so the allocator is never asked.
    EXPECT_EQ(allocator.requests(), 0);
}

TEST(CollisionPolyhedronBuilderSupport, FirstOfEqualVerticesWins) {
    // The last two vertices differ only in w, so for +x they tie at 2 and the earlier index, 2,
    // has to win.
    const Vector4 v[] = {{1, 2, 0, 0}, {1, -2, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 9}};
    EXPECT_EQ(findSupportVertex(v, 0, {1, 0, 0, 0}), 0u);
    EXPECT_EQ(findSupportVertex(v, 4, {1, 0, 0, 0}), 2u);  // w is not part of the dot product
    EXPECT_EQ(findSupportVertex(v, 4, {0, 1, 0, 0}), 0u);
    EXPECT_EQ(findSupportVertex(v, 4, {0, -1, 0, 0}), 1u);
    // A zero direction makes every dot product 0, which is a tie across all four vertices.
    EXPECT_EQ(findSupportVertex(v, 4, {0, 0, 0, 0}), 0u);
    const Vector4 low[] = {{-5, 0, 0, 0}, {-9, 0, 0, 0}};
    EXPECT_EQ(findSupportVertex(low, 2, {1, 0, 0, 0}), 0u);
}

// Top and bottom vertices of one edge tie for a horizontal direction, so the answer hangs on the
// lower index winning. The search over all vertices and the lookup through the octant list must
// settle the tie the same way.
TEST(CollisionPolyhedronBuilderSupport, TopVertexBeatsTheBottomOneBelowItAtHeightZero) {
    z64test::FailingAllocator allocator;
    CCollisionPolyhedronData* data = createCollisionPrismData(6, 1.0f, 1.0f, &allocator, true);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasVertexOctants());
    std::vector<Vector4> vertices;
    for (std::uint32_t i = 0; i < data->vertexCount(); ++i) vertices.push_back(data->vertex(i));
    for (std::uint32_t i = 0; i < 6; ++i) {
        const Vector4 rim = vertices[2 * i];
        const float length = std::sqrt(rim.x * rim.x + rim.z * rim.z);
        const Vector4 d{rim.x / length, 0.0f, rim.z / length, 0.0f};
        EXPECT_EQ(findSupportVertex(vertices.data(), 12, d), 2 * i) << i;
        EXPECT_EQ(data->supportIndex(d), 2 * i) << i;
    }
    // The sampled direction (1, 0, 0) is of octant 1 (a zero y is not positive) and puts top
    // vertex 0 there.
    const SCollisionIndexList octant1 = data->vertexOctantList(1);
    bool hasTop0 = false;
    for (std::uint32_t k = 0; k < octant1.length; ++k) hasTop0 = hasTop0 || octant1[k] == 0;
    EXPECT_TRUE(hasTop0);
    data->release();
}

// The shift doubles as the expected centre when moved is true; otherwise the origin is expected.
struct BuilderTestCentring {
    Vector4 shift;
    bool moved;
};

class CollisionPolyhedronBuilderCentre : public ::testing::TestWithParam<BuilderTestCentring> {};

// The cube's own mean is the origin, so the mean of the input is the shift. When the builder moves
// the vertices they return to the plain cube within rounding; when it does not, they must equal
// the shifted input exactly.
TEST_P(CollisionPolyhedronBuilderCentre, StoresTheVerticesRelativeToTheirMean) {
    const BuilderTestCentring c = GetParam();
    const z64test::CollisionHullSource cubeSource = z64test::collisionHullCube();
    z64test::FailingAllocator allocator;
    CCollisionPolyhedronData* data =
        builderTestBuild(allocator, builderTestInput(cubeSource, c.shift), false);
    ASSERT_NE(data, nullptr);
    const Vector4 centre = builderTestCentre(*data);
    const Vector4 wantCentre = c.moved ? c.shift : Vector4{0, 0, 0, 0};
    EXPECT_NEAR(centre.x, wantCentre.x, 1e-6f);
    EXPECT_NEAR(centre.y, wantCentre.y, 1e-6f);
    EXPECT_NEAR(centre.z, wantCentre.z, 1e-6f);
    EXPECT_EQ(centre.w, 0.0f);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const Vector4 v = data->vertex(i);
        const auto& cube = cubeSource.vertices[i];
        if (c.moved) {
            EXPECT_NEAR(v.x, cube[0], 1e-6f) << i;
            EXPECT_NEAR(v.y, cube[1], 1e-6f) << i;
            EXPECT_NEAR(v.z, cube[2], 1e-6f) << i;
        } else {
            EXPECT_EQ(v.x, cube[0] + c.shift.x) << i;
            EXPECT_EQ(v.y, cube[1] + c.shift.y) << i;
            EXPECT_EQ(v.z, cube[2] + c.shift.z) << i;
        }
        // The stored w is 0 whatever the input's.
        EXPECT_EQ(builderTestFloatAt(data->vertexArray(), 16 * i + 12), 0.0f);
    }
    data->release();
}

// The tolerance is 0.0011920929 on each axis, so 0.002 moves the cube and 0.001 does not. The last
// case is 0.001 off on all three axes, a distance of about 0.0017, and still stays, which shows
// that the axes are tested one by one.
INSTANTIATE_TEST_SUITE_P(Shifts, CollisionPolyhedronBuilderCentre,
                         ::testing::Values(BuilderTestCentring{{10, 0, 0, 0}, true},
                                           BuilderTestCentring{{0, -3, 0.25f, 0}, true},
                                           BuilderTestCentring{{0.002f, 0, 0, 0}, true},
                                           BuilderTestCentring{{0.001f, 0, 0, 0}, false},
                                           BuilderTestCentring{{0.001f, -0.001f, 0.001f, 0},
                                                               false}));

// The writer gets the built hull's own vertices and centre, so the bytes should agree without any
// tolerance. That makes the comparison one of layout; the loop over the vertices then checks the
// values against the input.
TEST(CollisionPolyhedronBuilderBlock, HeaderFaceAndVertexTablesEqualTheWritersBlock) {
    const Vector4 shift{10, 0, 0, 0};
    const z64test::CollisionHullSource sources[] = {z64test::collisionHullCube(),
                                                    z64test::collisionHullPrism(7, 1.0f, 2.0f),
                                                    builderTestJitteredHull()};
    for (const auto& source : sources) {
        ASSERT_FALSE(source.triangles.empty());
        const BuilderTestInput in = builderTestInput(source, shift);
        z64test::FailingAllocator allocator;
        // Lists for the cube only: the tables before them do not depend on them.
        for (bool lists : {false, &source == &sources[0]}) {
            CCollisionPolyhedronData* data = builderTestBuild(allocator, in, lists);
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(builderTestLoads(*data));
            // The writer's block of the same hull, stored relative to the same centre.
            z64test::CollisionHullOptions options;
            options.vertexLists = lists;
            options.faceLists = lists;
            const Vector4 centre = builderTestCentre(*data);
            // Taken from the built block instead of the shift, because the jittered hull's mean is
            // not the shift and any rounding has to match bit for bit.
            options.centre = {centre.x, centre.y, centre.z};
            const std::vector<std::uint8_t> written =
                z64test::collisionHullBlock(builderTestSourceOf(*data), options);
            const std::uint8_t* built = data->block();
            // Everything but the size, the face-octant offset and the octant entries.
            EXPECT_EQ(std::memcmp(built, written.data(), 12), 0);
            // The gaps between the comparisons skip the size at byte 12, the face table offset at
            // byte 30 and the octant entries from 32 to 64. These depend on the lists, whose
            // contents may differ between builder and writer.
            EXPECT_EQ(std::memcmp(built + 16, written.data() + 16, 14), 0);
            const std::size_t vertexEnd = static_cast<std::size_t>(data->vertexArray() - built) +
                                          16 * std::size_t{data->vertexCount()};
            ASSERT_LE(vertexEnd, written.size());
            EXPECT_EQ(std::memcmp(built + 64, written.data() + 64, vertexEnd - 64), 0);
            if (!lists) {
                EXPECT_EQ(data->size(), written.size());
                // With no lists the block ends with the last vertex; no empty table or padding
                // follows.
                EXPECT_EQ(data->size(), vertexEnd);
            }
            // The vertices relative to the mean of the input.
            for (std::uint32_t i = 0; i < data->vertexCount(); ++i) {
                const Vector4 v = data->vertex(i);
                EXPECT_NEAR(v.x + centre.x, in.vertices[i].x, 1e-5f);
                EXPECT_NEAR(v.y + centre.y, in.vertices[i].y, 1e-5f);
                EXPECT_NEAR(v.z + centre.z, in.vertices[i].z, 1e-5f);
            }
            data->release();
        }
        EXPECT_EQ(allocator.live(), 0);
    }
}

// Drives the builder by hand to reach a state with face lists in one octant only, as builderFinish
// would sample all directions.
TEST(CollisionPolyhedronBuilderBlock, EmptyFirstFaceListWritesNoFaceTable) {
    const BuilderTestInput in = builderTestInput(z64test::collisionHullCube());
    z64test::FailingAllocator allocator;
    {
        CCollisionPolyhedronBuilder builder(&allocator);
        ASSERT_TRUE(builder.copyInput(in.vertices.data(), 8, in.indices.data(), 36));
        builder.centre();
        ASSERT_TRUE(builder.addFaceHits({1, 0, 0, 0}));  // octant 1 only
        EXPECT_EQ(builder.faceList(0).count(), 0u);
        EXPECT_GT(builder.faceList(1).count(), 0u);
        CCollisionPolyhedronData* data = builder.serialize();
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(data->hasFaceOctants());
        // Bytes 30 and 31 hold the face table's offset, and 0 there means that no table is
        // present.
        EXPECT_EQ(data->block()[30] | data->block()[31], 0);
        EXPECT_TRUE(builderTestLoads(*data));
        data->release();
    }
    // Checked after the inner scope, when the builder's copies and lists are gone as well as the
    // data.
    EXPECT_EQ(allocator.live(), 0);
}

// Queries of the built hull against the same hull with the writer's complete lists and with
// none, for sampled directions and points along them.
void builderTestCompareQueries(const CCollisionPolyhedronData& built) {
    ASSERT_TRUE(built.hasVertexOctants());
    ASSERT_TRUE(built.hasFaceOctants());
    const z64test::CollisionHullSource source = builderTestSourceOf(built);
    z64test::CollisionHullOptions none;
    none.vertexLists = false;
    none.faceLists = false;
    // The default options write both kinds of list, which the checks below confirm before the hull
    // is relied on.
    const CollisionTestHull full(source);
    const CollisionTestHull bare(source, none);
    ASSERT_TRUE(full.ok());
    ASSERT_TRUE(bare.ok());
    ASSERT_TRUE(full.data()->hasFaceOctants());
    ASSERT_FALSE(bare.data()->hasVertexOctants());
    SCollisionConvex shapes[3];
    // The shape's field takes a pointer to non-const data, hence the cast. No reference is added
    // here, so built has to outlive the shapes.
    shapes[0].hullData = const_cast<CCollisionPolyhedronData*>(&built);
    shapes[1] = full.shape();
    shapes[2] = bare.shape();
    int n = 0;
    CCollisionPolyhedronBuilder::forEachSampleDirection([&](const Vector4& d) {
        // Counted before the early return below, so the total at the end covers all the directions
        // and not just those that were queried.
        const int sample = n++;
        // Each support vertex is in its octant's list.
        const std::uint32_t s = findSupportVertex(
            reinterpret_cast<const Vector4*>(built.vertexArray()), built.vertexCount(), d);
        const SCollisionIndexList list = built.vertexOctantList(CCollisionConvexData::octantOf(d));
        bool listed = false;
        for (std::uint32_t k = 0; k < list.length && !listed; ++k) listed = list[k] == s;
        EXPECT_TRUE(listed) << sample;
        // 23 shares no factor with the 144 steps of the inner angle, so the subset does not keep
        // landing on the same inner angles. It leaves 902 of the 20,736 samples.
        if (sample % 23 != 0) return;  // the queries on a spread subset
        Vector4 want;
        std::int32_t wantIndex = -1;
        // The hull without lists is the reference, since its answers cannot depend on an octant
        // list. The other two shapes are compared with it.
        shapes[2].support(want, d, &wantIndex);
        EXPECT_EQ(static_cast<std::uint32_t>(wantIndex), s);
        SCollisionFeature wantFeature;
        shapes[2].featureInDirection(wantFeature, d);
        const Vector4 outside{2.5f * d.x, 2.5f * d.y, 2.5f * d.z, 0};
        Vector4 wantClosest;
        shapes[2].closestPoint(wantClosest, outside);
        // 0 is the built hull and 1 the one with the writer's lists. A mismatch for 0 alone points
        // at the builder's lists, one for both at the queries or the reference.
        for (int k = 0; k < 2; ++k) {
            const SCollisionConvex& shape = shapes[k];
            Vector4 got;
            std::int32_t index = -1;
            shape.support(got, d, &index);
            EXPECT_EQ(index, wantIndex) << k << " sample " << sample;
            for (float r : {0.3f, 0.99f, 1.6f}) {
                const Vector4 p{r * d.x, r * d.y, r * d.z, 0};
                EXPECT_EQ(shape.containsPoint(p), shapes[2].containsPoint(p))
                    << k << " sample " << sample << " r " << r;
            }
            Vector4 closest;
            shape.closestPoint(closest, outside);
            builderTestExpectSameVector(closest, wantClosest, 1e-5f, "closest", d);
            SCollisionFeature feature;
            shape.featureInDirection(feature, d);
            // Fatal on purpose: it leaves the lambda for this sample, so the loop below never
            // reads points that one of the two features does not have.
            ASSERT_EQ(feature.count, wantFeature.count) << k << " sample " << sample;
            // Points are compared position by position, so their order has to agree too.
            for (int i = 0; i < feature.count; ++i)
                builderTestExpectSameVector(feature.points[i], wantFeature.points[i], 0.0f,
                                            "feature", d);
        }
    });
    // Also pins the sampling itself: a change of step or rounding that adds or drops a direction
    // shows here.
    EXPECT_EQ(n, 144 * 144);
}

// 0: the cube (flat faces split in two), 1: an irregular hull, 2: a five-sided prism.
class CollisionPolyhedronBuilderOctants : public ::testing::TestWithParam<int> {};

TEST_P(CollisionPolyhedronBuilderOctants, QueriesAgreeWithCompleteListsAndWithNone) {
    z64test::FailingAllocator allocator;
    CCollisionPolyhedronData* data = nullptr;
    if (GetParam() == 2) {
        data = createCollisionPrismData(5, 1.0f, 0.75f, &allocator, true);
    } else {
        const z64test::CollisionHullSource source =
            GetParam() == 0 ? z64test::collisionHullCube() : builderTestJitteredHull();
        // The shift moves the mean well away from the origin, so lists gathered before centring
        // would give wrong answers here.
        data = builderTestBuild(allocator, builderTestInput(source, {1, 2, 3, 0}), true);
    }
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(builderTestLoads(*data));
    builderTestCompareQueries(*data);
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hulls, CollisionPolyhedronBuilderOctants, ::testing::Values(0, 1, 2));

// One refused input with the label that is printed when the expectation fails.
struct BuilderTestRefusal {
    const char* name;
    std::uint32_t vertexCount;
    std::vector<std::uint16_t> indices;
};

// Each case breaks a single rule, so a lost check shows up under its own name. The zero request
// count proves that the refusal came before any allocation.
TEST(CollisionPolyhedronBuilderRefusal, BadInputGivesNullWithNothingAllocated) {
    // 4089 vertices and one face fill 65,520 bytes; one more vertex passes 65,535.
    const BuilderTestRefusal cases[] = {
        {"no vertices", 0, {0, 0, 0}},
        {"no faces", 4, {}},
        {"count not a multiple of 3", 4, {0, 1, 2, 3}},
        {"index at the vertex count", 4, {0, 1, 4}},
        {"index past the vertex count", 4, {0, 9, 1}},
        {"block past 65535 bytes", 4090, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<Vector4> vertices(c.vertexCount, Vector4{0, 0, 0, 0});
        for (std::uint32_t i = 0; i < c.vertexCount; ++i) vertices[i].x = static_cast<float>(i);
        z64test::FailingAllocator allocator;
        // With no vertices the pointer is null too, so that case meets the null check before the
        // count check.
        const Vector4* v = vertices.empty() ? nullptr : vertices.data();
        EXPECT_EQ(buildCollisionPolyhedronData(&allocator, v, c.vertexCount, c.indices.data(),
                                               static_cast<std::uint32_t>(c.indices.size()), false),
                  nullptr)
            << c.name;
        EXPECT_EQ(allocator.requests(), 0) << c.name;
        EXPECT_EQ(allocator.live(), 0) << c.name;
    }
    // The largest block that fits is built.
    std::vector<Vector4> vertices(4089, Vector4{0, 0, 0, 0});
    vertices[1] = {1, 0, 0, 0};
    vertices[2] = {0, 1, 0, 0};
    const std::uint16_t face[] = {0, 1, 2};
    z64test::FailingAllocator allocator;
    CCollisionPolyhedronData* data =
        buildCollisionPolyhedronData(&allocator, vertices.data(), 4089, face, 3, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size(), 65520u);
    EXPECT_TRUE(builderTestLoads(*data));
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(CollisionPolyhedronBuilderRefusal, ListsThatPassTheLimitGiveNull) {
    // Cube faces plus unused vertices up to 65,520 bytes; the face lists of one direction then
    // pass the 16-bit limit.
    BuilderTestInput in = builderTestInput(z64test::collisionHullCube());
    // The eight cube corners stay in front, so the indices remain valid. With 12 faces the
    // vertices start at byte 160, and 160 + 4085 * 16 = 65,520.
    in.vertices.resize(4085, Vector4{0, 0, 0, 0});
    z64test::FailingAllocator allocator;
    {
        CCollisionPolyhedronBuilder builder(&allocator);
        ASSERT_TRUE(builder.copyInput(in.vertices.data(), 4085, in.indices.data(), 36));
        // A unit direction with all components negative falls in octant 0, the list that makes
        // serialize add a face table. Eight entries of 4 bytes take 65,520 to 65,552, past the
        // limit before any list is counted.
        ASSERT_TRUE(builder.addFaceHits({-0.6f, -0.64f, -0.48f, 0}));
        ASSERT_GT(builder.faceList(0).count(), 0u);
        const long before = allocator.requests();
        EXPECT_EQ(builder.serialize(), nullptr);
        // The size is tested before the request, so the refused block leaves the count unchanged.
        EXPECT_EQ(allocator.requests(), before);
    }
    EXPECT_EQ(allocator.live(), 0);
}

// A first build counts the requests, then the build is repeated once for each of them with that
// one failing. This reaches every allocation failure path without naming the requests.
TEST(CollisionPolyhedronBuilderRefusal, EveryFailedAllocationGivesNull) {
    const BuilderTestInput cube = builderTestInput(z64test::collisionHullCube(), {0, 5, 0, 0});
    for (bool lists : {false, true}) {
        // The lists' requests once, over the prism.
        for (int form = 0; form < (lists ? 1 : 2); ++form) {
            const auto build = [&](IMemoryAllocator& a) {
                return form == 0 ? createCollisionPrismData(3, 1.0f, 1.0f, &a, lists)
                                 : builderTestBuild(a, cube, lists);
            };
            z64test::FailingAllocator counting;
            CCollisionPolyhedronData* data = build(counting);
            ASSERT_NE(data, nullptr);
            // Every byte of a build carries tag 28.
            EXPECT_EQ(counting.getTagUsedSize(28), counting.getUsedSize());
            data->release();
            const long requests = counting.requests();
            // The smallest build makes three requests: vertices, indices and block. With lists
            // each of the sixteen lists needs at least one more, which gives 19.
            EXPECT_GE(requests, lists ? 19 : 3);
            for (long k = 0; k < requests; ++k) {
                z64test::FailingAllocator allocator(k);
                EXPECT_EQ(build(allocator), nullptr) << form << " lists " << lists << " at " << k;
                // Whatever was obtained before the failing request has to be returned, including
                // lists that are only partly filled.
                EXPECT_EQ(allocator.live(), 0) << form << " lists " << lists << " at " << k;
            }
        }
    }
}

// Data made on its own belongs to the caller, who releases it. Data made for a proxy ends up with
// the proxy as its only holder, so releasing the proxy frees it.
TEST(CollisionPolyhedronBuilderWorld, PrismProxyHoldsTheOnlyReference) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    const long start = world.allocator().live();
    CCollisionPolyhedronData* data = world->createPrismData(4, 1.0f, 2.0f, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->allocator(), world->getAllocator());
    EXPECT_EQ(data->vertexCount(), 8u);
    EXPECT_TRUE(data->hasVertexOctants());
    data->release();
    EXPECT_EQ(world.allocator().live(), start);

    CCollisionProxy* proxy = world->createPrismProxy(6, 1.0f, 2.0f, false);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getShapeKind(), 5);
    const SCollisionPolyhedron& shape = proxy->description<SCollisionPolyhedron>();
    ASSERT_NE(shape.hullData, nullptr);
    // A count of 2 would mean that createPrismProxy kept the builder's reference, and the data
    // would then outlive the proxy.
    EXPECT_EQ(shape.hullData->getRefCount(), 1);
    EXPECT_EQ(shape.hullData->vertexCount(), 12u);
    EXPECT_FALSE(shape.hullData->hasVertexOctants());
    proxy->release();
    EXPECT_EQ(world.allocator().getTagUsedSize(CCollisionWorld::kDataTag), 0u);

    // Refused data has to come back as a null proxy without the null data being used.
    EXPECT_EQ(world->createPrismProxy(2, 1.0f, 2.0f, false), nullptr);
}

// k moves the failure one request further on each round, with a fresh world each time. Requests 0
// to 3 are the vertices, the indices, the block and the pool block, so k = 4 is the first round in
// which nothing fails.
TEST(CollisionPolyhedronBuilderWorld, FailedAllocationsGiveNoProxyAndLeaveNothing) {
    // One proxy per pool block, the first block taken: the prism proxy needs the two copies, the
    // block and a new pool block.
    for (long k = 0;; ++k) {
        z64test::ScopedCollisionWorld world(1);
        ASSERT_NE(world.world(), nullptr);
        CCollisionProxy* first = world->createSphereProxy(SCollisionSphere{{0, 0, 0, 0}, 1.0f});
        ASSERT_NE(first, nullptr);
        const long start = world.allocator().live();
        // The position is absolute, so the requests already made for the world and the sphere are
        // added.
        world.allocator().failAt(world.allocator().requests() + k);
        CCollisionProxy* proxy = world->createPrismProxy(4, 1.0f, 1.0f, false);
        if (proxy != nullptr) {
            EXPECT_EQ(k, 4);
            EXPECT_EQ(proxy->description<SCollisionPolyhedron>().hullData->getRefCount(), 1);
            proxy->release();
            first->release();
            break;
        }
        // The round with k = 3 matters most: the data is complete when the pool fails, and only
        // the release in createPrismProxy can free it.
        EXPECT_EQ(world.allocator().getTagUsedSize(CCollisionWorld::kDataTag), 0u) << k;
        EXPECT_EQ(world.allocator().live(), start) << k;
        first->release();
        // Ends the otherwise endless loop if the proxy is still missing once all four requests
        // have been let through.
        ASSERT_LT(k, 4);
    }
}

}  // namespace
}  // namespace mgfx
