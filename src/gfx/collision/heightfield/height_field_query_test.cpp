// Tests of the height field's local queries: neighbourhood, triangle and height under a point,
// the smoothed normal across corners, edges and diagonals, the 3 x 3 cells and the surface record.
#include "gfx/collision/heightfield/height_field_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/height_field_writer.h"

namespace hf_query_test {

using mgfx::CCollisionHeightFieldData;
using mgfx::SCollisionTriangle;
using mgfx::SHeightFieldQuery;

// Holds one reference on a writer-made field.
struct HfqtField {
    // Released by the destructor. The tests check it for null before use.
    CCollisionHeightFieldData* data = nullptr;
    // Samples are produced row by row with x running fastest, (cellsX + 1) * (cellsZ + 1) of them.
    // At each sample the height callback runs before the flag callback, so tests that share one
    // generator between the two depend on this order for their values. An empty flag function
    // gives flag 0 everywhere.
    HfqtField(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
              const std::function<float(int, int)>& height,
              const std::function<std::uint8_t(int, int)>& flag = {}) {
        std::vector<float> heights;
        std::vector<std::uint8_t> flags;
        for (int j = 0; j <= cellsZ; ++j) {
            for (int i = 0; i <= cellsX; ++i) {
                heights.push_back(height(i, j));
                flags.push_back(flag ? flag(i, j) : 0);
            }
        }
        data = z64test::makeHeightField(cellsX, cellsZ, cellSize, heights, flags);
    }
    ~HfqtField() {
        if (data != nullptr) data->release();
    }
    // A copy would hold the same pointer without its own reference, and both destructors would
    // release it.
    HfqtField(const HfqtField&) = delete;
    HfqtField& operator=(const HfqtField&) = delete;
};

// The returned record keeps a plain pointer to data, so the field must outlive it.
SHeightFieldQuery hfqtQuery(const CCollisionHeightFieldData* data, float x, float z) {
    SHeightFieldQuery q;
    q.data = data;
    q.setup(x, z);
    return q;
}

Vector4 hfqtUnit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l, 0.0f};
}

// Drops w, so results of vertexNormal and blendEdgeNormal can be compared as directions whatever
// their length.
Vector4 hfqtUnit(const Vector4& v) { return hfqtUnit(v.x, v.y, v.z); }

// World-space vertex of sample (i, j), read from the data object.
Vector4 hfqtSampleWorld(const CCollisionHeightFieldData* data, int i, int j) {
    // Subtracts the offsets that setup adds to a world position, which gives the expected
    // positions without going through a query record.
    return {static_cast<float>(i) * data->cellSize() - data->offsetX(),
            data->sampleHeight(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) -
                data->offsetY(),
            static_cast<float>(j) * data->cellSize() - data->offsetZ(), 0.0f};
}

// Solves plane.x * x + plane.y * y + plane.z * z + plane.w = 0 for y, so plane.y must not be 0.
float hfqtPlaneHeight(const Vector4& plane, float x, float z) {
    return -(plane.x * x + plane.z * z + plane.w) / plane.y;
}

std::uint8_t hfqtRandomFlag(std::mt19937& rng) {
    // The value 7 checks that a non-zero flag other than 1 selects the same diagonal as 1.
    static constexpr std::uint8_t kFlags[] = {0, 1, 7};
    return kFlags[rng() % 3];
}

