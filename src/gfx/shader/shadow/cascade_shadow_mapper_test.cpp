// The cascaded mapper: its atlas of tiles, the cascades' fit between their splits, the point
// store, and what receivers in each shadow mode are given.
#include "gfx/shader/shadow/cascade_shadow_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/failing_allocator.h"

namespace cascade_mapper_test {

using mgfx::CCascadeLSPShadowMapper;
using Tile = CCascadeLSPShadowMapper::STileRect;

// A cascaded mapper made by the creator, released at the end of the test.
struct Mapper {
    // The allocator is declared before m, so it is already built when this initializer passes its
    // address to the creator. With the two members swapped, the creator would get an allocator
    // that is not yet constructed.
    Mapper() : m(static_cast<CCascadeLSPShadowMapper*>(mgfx::createShadowMapper(6, &allocator))) {}
    // Releases first and counts afterwards, so a block the mapper leaves behind fails the test
    // that made it. m may be null, either because creation failed or because a fixture has already
    // released the mapper.
    ~Mapper() {
        if (m) m->release();
        EXPECT_EQ(allocator.live(), 0);
    }
    CCascadeLSPShadowMapper* operator->() const { return m; }
    z64test::FailingAllocator allocator;
    CCascadeLSPShadowMapper* m;
};

bool sameTile(const Tile& a, const Tile& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Rows 0 to 2 hold the half axes and row 3 the centre, so half is half an edge: boxAt(0, 1, -10,
// 1) spans z from -11 to -9, which is view depth 9 to 11 for the viewer set up below.
Matrix4 boxAt(float x, float y, float z, float half) {
    return Matrix4{{half, 0, 0, 0, 0, half, 0, 0, 0, 0, half, 0, x, y, z, 1}};
}

// The viewer at (0, 2, 0) looking along -z, the light straight down: the view runs across the
// light, so the cascades are warped.
void setViewAcrossLight(CCascadeLSPShadowMapper& m) {
    mgfx::S_CAMERA& c = m.viewCamera;
    const float eye[4] = {0, 2, 0, 1}, target[4] = {0, 2, -100, 1}, up[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        c.eye[i] = eye[i];
        c.target[i] = target[i];
        c.up[i] = up[i];
    }
    // The splits given in the fitting tests lie between these two distances. The far one also
    // turns up doubled in the matrix of an undrawn cascade 0.
    c.nearDistance = 1.0f;
    c.farDistance = 1000.0f;
    c.fovY = 1.0f;
    c.aspect = 1.0f;
    m.lightKind = 1;
    m.lightVectorA = {0, -1, 0, 0};
}

// Runs one frame's fit over the boxes and hands back the accumulate callback.
mgfx::ShadowObjectCallback fitFrame(CCascadeLSPShadowMapper& m, std::vector<Matrix4>& boxes,
                                    mgfx::SShadowWorkBuffer& work, std::uint32_t objects) {
    // The order matters: the bounds are emptied, the boxes handed over, the fit uses them up and
    // sets boxCount back to 0, and only then is the callback asked for. The points it gathers go
    // into work, which must therefore outlive the callback.
    EXPECT_TRUE(m.resetBounds());
    m.boxArray = boxes.data();
    m.boxCapacity = static_cast<std::uint32_t>(boxes.size());
    m.boxCount = m.boxCapacity;
    m.fitToBoxes();
    EXPECT_EQ(m.boxCount, 0u);
    return m.getAccumulateCallback(1, &work, objects);
}

// Owns the words the point store is carved from. position points into memory's own storage, so the
// object must stay in place while the mapper's fitters use it. capacity counts 32-bit words, not
// bytes.
struct WorkBuffer {
    explicit WorkBuffer(std::size_t words) : memory(words) {
        buffer.position = memory.data();
        buffer.capacity = static_cast<std::uint32_t>(words);
    }
    std::vector<std::uint32_t> memory;
    mgfx::SShadowWorkBuffer buffer;
};

// ---- The atlas ---------------------------------------------------------------------------------

TEST(CascadeShadowMapperAtlas, TileLayoutByCountAndSize) {
    struct Row {
        std::uint32_t cascades;
        std::int32_t width, height;
        std::int32_t columns, rows;
    };
    // Four tiles stay 2 x 2 at a 2:1 atlas and become a strip only when one side is much longer,
    // as at 4096 x 512. Two or three tiles run across when the atlas is wider than tall, and are
    // stacked otherwise, square atlases included.
    const Row rows[] = {
        {4, 1024, 1024, 2, 2}, {4, 2048, 1024, 2, 2}, {4, 4096, 512, 4, 1}, {4, 512, 4096, 1, 4},
        {4, 1024, 2048, 2, 2}, {3, 1024, 512, 3, 1},  {3, 512, 1024, 1, 3}, {3, 1024, 1024, 1, 3},
        {2, 1024, 512, 2, 1},  {2, 512, 1024, 1, 2},  {2, 256, 256, 1, 2},  {1, 512, 256, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.cascades << " cascades, " << r.width << " x " << r.height);
        Mapper m;
        ASSERT_NE(m.m, nullptr);
        m->fallbackWidth = r.width;
        m->fallbackHeight = r.height;
        m->setCascadeCount(r.cascades);
        EXPECT_EQ(m->passCount, r.cascades);
        // tw and th are the size of a cell; the tile is the cell less one texel on every side.
        // Four cascades in 2048 x 1024 give cells of 1024 x 512, so tile 3 (column 1, row 1) is
        // (1025, 513, 1022, 510).
        const std::int32_t tw = r.width / r.columns, th = r.height / r.rows;
        for (std::uint32_t i = 0; i < r.cascades; ++i) {
            const std::int32_t c = static_cast<std::int32_t>(i) % r.columns;
            const std::int32_t row = static_cast<std::int32_t>(i) / r.columns;
            const Tile expected{1 + c * tw, 1 + row * th, tw - 2, th - 2};
            EXPECT_TRUE(sameTile(m->tileRects[i], expected)) << "tile " << i;
        }
    }
}

TEST(CascadeShadowMapperAtlas, CascadeCountIsClamped) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    EXPECT_EQ(m->cascadeCount, 2u);
    EXPECT_EQ(m->passCount, 2u);
    m->setCascadeCount(0);
    EXPECT_EQ(m->cascadeCount, 1u);
    m->setCascadeCount(9);
    EXPECT_EQ(m->cascadeCount, 4u);
    EXPECT_EQ(m->passCount, 4u);
    // Five distances for four cascades: the fourth must still read 270, so the surplus 999 neither
    // displaces it nor counts as a cascade.
    const float splits[5] = {10, 30, 90, 270, 999};
    m->setSplitDistances(splits, 5);
    EXPECT_EQ(m->splitDistances[3], 270.0f);
}

TEST(CascadeShadowMapperAtlas, TexRectsCoverTilesWithTheirBorder) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->fallbackWidth = 1024;
    m->fallbackHeight = 512;
    m->setCascadeCount(2);  // 2 x 1: tiles (1, 1, 510, 510) and (513, 1, 510, 510)
    // A rect holds the scale in x and y and the offset in z and w. The scale covers the tile and
    // its border, 510 + 2 = 512 texels, and the offset starts at the border, half a texel in: 0.5
    // / 1024 for the first tile and 512.5 / 1024 for the second.
    const float w = 1024, h = 512;
    const Vector4 first{512 / w, 512 / h, 0.5f / w, 0.5f / h};
    const Vector4 second{512 / w, 512 / h, 512 / w + 0.5f / w, 0.5f / h};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(m->cascadeTexRects[0].data()[k], first.data()[k]) << k;
        EXPECT_FLOAT_EQ(m->cascadeTexRects[1].data()[k], second.data()[k]) << k;
    }

