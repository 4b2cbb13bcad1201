// The terrain display list on its own: its one block and where it comes from, entries and their
// refusals, the morph ratio clamp; the selection's frustum record and its box test.
#include "gfx/shader/terrain/terrain_display_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/terrain/terrain.h"
#include "system/mgfx/system.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace terrain_display_list_test {

using mgfx::CTerrainDisplayList;
using mgfx::STerrainFrustum;

// Checks the memory layout and reference counting of the list: create makes a single request, the
// starting state is fixed, and the last release gives the block back to the allocator it came
// from.
TEST(TerrainDisplayList, IsOneBlockOfTag21FreedThroughItsAllocator) {
    z64test::FailingAllocator heap;
    CTerrainDisplayList* list = CTerrainDisplayList::create(5, &heap);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(heap.requests(), 1);
    // The entries share the block with the object at 16 bytes each, so a capacity of 5 needs at
    // least 80 bytes beyond the object itself.
    EXPECT_GE(heap.getTagUsedSize(21), sizeof(CTerrainDisplayList) + 5 * 16);
    EXPECT_EQ(list->getRefCount(), 1);
    EXPECT_EQ(list->getCapacity(), 5u);
    EXPECT_EQ(list->getCount(), 0u);
    // 0x3F2AAAAB is the float nearest to 2/3. Comparing bits pins the exact starting value instead
    // of a close one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(list->getMorphRatio()), 0x3F2AAAABu);
    EXPECT_EQ(list->listFlags(), 0u);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(list->terrainMatrix()[i], i % 5 == 0 ? 1.0f : 0.0f);
    // The count goes from 1 to 2 and back to 1 with the block still live. Only the release that
    // reaches 0 may free it.
    list->addRef();
    EXPECT_EQ(list->release(), 1);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(heap.live(), 0);

    // The number of requests made so far selects the next one for failure, so create has to answer
    // null and leave nothing allocated.
    heap.failAt(heap.requests());
    EXPECT_EQ(CTerrainDisplayList::create(5, &heap), nullptr);
    EXPECT_EQ(heap.live(), 0);

    // An empty list is a valid block too.
    CTerrainDisplayList* empty = CTerrainDisplayList::create(0, &heap);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

TEST(TerrainDisplayList, WithoutAnAllocatorTakesTheGraphicsSystems) {
    z64test::BareSystem bare;
    mgfx::IMemoryAllocator* system = bare.system()->getAllocator();
    ASSERT_NE(system, nullptr);
    // The system's allocator may already hold memory under tag 21, so the checks compare against
    // this starting figure, not against 0.
    const std::size_t before = system->getTagUsedSize(21);
    CTerrainDisplayList* list = CTerrainDisplayList::create(64, nullptr);
    ASSERT_NE(list, nullptr);
    // 64 entries of 16 bytes add at least 1024 bytes.
    EXPECT_GE(system->getTagUsedSize(21), before + 64 * 16);
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(system->getTagUsedSize(21), before);
}

TEST(TerrainDisplayList, AddEntryRefusesNullsAndAFullList) {
    z64test::FailingAllocator heap;
    CTerrainDisplayList* list = CTerrainDisplayList::create(2, &heap);
    ASSERT_NE(list, nullptr);
    // Only the addresses of these records matter here. Nothing in the test depends on their
    // contents.
    mgfx::S_TERRAIN_NODE nodes[3]{};
    mgfx::S_TERRAIN_PATCH patches[3]{};

    EXPECT_FALSE(list->addEntry(nullptr, &patches[0], 1.0f, 2.0f));
    EXPECT_FALSE(list->addEntry(&nodes[0], nullptr, 1.0f, 2.0f));
    // A refused entry must not advance the count, or a later reader would meet a half-filled slot.
    EXPECT_EQ(list->getCount(), 0u);
    EXPECT_TRUE(list->addEntry(&nodes[0], &patches[0], 1.0f, 2.0f));
    // The near distance is negative on purpose, because distances are stored as given and not
    // clamped.
    EXPECT_TRUE(list->addEntry(&nodes[1], &patches[1], -3.0f, 4.5f));
    EXPECT_FALSE(list->addEntry(&nodes[2], &patches[2], 5.0f, 6.0f));  // full
    ASSERT_EQ(list->getCount(), 2u);
    EXPECT_EQ(list->getNode(1), &nodes[1]);
    EXPECT_EQ(list->getPatch(1), &patches[1]);
    EXPECT_EQ(list->getNear(1), -3.0f);
    EXPECT_EQ(list->getFar(1), 4.5f);
    // Entry 0 is read again after the second add to show that appending leaves earlier entries
    // alone.
    EXPECT_EQ(list->getNode(0), &nodes[0]);

    list->clear();
    EXPECT_EQ(list->getCount(), 0u);
    // Clearing gives the full capacity back without a new block, and the next entry lands in slot
    // 0.
    EXPECT_TRUE(list->addEntry(&nodes[2], &patches[2], 5.0f, 6.0f));
    EXPECT_EQ(list->getNode(0), &nodes[2]);
    EXPECT_EQ(list->release(), 0);

    CTerrainDisplayList* none = CTerrainDisplayList::create(0, &heap);
    ASSERT_NE(none, nullptr);
    // With a capacity of 0 the list is full from the start, so even a valid pair is refused.
    EXPECT_FALSE(none->addEntry(&nodes[0], &patches[0], 0.0f, 0.0f));
    EXPECT_EQ(none->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

// 1.0000001f is the first float above 1 and must come down to exactly 1. Negative zero has to come
// out as positive zero, and NaN as 0.
TEST(TerrainDisplayList, MorphRatioIsClampedToZeroToOne) {
    z64test::FailingAllocator heap;
    CTerrainDisplayList* list = CTerrainDisplayList::create(1, &heap);
    ASSERT_NE(list, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } cases[] = {
        {0.25f, 0.25f},   {1.0f, 1.0f},     {1.0000001f, 1.0f},
        {7.0f, 1.0f},     {inf, 1.0f},      {0.0f, 0.0f},
        {-0.0f, 0.0f},    {-0.5f, 0.0f},    {-inf, 0.0f},
        {1e-30f, 1e-30f}, {0.999f, 0.999f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        // No row expects 0.5, so a setter that ignored its input would leave this value behind and
        // fail the row.
        list->setMorphRatio(0.5f);
        list->setMorphRatio(c.in);
        // Bits are compared because -0.0f == 0.0f is true, which would hide a negative zero that
        // was kept.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(list->getMorphRatio()),
                  std::bit_cast<std::uint32_t>(c.out))
            << c.in;
    }
    EXPECT_EQ(list->release(), 0);
}

// ---- The frustum record ------------------------------------------------------------------------

// A camera at the origin looking down -z with a 90-degree field of view and a square aspect:
// the side planes are x = +-z and y = +-z.
mgfx::S_CAMERA squareCamera(float nearDistance, float farDistance) {
    mgfx::CCamera camera;
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    // 1.5707964 is pi / 2, so the tangent of the half angle is about 1 and the side planes run at
    // 45 degrees.
    camera.setup(eye, target, mgfx::getDefaultUpVector(), 0.0f, 1.5707964f, nearDistance,
                 farDistance, 1.0f, 1.0f);
    return camera;
}

TEST(TerrainFrustum, PlanesFollowTheCameraInTheirOrder) {
    const mgfx::S_CAMERA camera = squareCamera(1.0f, 100.0f);
    STerrainFrustum frustum;
    frustum.build(camera, nullptr);
    const float t = std::tan(1.5707964f * 0.5f);
    const float s = 1.0f / std::sqrt(t * t + 1.0f);
    // The rows are left, right, bottom, top, far and near, with unit normals pointing inwards.
    // With t about 1, s is about 0.7071. The far row gives z + 100, which is 0 at z = -100, and
    // the near row gives -z - 1, which is 0 at z = -1.
    const float expected[6][4] = {
        {s, 0, -s * t, 0},  {-s, 0, -s * t, 0}, {0, s, -s * t, 0},
        {0, -s, -s * t, 0}, {0, 0, 1, 100},     {0, 0, -1, -1},
    };
    for (int k = 0; k < 6; ++k) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(frustum.planes[k][c], expected[k][c], 1e-6f);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(frustum.absNormals[k][c], std::fabs(frustum.planes[k][c]));
    }
    // A wider aspect widens the side planes only; the orthographic flag changes nothing.
    mgfx::S_CAMERA wide = camera;
    // The horizontal slope becomes |-2| * t, about 2, so the left plane's normal has an x of 1 /
    // sqrt(5), about 0.447.
    wide.aspect = -2.0f;  // the magnitude counts
    wide.flags |= mgfx::S_CAMERA::kOrthographic;
    STerrainFrustum second;
    second.build(wide, nullptr);
    const float h = 2.0f * t;
    const float s1 = 1.0f / std::sqrt(h * h + 1.0f);
    EXPECT_NEAR(second.planes[0][0], s1, 1e-6f);
    EXPECT_NEAR(second.planes[0][2], -s1 * h, 1e-6f);
    for (int k = 2; k < 6; ++k)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(second.planes[k][c], frustum.planes[k][c]);
}

TEST(TerrainFrustum, ABoxTouchingAPlaneIsOutside) {
    const mgfx::S_CAMERA camera = squareCamera(1.0f, 10.0f);
    STerrainFrustum frustum;
    frustum.build(camera, nullptr);
    // Each box touches exactly one plane from inside or outside; the half extent is 0.5.
    const float e[3] = {0.5f, 0.5f, 0.5f};
    // For the left plane, a centre of (-2, 0, -1) lies at s * (-2 + 1) = -s, and the box reaches
    // 0.5 * (s + s) = s towards it. The sum is 0, which counts as outside. At x = -1.99 the sum is
    // 0.01 * s, so the box is kept. In the last row the near plane gives 1.25 - 1 * 2 + 0.5 =
    // -0.25, while w = 1 would have given 0.75.
    const struct {
        const char* what;
        float centre[4];
        bool outside;
    } cases[] = {
        {"in the middle", {0, 0, -5, 1}, false},
        {"touching the left plane", {-2, 0, -1, 1}, true},
        {"just inside the left plane", {-1.99f, 0, -1, 1}, false},
        {"touching the right plane", {2, 0, -1, 1}, true},
        {"touching the bottom plane", {0, -2, -1, 1}, true},
        {"touching the top plane", {0, 2, -1, 1}, true},
        {"touching the far plane", {0, 0, -10.5f, 1}, true},
        {"just inside the far plane", {0, 0, -10.49f, 1}, false},
        {"touching the near plane", {0, 0, -0.5f, 1}, true},
        {"just inside the near plane", {0, 0, -0.51f, 1}, false},
        {"behind the camera", {0, 0, 3, 1}, true},
        {"w scales the plane offset", {0, 0, -1.25f, 2}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(frustum.isOutside(c.centre, e), c.outside) << c.what;
    // A comparison with NaN is false, so the box test has to ask whether the box is inside and
    // negate that. Asking whether the sum is <= 0 would let this box through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float broken[4] = {nan, 0, -5, 1};
    EXPECT_TRUE(frustum.isOutside(broken, e));
}

TEST(TerrainFrustum, PlanesAreBroughtIntoTerrainSpace) {
    // The terrain lies 10 along +x and turned a quarter about y: terrain x runs along world -z.
    const mgfx::S_CAMERA camera = squareCamera(1.0f, 100.0f);
    // Points are row vectors: terrain x maps to (0, 0, -1), terrain z to (1, 0, 0), and the last
    // row moves by (10, 0, 0). So (5, 0, -10) becomes (-10 + 10, 0, -5).
    const float matrix[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    STerrainFrustum frustum;
    frustum.build(camera, matrix);
    const float e[3] = {0.5f, 0.5f, 0.5f};
    // Terrain (5, 0, -10) is world (0, 0, -5): straight ahead. Terrain (5, 0, 0) is world
    // (10, 0, -5): outside the right plane.
    const float ahead[4] = {5, 0, -10, 1};
    const float aside[4] = {5, 0, 0, 1};
    // This point is world (0, 0, 5), behind the camera.
    const float behind[4] = {-5, 0, -10, 1};
    EXPECT_FALSE(frustum.isOutside(ahead, e));
    EXPECT_TRUE(frustum.isOutside(aside, e));
    EXPECT_TRUE(frustum.isOutside(behind, e));
    // The near plane's normal in terrain space is the forward direction: terrain +x.
    EXPECT_NEAR(frustum.planes[5][0], 1.0f, 1e-6f);
    EXPECT_NEAR(frustum.planes[5][2], 0.0f, 1e-6f);
}

// ---- The orthogonal inverse ---------------------------------------------------------------------

TEST(TerrainMath, OrthogonalAffineInverseUndoesRotationScaleAndTranslation) {
    float m[16];
    // Each axis has its own scale, so an inverse that mixed up the axes or divided by the wrong
    // length would show in the product.
    const float scale[3] = {2.0f, 0.5f, 4.0f};
    const float angles[3] = {0.3f, -1.1f, 2.0f};
    const float t[3] = {7.0f, -3.0f, 11.0f};
    mgfx::composeMatrixSRT(m, scale, angles, t);
    float inverse[16];
    EXPECT_EQ(mgfx::invertOrthogonalAffine(inverse, m), inverse);
    float product[16];
    mgfx::multiplyMatrix(product, m, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 2e-6f) << i;
    float general[16];
    mgfx::invertAffine(general, m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inverse[i], general[i], 1e-5f) << i;

    // In place; a row of length 0 leaves out alone.
    float inPlace[16];
    // The output may be the input matrix itself, which requires the inverse to read what it needs
    // before overwriting it. The result must equal the separate one exactly.
    for (int i = 0; i < 16; ++i) inPlace[i] = m[i];
    mgfx::invertOrthogonalAffine(inPlace, inPlace);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace[i], inverse[i]);
    // A zero row has no length to divide by, so the call must return before writing. The 42s would
    // reveal a partial write.
    m[4] = m[5] = m[6] = 0.0f;
    float untouched[16];
    for (int i = 0; i < 16; ++i) untouched[i] = 42.0f;
    mgfx::invertOrthogonalAffine(untouched, m);
    for (float v : untouched) EXPECT_EQ(v, 42.0f);
}

}  // namespace terrain_display_list_test