// On level ground every branch of normal() must give straight up and the same height, whichever
// diagonal a cell has, so the flags can be random.
TEST(HeightFieldQueryTest, FlatFieldIsLevelEverywhere) {
    std::mt19937 rng(11);
    HfqtField field(
        3, 3, 2.0f, [](int, int) { return 3.0f; },
        [&rng](int, int) { return hfqtRandomFlag(rng); });
    ASSERT_NE(field.data, nullptr);
    field.data->setOffset(0.5f, 1.0f, -1.0f);
    // In-cell fractions: corners, edge bands, diagonals, the centre, plain faces.
    const float spots[][2] = {{0.01f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.01f}, {0.99f, 0.99f},
                              {0.02f, 0.5f},  {0.98f, 0.4f},  {0.5f, 0.02f},  {0.4f, 0.98f},
                              {0.5f, 0.5f},   {0.49f, 0.49f}, {0.3f, 0.7f},   {0.2f, 0.3f}};
    std::vector<std::pair<float, float>> positions;
    // The range -1 to 3 on a grid of 3 cells adds a ring of positions outside the grid, where the
    // cell is clamped.
    for (int c = -1; c <= 3; ++c) {
        for (int r = -1; r <= 3; ++r) {
            for (const auto& s : spots)
                positions.emplace_back((c + s[0]) * 2.0f, (r + s[1]) * 2.0f);
        }
    }
    // The exact far corner and the exact origin: at both, the in-cell remainder is 0, but the far
    // corner must count as the far side of the last cell.
    positions.emplace_back(6.0f, 6.0f);
    positions.emplace_back(0.0f, 0.0f);
    for (const auto& [gx, gz] : positions) {
        SCOPED_TRACE(testing::Message() << gx << ", " << gz);
        // The positions are in grid coordinates; removing the field's offset of 0.5 and -1 turns
        // them into world coordinates.
        const float x = gx - 0.5f;
        const float z = gz + 1.0f;
        Vector4 n;
        // The sample height 3 minus the vertical offset 1 is 2. Equality is exact because all
        // height differences are 0 and nothing is left to round.
        EXPECT_EQ(field.data->normalAndHeightAt(n, x, z), 2.0f);
        collisionExpectNear3(n, {0.0f, 1.0f, 0.0f, 0.0f}, 1e-6f);
        SCollisionTriangle around[SHeightFieldQuery::kTriangleCount];
        field.data->trianglesAround(around, x, z);
        for (const SCollisionTriangle& t : around) {
            collisionExpectNear3(t.plane, {0.0f, 1.0f, 0.0f, 0.0f}, 1e-6f);
            // The level plane y = 2 has the normal (0, 1, 0), so its distance term is -2.
            EXPECT_NEAR(t.plane.w, -2.0f, 1e-5f);
        }
    }
}

// Compares the query with the data object's own heightAt, inside and outside the grid. The
// generator is seeded, so each run sees the same field and positions.
TEST(HeightFieldQueryTest, TriangleAndHeightMatchTheSurfaceAtRandomPositions) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> h(-2.0f, 5.0f);
    HfqtField field(
        5, 4, 1.5f, [&](int, int) { return h(rng); },
        [&rng](int, int) { return hfqtRandomFlag(rng); });
    ASSERT_NE(field.data, nullptr);
    CCollisionHeightFieldData* data = field.data;
    data->setOffset(0.75f, 1.25f, -2.5f);
    // The grid is 5 * 1.5 = 7.5 wide and 4 * 1.5 = 6 deep. The ranges reach 3 units past each side
    // and are then shifted by the offsets into world space.
    std::uniform_real_distribution<float> px(-3.0f - 0.75f, 10.5f - 0.75f);
    std::uniform_real_distribution<float> pz(-3.0f + 2.5f, 9.0f + 2.5f);
    for (int k = 0; k < 400; ++k) {
        const float x = px(rng);
        const float z = pz(rng);
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        SCollisionTriangle t;
        const float height = data->triangleAndHeightAt(t, x, z);
        // heightAt answers without the vertical offset, while the query's height has it removed,
        // hence the subtraction.
        EXPECT_NEAR(height, data->heightAt(x, z) - data->offsetY(), 1e-4f);
        EXPECT_GT(t.plane.y, 0.0f);
        EXPECT_NEAR(hfqtPlaneHeight(t.plane, x, z), height, 1e-4f);
        for (const Vector4& v : t.vertices) EXPECT_EQ(v.w, 0.0f);

        const float gx = x + data->offsetX();
        const float gz = z + data->offsetZ();
        // Outside the grid, the triangle takes its heights from the clamped border cell but its
        // place from the position, so its vertices need not match grid samples. The checks below
        // would not apply.
        if (gx < 0.0f || gz < 0.0f || gx > data->width() || gz > data->depth()) continue;
        // Inside the grid the triangle is a cell triangle under the position.
        float lowX = t.vertices[0].x, highX = lowX, lowZ = t.vertices[0].z, highZ = lowZ;
        for (const Vector4& v : t.vertices) {
            EXPECT_NEAR(v.y, data->heightAt(v.x, v.z) - data->offsetY(), 1e-4f);
            lowX = std::fmin(lowX, v.x);
            highX = std::fmax(highX, v.x);
            lowZ = std::fmin(lowZ, v.z);
            highZ = std::fmax(highZ, v.z);
        }
        // Each cell triangle has one leg along x and one along z, both a cell long, so its extent
        // is exactly one cell in each direction.
        EXPECT_NEAR(highX - lowX, 1.5f, 1e-4f);
        EXPECT_NEAR(highZ - lowZ, 1.5f, 1e-4f);
        EXPECT_TRUE(lowX - 1e-4f <= x && x <= highX + 1e-4f);
        EXPECT_TRUE(lowZ - 1e-4f <= z && z <= highZ + 1e-4f);
    }
}