    // Stacked tiles that are both drawn share one row instead of two borders.
    m->fallbackWidth = 512;
    m->fallbackHeight = 1024;
    m->setCascadeCount(2);  // 1 x 2: (1, 1, 510, 510) and (1, 513, 510, 510)
    // Setting the mask by hand stands for casters found in both cascades, so finishFit can be
    // tried without running a fit.
    m->hitMask = 3;
    m->finishFit();
    EXPECT_EQ(m->renderMask, 3u);
    // The height is now 510 + 1 rows. Cascade 0 starts at row 1 and ends at 512, exactly where
    // cascade 1 starts, so the two meet without overlapping.
    EXPECT_FLOAT_EQ(m->cascadeTexRects[0].y, 511 / 1024.0f);
    EXPECT_FLOAT_EQ(m->cascadeTexRects[0].w, 1 / 1024.0f + 0.5f / 1024.0f);
    EXPECT_FLOAT_EQ(m->cascadeTexRects[1].y, 511 / 1024.0f);
    EXPECT_FLOAT_EQ(m->cascadeTexRects[1].w, 512 / 1024.0f + 0.5f / 1024.0f);
}

TEST(CascadeShadowMapperAtlas, NoSizeKeepsLayoutAndRects) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->fallbackWidth = 1024;
    m->fallbackHeight = 1024;
    m->setCascadeCount(4);
    Tile tiles[4];
    Vector4 rects[4];
    for (int i = 0; i < 4; ++i) {
        tiles[i] = m->tileRects[i];
        rects[i] = m->cascadeTexRects[i];
    }
    // One zero side is enough to make the size unusable. Each route that would lay out the tiles
    // again (a new count, a direct call and the end of a fit) must then leave the last good layout
    // alone, which is why the copies are compared exactly.
    m->fallbackWidth = 0;
    m->setCascadeCount(4);
    EXPECT_FALSE(m->layoutTiles(1));
    m->hitMask = 1;
    m->finishFit();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameTile(m->tileRects[i], tiles[i])) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(m->cascadeTexRects[i].data()[k], rects[i].data()[k]) << i;
    }
}