// The heights i + 4j run from 0 to 11 without a repeat on this grid of 4 by 3 samples, so a word
// taken from a wrong sample cannot pass by chance.
TEST(HeightFieldQueryTest, NeighbourhoodRepeatsTheBorderSamples) {
    HfqtField field(3, 2, 2.0f, [](int i, int j) { return static_cast<float>(i + 4 * j); });
    ASSERT_NE(field.data, nullptr);
    CCollisionHeightFieldData* data = field.data;
    data->setOffset(1.0f, 0.0f, 3.0f);
    struct Case {
        float gx, gz;
        int col, row;
    };
    const Case cases[] = {{0.5f, 0.5f, 0, 0}, {2.5f, 1.0f, 1, 0},  {5.9f, 3.9f, 2, 1},
                          {6.0f, 4.0f, 2, 1}, {-7.0f, 2.5f, 0, 1}, {30.0f, -1.0f, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
        const SHeightFieldQuery q = hfqtQuery(data, c.gx - 1.0f, c.gz - 3.0f);
        EXPECT_EQ(q.col, c.col);
        EXPECT_EQ(q.row, c.row);
        for (int b = 0; b < 4; ++b) {
            for (int a = 0; a < 4; ++a) {
                // The expected index is clamped to the last sample, which is 3 along x and 2 along
                // z. For column 0, a = 0 asks for sample -1 and gets 0.
                const int i = std::clamp(c.col - 1 + a, 0, 3);
                const int j = std::clamp(c.row - 1 + b, 0, 2);
                EXPECT_EQ(q.word(a, b), data->sample(static_cast<std::uint32_t>(i),
                                                     static_cast<std::uint32_t>(j)));
            }
        }
        // The origin follows the position, so outside the grid it differs from the clamped cell's
        // place. For gx -7, world x is -8 and the remainder -1, which gives originX -9, while the
        // formula below for column 0 gives -3.
        if (c.gx >= 0.0f && c.gx <= 6.0f && c.gz >= 0.0f && c.gz <= 4.0f) {
            EXPECT_NEAR(q.originX, (c.col - 1) * 2.0f - 1.0f, 1e-5f);
            EXPECT_NEAR(q.originZ, (c.row - 1) * 2.0f - 3.0f, 1e-5f);
        }
    }
}

// The position (0.5, 1.5) sums to exactly one cell and takes case 1, while (0.5, 1.25) falls short
// of it and takes case 0. With a flag set, equal fractions take case 2.
TEST(HeightFieldQueryTest, DiagonalTiesTakeTheFarTriangleWithTheSameHeight) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> h(0.0f, 4.0f);
    const std::vector<float> heights = [&] {
        std::vector<float> v(16);
        for (float& x : v) x = h(rng);
        return v;
    }();
    struct Case {
        std::uint8_t flag;
        float fx, fz;
        int triangleCase;
    };
    // Cell size 2: every fraction here is exact.
    const Case cases[] = {{0, 0.5f, 1.5f, 1},  {0, 1.5f, 0.5f, 1}, {0, 1.0f, 1.0f, 1},
                          {0, 0.5f, 1.25f, 0}, {1, 0.5f, 0.5f, 2}, {1, 1.5f, 1.5f, 2},
                          {7, 1.0f, 1.0f, 2},  {1, 0.5f, 0.25f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.flag} << ": " << c.fx << ", " << c.fz);
        // Just the cell under test gets the flag; the others stay at 0, so reading a neighbour's
        // flag by mistake would change the expected case.
        HfqtField field(
            3, 3, 2.0f, [&](int i, int j) { return heights[j * 4 + i]; },
            [&](int i, int j) { return i == 1 && j == 1 ? c.flag : std::uint8_t{0}; });
        ASSERT_NE(field.data, nullptr);
        // Cell (1, 1) starts at 2, and no offset is set, so world and grid coordinates agree.
        const float x = 2.0f + c.fx;
        const float z = 2.0f + c.fz;
        const SHeightFieldQuery q = hfqtQuery(field.data, x, z);
        EXPECT_EQ(q.triangleCase, c.triangleCase);
        EXPECT_EQ(q.flag, c.flag);
        // Both triangles of the cell agree on the diagonal.
        SCollisionTriangle pair[SHeightFieldQuery::kTriangleCount];
        q.neighbourhoodTriangles(pair);
        EXPECT_NEAR(q.height(), field.data->heightAt(x, z), 1e-5f);
        // The fractions are exact in binary, so comparing them with == is reliable. On the
        // diagonal the position lies on both planes, so entries 8 and 9 must both give the query's
        // height.
        if (c.flag == 0 ? c.fx + c.fz == 2.0f : c.fx == c.fz) {
            EXPECT_NEAR(q.height(), hfqtPlaneHeight(pair[8].plane, x, z), 1e-5f);
            EXPECT_NEAR(q.height(), hfqtPlaneHeight(pair[9].plane, x, z), 1e-5f);
        }
    }
}

// At the far corner the remainder is 0 on both axes. Without the correction in setup, the query
// would land on the near corner of the last cell and report that sample's height.
TEST(HeightFieldQueryTest, FarCornerAndFarEdgesSeeTheLastCellsFarSide) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> h(0.0f, 3.0f);
    const std::vector<float> heights = [&] {
        std::vector<float> v(12);
        for (float& x : v) x = h(rng);
        return v;
    }();
    for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(testing::Message() << "flag " << int{flag});
        HfqtField field(
            3, 2, 2.0f, [&](int i, int j) { return heights[j * 4 + i]; },
            [&](int, int) { return flag; });
        ASSERT_NE(field.data, nullptr);
        CCollisionHeightFieldData* data = field.data;
        data->setOffset(-1.0f, 0.5f, 2.0f);

        // The grid corner (6, 4) less the offsets -1 and 2 is world (7, 2).
        const float x = 6.0f + 1.0f;
        const float z = 4.0f - 2.0f;
        const SHeightFieldQuery q = hfqtQuery(data, x, z);
        EXPECT_EQ(q.col, 2);
        EXPECT_EQ(q.row, 1);
        // Here fx and fz are both 2: their sum is not below the cell size, giving case 1, and they
        // are equal, giving case 2 for a set flag. Both cases start or pass through the far corner
        // (2, 2).
        EXPECT_EQ(q.triangleCase, flag == 0 ? 1 : 2);
        const Vector4 corner = hfqtSampleWorld(data, 3, 2);
        EXPECT_NEAR(q.height(), corner.y, 1e-5f);
        bool touches = false;
        for (const Vector4& v : q.triangle) {
            touches = touches || (std::fabs(v.x - x) < 1e-5f && std::fabs(v.z - z) < 1e-5f &&
                                  std::fabs(v.y - corner.y) < 1e-5f);
        }
        EXPECT_TRUE(touches);
        Vector4 n;
        q.normal(n);
        Vector4 expected;
        // For cell (2, 1), neighbourhood sample (2, 2) is grid sample (3, 2), the last one.
        // vertexNormal leaves its result unnormalised, so the comparison below scales it first.
        q.vertexNormal(expected, 2, 2);
        collisionExpectNear3(n, hfqtUnit(expected), 1e-6f);

        // On the far edges the normal continues the one just inside.
        const float in = 1e-4f;
        const float edges[][4] = {{x, z, x - in, z - in},
                                  {x, z - 1.3f, x - in, z - 1.3f},
                                  {x - 3.3f, z, x - 3.3f, z - in}};
        for (const auto& e : edges) {
            SCOPED_TRACE(testing::Message() << e[0] << ", " << e[1]);
            Vector4 onEdge;
            Vector4 inside;
            data->normalAt(onEdge, e[0], e[1]);
            data->normalAt(inside, e[2], e[3]);
            collisionExpectNear3(onEdge, inside, 1e-4f);
        }
    }
}