// ---- Fitting -----------------------------------------------------------------------------------

TEST(CascadeShadowMapperFit, CascadeWithoutCastersTakesNoTile) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->fallbackWidth = 1024;
    m->fallbackHeight = 1024;
    m->setCascadeCount(3);
    const float splits[3] = {20, 60, 200};
    m->setSplitDistances(splits, 3);
    setViewAcrossLight(*m.m);

    // One caster in the first cascade, one in the last, none between 20 and 60.
    const Matrix4 nearBox = boxAt(0, 1, -10, 1);
    const Matrix4 farBox = boxAt(0, 1, -150, 2);
    std::vector<Matrix4> boxes{nearBox, farBox};
    WorkBuffer work(4096);
    const mgfx::ShadowObjectCallback accumulate = fitFrame(*m.m, boxes, work.buffer, 2);
    // Bits 0 and 2. The near box lies at depth 9 to 11, before the split at 20, and the far one at
    // 148 to 152, between 60 and 200; nothing reaches the second cascade.
    EXPECT_EQ(m->activeMask, 5u);
    ASSERT_NE(accumulate, nullptr);
    // The callback returns the mask of cascades the object was added to, so cascade 0 answers 1
    // and cascade 2 answers 4.
    EXPECT_EQ((m.m->*accumulate)(nearBox), 1u);
    EXPECT_EQ((m.m->*accumulate)(farBox), 4u);
    m->finishFit();

    EXPECT_EQ(m->renderMask, 5u);
    // An undrawn cascade gets this one-texel placeholder, so its rect stays valid without taking
    // room from the others.
    EXPECT_TRUE(sameTile(m->tileRects[1], Tile{0, 0, 1, 1}));
    // The two drawn cascades share the atlas as 1 x 2.
    EXPECT_TRUE(sameTile(m->tileRects[0], Tile{1, 1, 1022, 510}));
    // Tiles are dealt out in the order of the drawn cascades, not by cascade number: cascade 2
    // takes the second of two cells of 1024 x 512, so its tile starts at row 512 + 1.
    EXPECT_TRUE(sameTile(m->tileRects[2], Tile{1, 513, 1022, 510}));

    // This matrix sends every point to (0, 0, 0, 1), keeping w at 1. Both an undrawn cascade and
    // an index past the last one, such as 7, must get it.
    const Matrix4 empty{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(m->getCascadeMatrix(1).m[k], empty.m[k]) << k;
        EXPECT_EQ(m->getCascadeMatrix(2).m[k], m->cascadeMatrices[2].m[k]) << k;
        EXPECT_EQ(m->getCascadeMatrix(7).m[k], empty.m[k]) << k;
    }
    // The split row gives the view depth beyond split 0 from cascade 0's texture position.
    const Matrix4 scaleBias{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}};
    for (const float z : {-5.0f, -10.0f, -18.0f}) {
        const Vector4 t = scaleBias.transform(m->cascadeMatrices[0].transform({0.3f, 1, z, 1}));
        const Vector4& v = m->splitVector;
        // The viewer is at z = 0 looking along -z, so the view depth is -z and the result is -15
        // at z = -5 and -2 at z = -18. It stays negative inside cascade 0 and reaches zero at the
        // split. t is used undivided, w included.
        EXPECT_NEAR(v.x * t.x + v.y * t.y + v.z * t.z + v.w * t.w, -z - 20.0f, 1e-2f) << z;
    }
    // The later splits are measured from split 0, like the split row's result: 60 - 20 = 40 and
    // 200 - 20 = 180.
    EXPECT_EQ(m->splitOffsets.x, 40.0f);
    EXPECT_EQ(m->splitOffsets.y, 180.0f);
    // The far caster's centre lands inside its cascade's map.
    const Vector4 p = m->cascadeMatrices[2].transform({0, 1, -150, 1});
    // The checks below divide by w, and a point behind the projection could still land in range
    // after the division, so the sign is asserted first.
    ASSERT_GT(p.w, 0.0f);
    EXPECT_LE(std::fabs(p.x / p.w), 1.0f);
    EXPECT_LE(std::fabs(p.y / p.w), 1.0f);
    EXPECT_GE(p.z / p.w, 0.0f);
    EXPECT_LE(p.z / p.w, 1.0f);
}

TEST(CascadeShadowMapperFit, FirstCascadeMatrixIsKeptUndrawn) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->fallbackWidth = 512;
    m->fallbackHeight = 512;
    const float splits[2] = {20, 200};
    m->setSplitDistances(splits, 2);
    setViewAcrossLight(*m.m);
    const Matrix4 farBox = boxAt(0, 1, -150, 2);
    std::vector<Matrix4> boxes{farBox};
    WorkBuffer work(4096);
    const mgfx::ShadowObjectCallback accumulate = fitFrame(*m.m, boxes, work.buffer, 1);
    ASSERT_NE(accumulate, nullptr);
    // The box at depth 148 to 152 lies only in the second cascade, from 20 to 200. The cascade
    // count is left at its initial 2.
    EXPECT_EQ((m.m->*accumulate)(farBox), 2u);
    m->finishFit();
    EXPECT_EQ(m->renderMask, 2u);
    // Cascade 0 drew nothing: the viewer's view with its last element 2 x far.
    const Matrix4 first = m->getCascadeMatrix(0);
    // Twice the far distance of 1000 set on the camera. Cascade 0 is the exception among undrawn
    // cascades: it keeps a usable matrix instead of the empty one.
    EXPECT_EQ(first.m[15], 2000.0f);
    EXPECT_TRUE(sameTile(m->tileRects[0], Tile{0, 0, 1, 1}));
    // The only drawn cascade gets the whole 512 x 512 atlas less its border, although it is not
    // cascade 0.
    EXPECT_TRUE(sameTile(m->tileRects[1], Tile{1, 1, 510, 510}));
}

TEST(CascadeShadowMapperFit, FarSplitNotBeyondNearFitsUniformly) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->setCascadeCount(3);
    // The second cascade would run from 20 to 10 and has no depth to warp over. The third runs
    // from 10 to 200, so one bad split must not turn off the warp of its neighbours or of the
    // shared settings.
    const float splits[3] = {20, 10, 200};
    m->setSplitDistances(splits, 3);
    setViewAcrossLight(*m.m);
    std::vector<Matrix4> boxes{boxAt(0, 1, -15, 1), boxAt(0, 1, -100, 2)};
    WorkBuffer work(4096);
    fitFrame(*m.m, boxes, work.buffer, 2);
    EXPECT_TRUE(m->settings.useWarp);
    EXPECT_TRUE(m->cascadeSettings[0].useWarp);
    EXPECT_FALSE(m->cascadeSettings[1].useWarp);
    EXPECT_TRUE(m->cascadeSettings[2].useWarp);
    // The camera's own near and far come back.
    EXPECT_EQ(m->viewCamera.nearDistance, 1.0f);
    EXPECT_EQ(m->viewCamera.farDistance, 1000.0f);
}