// A tangent is flattened when the slopes on its two sides have opposite signs, and averaged
// otherwise. The rising ridge shows that x and z are handled separately: flat along x, it still
// leans by its slope along z.
TEST(HeightFieldQueryTest, VertexNormalKeepsRidgesAndValleysFlat) {
    struct Case {
        const char* name;
        float profile[5];  // heights along x; the vertex is x = 2
        float riseAlongZ;
        Vector4 expected;
    };
    // A slope of 0.5 along z gives the normal (0, 1, -0.5), whose length is the square root of
    // 1.25.
    const float r = 1.0f / std::sqrt(1.25f);
    const Case cases[] = {
        {"symmetric ridge", {0, 1, 2, 1, 0}, 0.0f, {0, 1, 0, 0}},
        {"uneven ridge", {0, 1, 2, 0, 0}, 0.0f, {0, 1, 0, 0}},
        {"valley", {2, 1, 0, 1, 2}, 0.0f, {0, 1, 0, 0}},
        {"rising ridge", {0, 1, 2, 1, 0}, 0.5f, {0, r, -0.5f * r, 0}},
        {"slope", {0, 1, 2, 3, 4}, 0.0f, hfqtUnit(-1, 1, 0)},
        {"bend", {0, 0, 0, 1, 2}, 0.0f, hfqtUnit(-0.70710678f, 1.70710678f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HfqtField field(4, 3, 1.0f, [&](int i, int j) { return c.profile[i] + c.riseAlongZ * j; });
        ASSERT_NE(field.data, nullptr);
        // Within the corner band of vertex (2, 1).
        Vector4 n;
        // With cell size 1 the corner band is 0.05 wide, so offsets of 0.01 and 0.02 from the
        // vertex stay inside it.
        field.data->normalAt(n, 2.01f, 1.02f);
        collisionExpectNear3(n, c.expected, 1e-5f);
        // This position is in cell (2, 1), whose near corner, neighbourhood sample (1, 1), is the
        // same vertex.
        const SHeightFieldQuery q = hfqtQuery(field.data, 2.5f, 1.5f);
        Vector4 v;
        q.vertexNormal(v, 1, 1);
        // The flat tangent leaves no x component at all.
        if (c.expected.x == 0.0f) {
            // Exact equality holds because the flat tangent is the constant (1, 0, 0), whose zero
            // y and z make the x of the cross product 0.
            EXPECT_EQ(v.x, 0.0f);
        }
        collisionExpectNear3(hfqtUnit(v), c.expected, 1e-5f);
    }
}

TEST(HeightFieldQueryTest, EdgeBandsBlendWithTheNeighbourCell) {
    // The fractions just inside and just outside the band, 4% and 6%, pin its width of 5% from
    // both sides.
    struct Case {
        const char* name;
        bool alongZ;           // the profile runs along z (else along x)
        const float* profile;  // five heights, cell size 2; the query cell is (1, 1)
        std::uint8_t flag;
        float fx, fz;  // in-cell fractions
        Vector4 expected;
    };
    // In the bend profile the query cell rises from 0 to 2 over a width of 2, a slope of 1. The
    // cell before it is level and the one after it rises by 4, a slope of 2, which gives these
    // three normals.
    const Vector4 own = hfqtUnit(-1, 1, 0);
    const Vector4 left = {0, 1, 0, 0};
    const Vector4 right = hfqtUnit(-2, 1, 0);
    const Vector4 toLeft = hfqtUnit(own.x + left.x, own.y + left.y, 0);
    const Vector4 toRight = hfqtUnit(own.x + right.x, own.y + right.y, 0);
    // The same profile laid along z swaps the x and z components of each expected normal.
    const Vector4 ownZ = {0, own.y, own.x, 0};
    const Vector4 toNear = {0, toLeft.y, toLeft.x, 0};
    const Vector4 toFar = {0, toRight.y, toRight.x, 0};
    const float bend[5] = {0, 0, 2, 6, 6};
    // The query cell falls from 2 to 0 and the cell before it rises from 0 to 2, so the faces at
    // the shared edge tilt in opposite ways and the crease rule must give straight up.
    const float ridge[5] = {0, 2, 0, 0, 0};
    const Case cases[] = {
        {"near x edge at 4%", false, bend, 0, 0.04f, 0.3f, toLeft},
        {"near x edge at 6%", false, bend, 0, 0.06f, 0.3f, own},
        {"near x edge, flag 1", false, bend, 1, 0.04f, 0.6f, toLeft},
        {"far x edge at 4%", false, bend, 0, 0.96f, 0.7f, toRight},
        {"far x edge at 6%", false, bend, 0, 0.94f, 0.7f, own},
        {"far x edge, flag 1", false, bend, 1, 0.96f, 0.4f, toRight},
        {"near z edge", true, bend, 0, 0.3f, 0.04f, toNear},
        {"near z edge, flag 1", true, bend, 1, 0.6f, 0.04f, toNear},
        {"far z edge", true, bend, 0, 0.7f, 0.96f, toFar},
        {"far z edge, flag 1", true, bend, 1, 0.4f, 0.96f, toFar},
        {"z face", true, bend, 1, 0.4f, 0.94f, ownZ},
        {"crease", false, ridge, 0, 0.04f, 0.3f, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HfqtField field(
            4, 4, 2.0f, [&](int i, int j) { return c.profile[c.alongZ ? j : i]; },
            [&](int, int) { return c.flag; });
        ASSERT_NE(field.data, nullptr);
        Vector4 n;
        // Cell (1, 1) starts at 2 and is 2 wide, so a fraction of 0.04 means x = 2.08.
        field.data->normalAt(n, 2.0f + 2.0f * c.fx, 2.0f + 2.0f * c.fz);
        collisionExpectNear3(n, c.expected, 1e-5f);
    }
}

// On random fields, edge and diagonal bands blend the planes of the triangles on both sides.
TEST(HeightFieldQueryTest, BandsPickTheTrianglesThatShareTheEdge) {
    // Pins the exact float, so a more precise value of the constant would fail here.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(SHeightFieldQuery::kDiagonalComponent), 0x3F350481u);
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> h(0.0f, 1.0f);
    HfqtField field(
        4, 4, 1.0f, [&](int, int) { return h(rng); },
        [&rng](int, int) { return hfqtRandomFlag(rng); });
    ASSERT_NE(field.data, nullptr);
    const CCollisionHeightFieldData* data = field.data;
    // Finds each triangle from a position on its side of the edge, which checks the neighbour
    // chosen inside the edge functions without repeating their choice.
    const auto planeAt = [data](float x, float z) {
        SCollisionTriangle t;
        data->triangleAt(t, x, z);
        return t.plane;
    };
    const auto direction = [data](int i0, int j0, int i1, int j1) {
        const Vector4 p = hfqtSampleWorld(data, i0, j0);
        const Vector4 q = hfqtSampleWorld(data, i1, j1);
        return hfqtUnit(q.x - p.x, q.y - p.y, q.z - p.z);
    };
    // Cells 1 and 2 of a 4 by 4 grid have real neighbours on all sides, so no clamped samples
    // enter the comparison.
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            // The flag decides which pair of corners the diagonal joins, and so the diagonal
            // band's positions, direction and samples below.
            const bool flagged = data->diagonalFlag(c, r) != 0;
            struct Band {
                const char* name;
                float fx, fz;        // query position
                float ox, oz;        // a position across the edge
                Vector4 d;           // across the edge
                int i0, j0, i1, j1;  // the edge's samples, relative to the cell
            };
            const float k = SHeightFieldQuery::kDiagonalComponent;
            const Band bands[] = {
                {"x near", 0.03f, 0.5f, -0.03f, 0.5f, {-1, 0, 0, 0}, 0, 0, 0, 1},
                {"x far", 0.97f, 0.5f, 1.03f, 0.5f, {-1, 0, 0, 0}, 1, 0, 1, 1},
                {"z near", 0.5f, 0.03f, 0.5f, -0.03f, {0, 0, 1, 0}, 0, 0, 1, 0},
                {"z far", 0.5f, 0.97f, 0.5f, 1.03f, {0, 0, 1, 0}, 0, 1, 1, 1},
                flagged ? Band{"diagonal", 0.5f, 0.52f, 0.7f, 0.3f, {-k, 0, k, 0}, 0, 0, 1, 1}
                        : Band{"diagonal", 0.48f, 0.5f, 0.7f, 0.7f, {k, 0, k, 0}, 0, 1, 1, 0},
            };
            for (const Band& b : bands) {
                SCOPED_TRACE(testing::Message() << c << ", " << r << " " << b.name);
                // The order of na and nb does not matter, since blendEdgeNormal takes a product of
                // their tilts and a sum of the two.
                const Vector4 na = planeAt(c + b.fx, r + b.fz);
                const Vector4 nb = planeAt(c + b.ox, r + b.oz);
                Vector4 expected;
                SHeightFieldQuery::blendEdgeNormal(
                    expected, na, nb, b.d, direction(c + b.i0, r + b.j0, c + b.i1, r + b.j1));
                Vector4 n;
                data->normalAt(n, c + b.fx, r + b.fz);
                collisionExpectNear3(n, hfqtUnit(expected), 1e-4f);
            }
        }
    }
}

// Calls the static function directly with hand-made faces along an edge parallel to z, so no
// height field is involved.
TEST(HeightFieldQueryTest, BlendEdgeNormalFoldsCreasesFlat) {
    const Vector4 up{0, 1, 0, 0};
    const Vector4 e{0, 0, 1, 0};
    const Vector4 d{-1, 0, 0, 0};
    Vector4 out;
    // Faces tilted to opposite sides: the crease's own normal d x e.
    SHeightFieldQuery::blendEdgeNormal(out, hfqtUnit(1, 1, 0), hfqtUnit(-1, 2, 0), d, e);
    // The tilts along d are of opposite sign, and (-1, 0, 0) x (0, 0, 1) is exactly (0, 1, 0),
    // which allows a tolerance of 0.
    collisionExpectNear3(out, up, 0.0f);
    // Tilted the same way, or one face level: the mean.
    SHeightFieldQuery::blendEdgeNormal(out, hfqtUnit(1, 1, 0), up, d, e);
    // The level face has no tilt along d, so the product is 0 and the mean is used: (0.7071,
    // 0.7071) plus (0, 1), scaled to unit length.
    collisionExpectNear3(out, hfqtUnit(0.70710678f, 1.70710678f, 0), 1e-6f);
    SHeightFieldQuery::blendEdgeNormal(out, hfqtUnit(-1, 1, 0), hfqtUnit(-1, 3, 0), d, e);
    collisionExpectNear3(out,
                         hfqtUnit(hfqtUnit(-1, 1, 0).x + hfqtUnit(-1, 3, 0).x,
                                  hfqtUnit(-1, 1, 0).y + hfqtUnit(-1, 3, 0).y, 0),
                         1e-6f);
}

// The chosen positions are in cells (2, 2), (3, 1) and (1, 1) of a 5 by 5 grid, so all nine cells
// around each lie inside it and their vertices can be checked against heightAt. The last position
// is the exact centre of its cell, on the diagonal for either flag.
TEST(HeightFieldQueryTest, TrianglesAroundCoverTheThreeByThreeCells) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> h(-1.0f, 1.0f);
    HfqtField field(
        5, 5, 1.5f, [&](int, int) { return h(rng); },
        [&rng](int, int) { return hfqtRandomFlag(rng); });
    ASSERT_NE(field.data, nullptr);
    CCollisionHeightFieldData* data = field.data;
    data->setOffset(2.0f, -0.5f, 1.0f);
    for (const auto& [gx, gz] :
         {std::pair{3.2f, 4.0f}, std::pair{5.9f, 2.3f}, std::pair{2.25f, 2.25f}}) {
        SCOPED_TRACE(testing::Message() << gx << ", " << gz);
        const float x = gx - 2.0f;
        const float z = gz - 1.0f;
        const SHeightFieldQuery q = hfqtQuery(data, x, z);
        SCollisionTriangle around[SHeightFieldQuery::kTriangleCount];
        data->trianglesAround(around, x, z);
        for (int k = 0; k < 9; ++k) {
            // Both triangles of entry pair k lie over grid cell (col - 1 + k % 3, row - 1 + k / 3).
            const float cellX = (q.col - 1 + k % 3) * 1.5f - 2.0f;
            // The entry index k counts along x first, so k / 3 is the row step; entry 5 is column
            // col + 1 in the query's own row.
            const float cellZ = (q.row - 1 + k / 3) * 1.5f - 1.0f;
            for (int t = 0; t < 2; ++t) {
                const SCollisionTriangle& tri = around[2 * k + t];
                EXPECT_GT(tri.plane.y, 0.0f);
                for (const Vector4& v : tri.vertices) {
                    EXPECT_GE(v.x, cellX - 1e-4f);
                    EXPECT_LE(v.x, cellX + 1.5f + 1e-4f);
                    EXPECT_GE(v.z, cellZ - 1e-4f);
                    EXPECT_LE(v.z, cellZ + 1.5f + 1e-4f);
                    EXPECT_NEAR(v.y, data->heightAt(v.x, v.z) - data->offsetY(), 1e-4f);
                    // A plane computed before the vertices were moved to world space would fail
                    // here, as its distance term would belong to the old place.
                    EXPECT_NEAR(mgfx::planeDistance(tri.plane, v), 0.0f, 1e-4f);
                }
            }
        }
        // The own cell's pair holds the triangle under the position.
        SCollisionTriangle under;
        data->triangleAt(under, x, z);
        // Cases 0 and 2 are the cell's first triangle and cases 1 and 3 its second. The own cell
        // is k = 4, so its entries are 8 and 9.
        const SCollisionTriangle& mine = around[q.triangleCase == 0 || q.triangleCase == 2 ? 8 : 9];
        // Vertices are compared index by index, so the corner table and neighbourhoodTriangle must
        // list them in the same order.
        for (int v = 0; v < 3; ++v)
            collisionExpectNear3(mine.vertices[v], under.vertices[v], 1e-5f);
    }
}

// On these fields the 4 by 4 neighbourhood is larger than the grid, so most of its words are
// repeats made by clamping. The points include ones far outside the field.
TEST(HeightFieldQueryTest, TinyFieldsReadOnlyTheirOwnSamples) {
    // Sample arrays of four and six words: every read past them would trip the sanitizer.
    for (const auto& [cellsX, cellsZ] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}}) {
        HfqtField field(
            static_cast<std::uint16_t>(cellsX), static_cast<std::uint16_t>(cellsZ), 1.0f,
            [](int i, int j) { return static_cast<float>(i * 2 + j); },
            [](int i, int) { return static_cast<std::uint8_t>(i & 1); });
        // The flag alternates by sample column, so both ways of splitting a cell occur in the
        // neighbourhood.
        ASSERT_NE(field.data, nullptr);
        const float points[][2] = {{0.01f, 0.01f}, {0.0f, 0.0f}, {-0.5f, -0.2f},
                                   {-40.0f, 3.0f}, {2.0f, 2.0f}, {9.0f, 0.5f}};
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message()
                         << cellsX << "x" << cellsZ << " at " << p[0] << ", " << p[1]);
            SCollisionTriangle around[SHeightFieldQuery::kTriangleCount];
            field.data->trianglesAround(around, p[0], p[1]);
            for (const SCollisionTriangle& t : around) {
                for (const Vector4& v : t.vertices) {
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
                }
                EXPECT_GE(t.plane.y, 0.0f);
            }
            Vector4 n;
            const float height = field.data->normalAndHeightAt(n, p[0], p[1]);
            EXPECT_TRUE(std::isfinite(height));
            // Compares the squared length with 1, which also fails if a component is not a number.
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
        }
    }
}