TEST(CascadeShadowMapperFit, PointStoreIsSplitAndBounded) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    const float splits[2] = {20, 200};
    m->setSplitDistances(splits, 2);
    setViewAcrossLight(*m.m);
    std::vector<Matrix4> boxes{boxAt(0, 1, -10, 1), boxAt(0, 1, -150, 2)};

    // Too small for 48 points per object in each of two cascades.
    WorkBuffer small(2 * 192 - 1);
    EXPECT_EQ(fitFrame(*m.m, boxes, small.buffer, 1), nullptr);
    WorkBuffer huge(64);
    // The point total for this many objects does not fit in 32 bits. The request must fail before
    // anything is taken, so used stays 0.
    EXPECT_EQ(fitFrame(*m.m, boxes, huge.buffer, std::numeric_limits<std::uint32_t>::max()),
              nullptr);
    EXPECT_EQ(huge.buffer.used, 0u);

    // Exactly one object's room (plus alignment), then more objects than announced.
    WorkBuffer work(2 * 192 + 4);
    const mgfx::ShadowObjectCallback accumulate = fitFrame(*m.m, boxes, work.buffer, 1);
    ASSERT_NE(accumulate, nullptr);
    EXPECT_EQ(m->fitters[0].pointCapacity(), 48u);
    // Cascade 1's store begins right where cascade 0's ends, so a write past the first 48 points
    // would land in the second cascade's points.
    EXPECT_EQ(m->fitters[1].points, m->fitters[0].points + 48);
    // Six objects go to each cascade where one was announced. The stores may drop or replace
    // points, but the counts must never pass 48.
    for (int k = 0; k < 6; ++k) {
        (m.m->*accumulate)(boxAt(0.1f * k, 1, -10, 1));
        (m.m->*accumulate)(boxAt(0.1f * k, 1, -150, 2));
    }
    EXPECT_GT(m->fitters[0].pointCount, 0u);
    EXPECT_LE(m->fitters[0].pointCount, 48u);
    EXPECT_LE(m->fitters[1].pointCount, 48u);
}

// Kind 2 belongs to the cube mapper in this program. The cascaded one has to refuse it at every
// step, even with a work buffer on offer, so a caller that ignores one refusal is stopped by the
// next.
TEST(CascadeShadowMapperFit, OnlyDirectionalLight) {
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->lightKind = 2;
    EXPECT_FALSE(m->resetBounds());
    EXPECT_FALSE(m->fitToBoxes());
    EXPECT_EQ(m->getTestCallback(2), nullptr);
    WorkBuffer work(64);
    EXPECT_EQ(m->getAccumulateCallback(2, &work.buffer, 1), nullptr);
}

// ---- Receivers ---------------------------------------------------------------------------------

class CascadeShadowMapperReceiver : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    // The manager goes before the device does, and its count must reach 0, so a test that keeps an
    // extra reference fails here.
    void TearDown() override {
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }
    mgfx::CShaderParameterBlock* global() const {
        return manager->block(mgfx::CShaderStateManager::BLOCK_GLOBAL);
    }
    // Empties the block's mask and each slot's range, so the marks checked afterwards come from
    // the next call alone and not from the mode tried before it.
    void clearMarks() {
        mgfx::CShaderParameterBlock* g = global();
        g->m_dirty = 0;
        for (std::uint32_t n = 0; n < mgfx::CShaderStateManager::G_SLOT_COUNT; ++n) {
            g->slot(n)->dirtyStart = 0;
            g->slot(n)->dirtyCount = 0;
        }
    }
    bool marked(std::uint32_t n) const { return (global()->m_dirty >> n) & 1; }

    mgfx::CShaderStateManager* manager = nullptr;
};

TEST_F(CascadeShadowMapperReceiver, CascadesSampledPerShadowMode) {
    using SM = mgfx::CShaderStateManager;
    // Indexed by shadow mode: modes 0 to 5 and mode 12 sample one cascade, and the others two to
    // four. The mapper has four cascades, so the mode alone sets the number here.
    const std::uint32_t expected[19] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4};
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->setCascadeCount(4);
    for (std::uint32_t mode = 0; mode < 19; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const std::uint32_t n = expected[mode];
        EXPECT_EQ(CCascadeLSPShadowMapper::sampledCascadeCount(mode), n);
        // Set again for each mode, because applying mode 9 is expected to use the flag up.
        m->depthRowsDirty = 1;
        m->splitOffsets = {static_cast<float>(mode) + 1.0f, 2, 3, 0};  // a new value each time
        clearMarks();
        EXPECT_EQ(m->applyReceiverState(*manager, mode, true, false), n);
        EXPECT_TRUE(marked(SM::G_SMOF));
        EXPECT_EQ(global()->slot(SM::G_SMOF)->value.ref.data,
                  static_cast<void*>(m->cascadeTexRects));
        // With two cascades split 0 alone parts them; the offsets of the later splits matter only
        // from three cascades on.
        EXPECT_EQ(marked(SM::G_SMDF), n > 2);
        const mgfx::SShaderParamSlot* filter = global()->slot(SM::G_LPLANE);
        const mgfx::SShaderParamSlot* rows = global()->slot(SM::G_S2LZ);
        if (mode <= 3) {
            EXPECT_FALSE(marked(SM::G_LPLANE));
            EXPECT_FALSE(marked(SM::G_S2LZ));
        } else if (mode == 9) {
            EXPECT_TRUE(marked(SM::G_S2LZ));
            // Two rows for each sampled cascade, so mode 9 with its two cascades marks four.
            EXPECT_EQ(rows->dirtyCount, 2 * n);
            EXPECT_EQ(m->depthRowsDirty, 0);
            EXPECT_FALSE(marked(SM::G_LPLANE));
        } else {
            EXPECT_TRUE(marked(SM::G_LPLANE));
            EXPECT_EQ(filter->dirtyStart, 0);
            // Mode 8 samples four cascades and marks 8 + 4 = 12 rows; the other filtered modes
            // mark two per cascade, such as 4 in mode 6.
            EXPECT_EQ(filter->dirtyCount, mode == 8 ? 8 + n : 2 * n);
            EXPECT_FALSE(marked(SM::G_S2LZ));
        }
    }
    // A shader that takes no shadows gets no filter block.
    clearMarks();
    m->applyReceiverState(*manager, 6, false, false);
    EXPECT_FALSE(marked(SM::G_LPLANE));
}

TEST_F(CascadeShadowMapperReceiver, UndrawnCascadesGetEmptyShadowMatrices) {
    using SM = mgfx::CShaderStateManager;
    Mapper m;
    ASSERT_NE(m.m, nullptr);
    m->setCascadeCount(3);
    for (Matrix4& c : m->cascadeMatrices)
        c = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Only cascade 2 counts as drawn, while mode 7 samples three, so all three kinds of matrix
    // appear in one upload.
    m->renderMask = 4;
    m->applyReceiverState(*manager, 7, true, false);
    const auto* w2s = static_cast<const float*>(
        manager->block(SM::BLOCK_TRANSFORM)->slot(SM::T_W2S)->value.ref.data);
    ASSERT_NE(w2s, nullptr);
    // Cascade 0 keeps its matrix with the texture scale-bias; cascade 1 is empty; 2 is drawn.
    EXPECT_EQ(w2s[0], 0.5f);
    // The negative y scale flips the axis, since texture rows run downwards while clip space runs
    // up.
    EXPECT_EQ(w2s[5], -0.5f);
    EXPECT_EQ(w2s[12], 0.5f);
    // The matrices lie one after another, 16 floats each, so cascade 1 starts at 16 and cascade 2
    // at 32.
    const float* second = w2s + 16;
    for (int k = 0; k < 15; ++k) EXPECT_EQ(second[k], 0.0f) << k;
    EXPECT_EQ(second[15], 1.0f);
    EXPECT_EQ(w2s[32], 0.5f);
}

}  // namespace cascade_mapper_test