// Cell (2, 1) alone has a flag, and the value 7 must be reported unchanged rather than reduced to
// 1.
TEST(HeightFieldQueryTest, SurfaceInfoNamesTheCellAndItsTriangle) {
    HfqtField field(
        3, 2, 1.0f, [](int i, int j) { return 0.5f * i + 0.25f * j * j; },
        [](int i, int j) { return i == 2 && j == 1 ? std::uint8_t{7} : std::uint8_t{0}; });
    ASSERT_NE(field.data, nullptr);
    struct Case {
        float x, z;
        int cellId, triangleCase, flag;
    };
    const Case cases[] = {{2.6f, 1.3f, 5, 3, 7},
                          {2.3f, 1.6f, 5, 2, 7},
                          {0.2f, 0.7f, 0, 0, 0},
                          {1.8f, 0.7f, 1, 1, 0},
                          {-3.25f, 10.5f, 3, 0, 0}};
    // The last case is outside the grid: the cell clamps to column 0 and row 1, so the id is 3 * 1
    // + 0 = 3. Its remainders -0.25 and 0.5 sum to less than a cell, giving case 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        mgfx::SHeightFieldSurfaceInfo info;
        info.x = c.x;
        info.z = c.z;
        field.data->surfaceInfoAt(info);
        EXPECT_EQ(info.x, c.x);
        EXPECT_EQ(info.z, c.z);
        EXPECT_EQ(info.cellId, c.cellId);
        EXPECT_EQ(info.triangleCase, c.triangleCase);
        EXPECT_EQ(info.flag, c.flag);
        Vector4 n;
        // The record and the direct query run the same steps on the same input, so height and
        // normal must agree exactly.
        EXPECT_EQ(info.height, field.data->normalAndHeightAt(n, c.x, c.z));
        collisionExpectNear3(info.normal, n, 0.0f);
    }
}

}  // namespace hf_query_test