namespace cascade_mapper_test {

// ---- Passes on the device ----------------------------------------------------------------------

class CascadeShadowMapperPass : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        texture = device->createTexture(64, 32, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        ASSERT_NE(texture, nullptr);
        depth = device->createSurface(64, 32, mgfx::FORMAT_D24S8, 0, 0, false);
        ASSERT_NE(depth, nullptr);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Drops the calls made by the set-up itself, so a test can claim that the log is empty.
        clearLog();
    }
    void TearDown() override {
        if (device && device->isInScene()) device->endScene();
        // The mapper member would be destroyed only after TearDown, when the device is gone, so it
        // is released here. Clearing the pointer keeps Mapper's destructor from releasing it
        // twice; its allocator check still runs.
        if (mapper.m) mapper.m->release();
        mapper.m = nullptr;
        if (depth) depth->release();
        if (texture) texture->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }
    // Reads the matrix through the pointer held in the slot, so each call shows what is bound at
    // that moment.
    const float* viewProjection() const {
        const mgfx::CShaderParameterBlock* t =
            manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM);
        return static_cast<const float*>(t->slot(mgfx::CShaderStateManager::T_W2P)->value.ref.data);
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CDX9Texture* texture = nullptr;
    mgfx::CDX9Surface* depth = nullptr;
    Mapper mapper;
};

TEST_F(CascadeShadowMapperPass, ClearOnceThenDrawTheTileInsideItsBorder) {
    CCascadeLSPShadowMapper& m = *mapper.m;
    // Nothing bound yet: no pass, no device call.
    EXPECT_FALSE(m.beginShadowPass(device, 0));
    ASSERT_TRUE(m.setShadowTarget(texture, depth, 0));
    EXPECT_EQ(m.dirtyMask, 0xFFFFFFFFu);
    EXPECT_TRUE(sameTile(m.tileRects[1], Tile{33, 1, 30, 30}));  // 2 x 1 over 64 x 32
    m.cascadeMatrices[1] = boxAt(3, 4, 5, 2);
    m.renderMask = 2;
    // There are two cascades, so pass 2 is out of range. It is turned down before any state
    // changes, which leaves the pending clear for pass 0.
    EXPECT_FALSE(m.beginShadowPass(device, 2));
    EXPECT_TRUE(log().empty());

    // Pass 0 has no casters: the atlas is cleared, popped, and the pass is skipped.
    EXPECT_FALSE(m.beginShadowPass(device, 0));
    EXPECT_EQ(calls("Clear"), std::vector<std::string>{"Clear(0,0x7,0x00ffffff,1,0)"});
    // The one clear covers the whole atlas, so the other bits drop. Bit 1 stays because cascade 1
    // is about to be drawn and will need clearing next frame.
    EXPECT_EQ(m.dirtyMask, 2u);

    // Pass 1 draws into its tile: no clear, the scissor on the tile, the viewport one texel
    // wider on every side.
    clearLog();
    ASSERT_TRUE(m.beginShadowPass(device, 1));
    EXPECT_TRUE(calls("Clear").empty());
    // The scissor is given by its edges, 33 + 30 = 63 and 1 + 30 = 31, while the viewport below is
    // given by origin and size. The wider viewport puts the map's edge on the border, and the
    // scissor keeps the border from being drawn.
    EXPECT_EQ(calls("SetScissorRect").back(), "SetScissorRect(33,1,63,31)");
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetViewport").back(), "SetViewport(32,0,32,32)");
    EXPECT_EQ(m.currentCascade, 1);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(viewProjection()[k], m.cascadeMatrices[1].m[k]) << k;
    m.endShadowPass(device);
    // Ending the pass must undo all that it set: the scissor test, the current cascade and the
    // viewer's own matrix.
    EXPECT_EQ(device->getCachedScissorTestEnable(), 0);
    EXPECT_EQ(m.currentCascade, -1);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(viewProjection()[k], m.viewCamera.viewProjection[k]);

    // Next frame nothing is drawn and nothing is left to clear.
    m.renderMask = 0;
    m.dirtyMask = 0;
    clearLog();
    EXPECT_FALSE(m.beginShadowPass(device, 0));
    EXPECT_TRUE(log().empty());
}

}  // namespace cascade_mapper_test
