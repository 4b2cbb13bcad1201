// The base shadow mapper: its "sbias" block, targets, passes (read from the stand-in device's call
// log and caches), receiver parameters (read from the state manager's blocks) and filter frame.
#include "gfx/shader/shadow/shadow_mapper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {
namespace shadow_mapper_base_test {

using SM = CShaderStateManager;

std::string rs(unsigned state, unsigned value) {
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}
std::string rsf(unsigned state, float value) { return rs(state, std::bit_cast<unsigned>(value)); }

// Returning a vector lets EXPECT_EQ compare four floats at once and print them on failure. The
// comparison is exact, so expected values must be computed the same way as the results, or be
// exact in binary.
std::vector<float> four(const float* f) { return {f[0], f[1], f[2], f[3]}; }
std::vector<float> four(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

// A receiver whose table-0 shadow word, shadow mode and flags the test sets.
class ReceiverShader : public CShader {
public:
    // Takes a reference on the manager, which must not be null. ShadowMapperDeviceTest::TearDown
    // expects the manager's last release to reach zero, so a receiver has to be gone before then;
    // the tests keep receivers as locals for that reason.
    ReceiverShader(CShaderStateManager* manager, std::uint32_t flags, std::uint32_t shadowWord,
                   std::uint32_t mode) {
        manager->addRef();
        m_stateManager = manager;
        m_state0.flags = flags;
        m_state0.v8 = shadowWord;
        m_state0.v9 = mode;
    }
};

// Builds three mappers over one block in turn. m_dirty is set back to 0 between the steps, so each
// check sees what the latest step alone marked.
TEST(ShadowMapperBaseTest, ConstructionWritesBiasOnceAndFieldDefaults) {
    testing::TestBlock block(CShadowMapper::defaultParameterTable());
    CShadowMapper first(nullptr, block.block);
    const SShaderParamSlot* bias = block.block->slot(0);
    EXPECT_EQ(bias->type, SHADER_PARAM_FLOAT4);
    EXPECT_EQ(four(bias->value.f), (std::vector<float>{0.5f, 0.0f, 1.0f, 0.8f}));
    // Each slot has its own dirty bit, and the bias sits in slot 0, hence 1 << 0 = 1.
    EXPECT_EQ(block.block->m_dirty, 1u);
    EXPECT_EQ(four(first.bias()), (std::vector<float>{0.5f, 0.0f, 1.0f, 0.8f}));

    // A block that already holds the defaults is left unmarked.
    block.block->m_dirty = 0;
    // The constructor compares before it writes. Rewriting equal values would mark the block and
    // cause a needless upload.
    CShadowMapper second(nullptr, block.block);
    EXPECT_EQ(block.block->m_dirty, 0u);

    // One differing component is rewritten.
    second.setBias({0.5f, 0.0f, 1.0f, 0.25f});
    EXPECT_EQ(block.block->m_dirty, 1u);
    block.block->m_dirty = 0;
    // The block now holds w = 0.25 from setBias, so this constructor finds a difference and puts
    // 0.8 back. Creating a mapper over a shared block therefore discards a bias set earlier.
    CShadowMapper third(nullptr, block.block);
    EXPECT_EQ(block.block->m_dirty, 1u);
    EXPECT_EQ(bias->value.f[3], 0.8f);

    EXPECT_EQ(third.clearFlags, 63u);
    EXPECT_EQ(third.passCount, 1u);
    EXPECT_EQ(third.popFlags, 0u);
    EXPECT_EQ(third.dirtyMask, 1u);
    EXPECT_EQ(third.renderMask, 0u);
    EXPECT_EQ(third.formatClass, kShadowFormatNone);
    // This is not the identity: the last element alone is one. memcmp compares bits, so a negative
    // zero in the matrix would fail here too.
    const float diag[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(third.lightViewProjection.m, diag, sizeof diag), 0);
    EXPECT_EQ(third.sampleCount, 12);
    EXPECT_EQ(third.biasDistance, -1.0f);
    EXPECT_EQ(third.getDepthScale(), 0.003f);

    // Without a block the defaults are answered and nothing is written.
    CShadowMapper bare(nullptr, nullptr);
    // With no block there is nowhere to store the value. The call must be harmless, and bias()
    // goes on answering the constants.
    bare.setBias({1, 2, 3, 4});
    EXPECT_EQ(four(bare.bias()), (std::vector<float>{0.5f, 0.0f, 1.0f, 0.8f}));
}

// The class depends on the low eight bits of the descriptor alone. Code 5 becomes 5 + 0x100 +
// 0x1800 = 0x1905 below and must still be classed as depth.
TEST(ShadowMapperBaseTest, FormatClassTable) {
    struct Row {
        std::int32_t cls;
        std::vector<int> codes;
    };
    // The last row takes codes next to the accepted ones, such as 107 and 111 around the run 108
    // to 110, so that a range test that is one too wide shows up.
    const Row rows[] = {
        {0, {0, 1, 9, 10, 33, 34}},
        {1, {25, 28, 52, 59}},
        {2, {26, 29, 53, 60}},
        {3, {2, 3, 4, 11, 12, 13, 14, 22, 23, 35, 36, 42, 70, 76, 77}},
        {kShadowFormatDepth, {5, 19, 20, 21, 31, 32, 78, 79, 108, 109, 110}},
        {kShadowFormatNone, {6, 7, 8, 15, 18, 24, 27, 30, 43, 64, 75, 107, 111, 255}},
    };
    for (const Row& row : rows) {
        for (int code : row.codes) {
            SCOPED_TRACE(code);
            S_DX9_GD_TEXTURE record{};
            // The kind and level bits above the code do not count.
            record.descriptor = static_cast<std::uint16_t>(code | (1u << 8) | (3u << 11));
            EXPECT_EQ(CShadowMapper::getFormatClass(&record), row.cls);
        }
    }
    // A null record is a legal argument and has no format, so it gets the same answer as an
    // unknown code.
    EXPECT_EQ(CShadowMapper::getFormatClass(nullptr), kShadowFormatNone);
}

class ShadowMapperDeviceTest : public testing::DeviceTest {
protected:
    static constexpr std::uint32_t kSize = 16;

    // The base class goes first because it supplies the device. A failed ASSERT ends SetUp early
    // but TearDown still runs, which is why the pointers start as null and TearDown tests them.
    // The log is cleared last, so creation calls do not appear in a test's expectations.
    void SetUp() override {
        DeviceTest::SetUp();
        manager = SM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        mapper = new CShadowMapper(nullptr, block.block);
        colorTexture = device->createTexture(kSize, kSize, 1, 1, 0, 0);
        ASSERT_NE(colorTexture, nullptr);
        depthSurface = device->createSurface(kSize, kSize, 5, 0, 0, false);
        ASSERT_NE(depthSurface, nullptr);
        clearLog();
    }
    // The order matters: the mapper holds references to its targets, so it is deleted before the
    // textures are released. Otherwise their release() would not return 0, which is how this
    // doubles as a leak check for every test of the fixture.
    void TearDown() override {
        if (device && device->isInScene()) device->endScene();
        delete mapper;
        if (depthTexture) {
            EXPECT_EQ(depthTexture->release(), 0);
        }
        if (colorTexture) {
            EXPECT_EQ(colorTexture->release(), 0);
        }
        if (depthSurface) depthSurface->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // A depth-format texture: made as a depth texture when the stand-in offers one, else a
    // colour render texture that reports the depth format code.
    CDX9Texture* makeDepthTexture() {
        // The texture is kept in the fixture's member, and TearDown releases it. A second call in
        // one test would overwrite the pointer and lose the first texture.
        depthTexture = device->createTexture(kSize, kSize, 1, 5, 0, 0);
        if (!depthTexture) {
            depthTexture = device->createTexture(kSize, kSize, 1, 1, 0, 0);
            // Replaces the format code in the low byte and leaves the bits above it as the device
            // made them. The mapper goes by this code, so it takes its depth-texture path even
            // though the underlying texture is a colour one.
            if (depthTexture)
                depthTexture->m_record.descriptor =
                    static_cast<std::uint16_t>((depthTexture->m_record.descriptor & ~0xFFu) | 5u);
        }
        return depthTexture;
    }

    // ASSERT_TRUE leaves this helper alone, not the calling test. The log is cleared after the
    // scene has begun, so later checks see just the calls of the pass.
    void beginScene() {
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        clearLog();
    }

    // Formats a surface the way the log does, so that expected lines can name the exact surface
    // without fixed ids.
    std::string name(const CDX9Surface* s) const {
        return s ? "#" + std::to_string(s->m_surface->id()) : "null";
    }

    // The device caches and the shader state's view-projection that a pass may change.
    struct Snapshot {
        std::uint32_t alphaFunc, alphaRef;
        std::uint8_t biasEnable, scissor;
        float slope, bias;
        std::uint8_t rgb[4], alpha[4];
        CDX9Surface* target0;
        float w2p[16];
        // Compares raw bytes, padding included, so both sides must come from snapshot(), which
        // zeroes the whole struct first. Floats must match bit for bit.
        bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };
    Snapshot snapshot() const {
        Snapshot s;
        // There is padding after the two single-byte flags, before the first float. Without this
        // fill it would hold stack leftovers and equal states could compare as different.
        std::memset(&s, 0, sizeof s);
        s.alphaFunc = device->getCachedAlphaFunc();
        s.alphaRef = device->getCachedAlphaRef();
        s.biasEnable = device->getCachedDepthBiasEnable();
        s.scissor = device->getCachedScissorTestEnable();
        s.slope = device->getCachedSlopeScaleDepthBias();
        s.bias = device->getCachedDepthBias();
        for (std::uint32_t i = 0; i < 4; ++i) {
            s.rgb[i] = device->getCachedColorWriteRGB(i);
            s.alpha[i] = device->getCachedColorWriteAlpha(i);
        }
        // The address is stored for comparison only; no reference is taken.
        s.target0 = device->getColorTarget(0);
        std::memcpy(s.w2p, manager->worldToProjection(), sizeof s.w2p);
        return s;
    }

    // Keeps the log's order, so the result also proves the sequence of calls. A line that matches
    // two of the prefixes is added twice, so prefixes in one call must not overlap; a trailing
    // comma, as in "SetRenderState(24,", pins down the whole state number.
    std::vector<std::string> callsOf(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : log())
            for (const char* p : prefixes)
                if (line.rfind(p, 0) == 0) out.push_back(line);
        return out;
    }

    testing::TestBlock block{CShadowMapper::defaultParameterTable()};
    SM* manager = nullptr;
    CShadowMapper* mapper = nullptr;
    CDX9Texture* colorTexture = nullptr;
    CDX9Texture* depthTexture = nullptr;
    CDX9Surface* depthSurface = nullptr;
};

// Follows the reference counts through a first bind, a repeated bind, a change of texture and the
// destructor.
TEST_F(ShadowMapperDeviceTest, SetShadowTargetBindsCountsAndResetsMasks) {
    // Counts are taken as a baseline and compared by difference, so the test does not depend on
    // how many references the device itself holds.
    const std::int32_t textureCount = colorTexture->getRefCount();
    const std::int32_t surfaceCount = depthSurface->getRefCount();
    colorTexture->m_record.sampler.filter = 0x0122;  // linear-ish filters and a mip filter
    colorTexture->m_record.sampler.addressing = 0x0333;
    // Both masks start at the opposite of what setShadowTarget must leave, so the checks below
    // cannot pass by chance.
    mapper->renderMask = 1;
    mapper->dirtyMask = 0;
    EXPECT_TRUE(mapper->setShadowTarget(colorTexture, depthSurface, 7));
    EXPECT_EQ(mapper->formatClass, 0);
    EXPECT_FALSE(mapper->depthTextureMode);
    // Point filters, no mip filter, U and V clamped; W kept.
    EXPECT_EQ(colorTexture->m_record.sampler.filter, 0x0000);
    EXPECT_EQ(colorTexture->m_record.sampler.addressing, 0x0311);
    EXPECT_EQ(mapper->renderMask, 0u);
    EXPECT_EQ(mapper->dirtyMask, 1u);
    EXPECT_EQ(mapper->shadowTextures[0], colorTexture);
    EXPECT_EQ(mapper->receiverTextures[0], colorTexture);
    EXPECT_EQ(mapper->companionSurfaces[0], depthSurface);
    // The sampler entry points into the texture's own record and is no copy. It is valid only as
    // long as the mapper keeps the texture alive.
    EXPECT_EQ(mapper->samplers[0], &colorTexture->m_record.sampler);
    // Two references, one for the shadowTextures entry and one for the receiverTextures entry. The
    // companion surface is held once.
    EXPECT_EQ(colorTexture->getRefCount(), textureCount + 2);
    EXPECT_EQ(depthSurface->getRefCount(), surfaceCount + 1);

    // Binding the same objects again keeps the counts; replace keeps the masks.
    mapper->renderMask = 1;
    mapper->dirtyMask = 0;
    // The old and new objects are the same here, so each reference taken must be matched by one
    // given back.
    EXPECT_TRUE(mapper->replaceShadowTarget(colorTexture, depthSurface, 0));
    EXPECT_EQ(mapper->renderMask, 1u);
    EXPECT_EQ(mapper->dirtyMask, 0u);
    EXPECT_EQ(colorTexture->getRefCount(), textureCount + 2);

    // A depth-format texture: depth-texture mode, linear filters; the colour one is let go.
    ASSERT_NE(makeDepthTexture(), nullptr);
    const std::int32_t depthCount = depthTexture->getRefCount();
    // Binding marks each pass for clearing: with three passes the mask is (1 << 3) - 1 = 7.
    mapper->passCount = 3;
    EXPECT_TRUE(mapper->setShadowTarget(depthTexture, nullptr, 0));
    EXPECT_EQ(mapper->formatClass, kShadowFormatDepth);
    EXPECT_TRUE(mapper->depthTextureMode);
    // The mask drops the top four bits, which this test makes no claim about.
    EXPECT_EQ(depthTexture->m_record.sampler.filter & 0x0FFF, 0x011);
    EXPECT_EQ(mapper->dirtyMask, 7u);
    EXPECT_EQ(colorTexture->getRefCount(), textureCount);
    EXPECT_EQ(depthSurface->getRefCount(), surfaceCount);
    EXPECT_EQ(depthTexture->getRefCount(), depthCount + 2);

    // The destructor releases what it holds.
    delete mapper;
    // Cleared so that TearDown does not delete the mapper a second time.
    mapper = nullptr;
    EXPECT_EQ(depthTexture->getRefCount(), depthCount);
}

// Each row breaks one precondition of beginShadowPass. A refusal has to come before the first
// device call, because the caller gets false and will not call endShadowPass to undo anything.
TEST_F(ShadowMapperDeviceTest, RefusedPassesTouchNothing) {
    beginScene();
    struct Row {
        const char* what;
        std::uint32_t pass;
        std::uint32_t dirty, render;
        bool texture;
        bool state;
    };
    const Row rows[] = {
        {"pass index equal to the pass count", 1, 1, 1, true, true},
        {"pass in neither mask", 0, 2, 0, true, true},
        {"no texture", 0, 1, 1, false, true},
        {"no shader state", 0, 1, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        mapper->setShadowTarget(row.texture ? colorTexture : nullptr, depthSurface, 0);
        // Set after setShadowTarget, which resets both masks and would otherwise wipe out the
        // row's values. In the second row dirty = 2 is bit 1, so pass 0 is in neither mask.
        mapper->dirtyMask = row.dirty;
        mapper->renderMask = row.render;
        SM* held = nullptr;
        if (!row.state) {
            held = manager;
            // The fixture's pointer is cleared before the release. If the assertion below ends the
            // test, TearDown then skips a manager that no longer exists.
            manager = nullptr;
            EXPECT_EQ(held->release(), 0);
            ASSERT_EQ(SM::instance(), nullptr);
        }
        clearLog();
        EXPECT_FALSE(mapper->beginShadowPass(device, row.pass));
        // The message is evaluated only when the check fails, that is when the log has a line, so
        // front() is not called on an empty log.
        EXPECT_TRUE(log().empty()) << log().front();
        // A later row and TearDown both need a live manager again.
        if (!row.state) manager = SM::getInstance(device, nullptr);
    }
}

TEST_F(ShadowMapperDeviceTest, PassToClearWithoutCastersIsClearedOnce) {
    // Bind a texture first so that the unbinding shows.
    device->setTextureStage(3, &colorTexture->m_record);
    mapper->setShadowTarget(colorTexture, depthSurface, 0);
    beginScene();
    CDX9Surface* backBuffer = device->getColorTarget(0);
    ASSERT_NE(backBuffer, nullptr);
    CDX9Surface* shadow = colorTexture->surface(0);
    // False means that there is nothing to draw, even though the pass did clear the map. The pass
    // has already undone its own changes, so no endShadowPass follows.
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    // The shadow texture is still bound at stage 3, and Direct3D 9 does not define sampling a
    // texture that is also the render target, so it is unbound first. There is no second
    // SetRenderTarget: popping the target changes the device's record without a call at this
    // point.
    EXPECT_EQ(callsOf({"SetTexture", "SetRenderTarget", "SetDepthStencilSurface", "Clear"}),
              (std::vector<std::string>{
                  "SetTexture(3,null)", "SetDepthStencilSurface(" + name(depthSurface) + ")",
                  "SetRenderTarget(0," + name(shadow) + ")", "Clear(0,0x7,0x00ffffff,1,0)"}));
    EXPECT_EQ(device->getColorTarget(0), backBuffer);  // popped
    EXPECT_EQ(mapper->dirtyMask, 0u);

    // Nothing to clear and nothing to draw: skipped without a call.
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    EXPECT_TRUE(log().empty());
}

// A map that was drawn into still shows old shadows after its casters leave. This test covers that
// frame and the one after it.
TEST_F(ShadowMapperDeviceTest, CastersLastFrameAndNoneNowClearOnceThenSkip) {
    mapper->setShadowTarget(colorTexture, depthSurface, 0);
    beginScene();
    // Frame 1: casters.
    mapper->renderMask = 1;
    EXPECT_TRUE(mapper->beginShadowPass(device, 0));
    mapper->endShadowPass(device);
    // A pass that drew leaves its dirty bit set, so that the next frame clears the map even
    // without casters.
    EXPECT_EQ(mapper->dirtyMask, 1u);
    // Frame 2: none; the map is cleared.
    mapper->renderMask = 0;
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    EXPECT_EQ(callsOf({"Clear"}).size(), 1u);
    // Frame 3: still none; skipped.
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    EXPECT_TRUE(log().empty());
}

TEST_F(ShadowMapperDeviceTest, ColourPassWithCastersKeepsTheBorderAndRestores) {
    mapper->setShadowTarget(colorTexture, depthSurface, 0);
    mapper->lightViewProjection = Matrix4{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}};
    // The snapshot includes the view-projection, and the pass is expected to end on the view
    // camera's matrix. The camera therefore starts with the matrix the manager holds now.
    std::memcpy(mapper->viewCamera.viewProjection, manager->worldToProjection(), 64);
    beginScene();
    // Starts from uneven write settings, so that both the pass's change and the restoring of it
    // are visible.
    device->setColorWriteEnable(0, false, true);
    const Snapshot before = snapshot();
    // Cleared so that the dirty bit checked below can come only from the pass.
    manager->block(SM::BLOCK_TRANSFORM)->m_dirty = 0;
    mapper->renderMask = 1;
    clearLog();
    ASSERT_TRUE(mapper->beginShadowPass(device, 0));
    // Forces out any pending target change. It must not set the full viewport again, which would
    // undo the border and add lines to the expected list.
    device->applyRenderTargets();
    // The scissor call takes edges and the viewport call takes a size. For 16 texels the scissor
    // runs from 1 to 15 and the viewport is 14 wide from 1, so both cover texels 1 to 14 and leave
    // a one-texel border.
    const std::uint32_t last = kSize - 1;
    const std::uint32_t inner = kSize - 2;
    EXPECT_EQ(callsOf({"SetViewport", "SetScissorRect", "SetRenderState(174"}).size(), 5u);
    const std::vector<std::string> expected = {
        // The push applies the full surface, then the border comes off.
        "SetViewport(0,0,16,16)",
        "SetScissorRect(0,0,16,16)",
        rs(174, 1),
        "SetScissorRect(1,1," + std::to_string(last) + "," + std::to_string(last) + ")",
        "SetViewport(1,1," + std::to_string(inner) + "," + std::to_string(inner) + ")",
    };
    EXPECT_EQ(callsOf({"SetViewport", "SetScissorRect", "SetRenderState(174"}), expected);
    // Colour writes are switched on for the map; the light's matrix is the view-projection.
    EXPECT_EQ(device->getCachedColorWriteRGB(0), 1);
    EXPECT_EQ(std::memcmp(manager->worldToProjection(), mapper->lightViewProjection.m, 64), 0);
    EXPECT_NE(manager->block(SM::BLOCK_TRANSFORM)->m_dirty & (1u << SM::T_W2P), 0u);

    mapper->endShadowPass(device);
    EXPECT_TRUE(snapshot() == before);
}

// Starts with bias values and alpha settings that differ from the pass's own, so that a value
// which is not put back shows up in the snapshot.
TEST_F(ShadowMapperDeviceTest, DepthTexturePassBiasAlphaTestAndRestore) {
    ASSERT_NE(makeDepthTexture(), nullptr);
    mapper->setShadowTarget(depthTexture, nullptr, 0);
    ASSERT_TRUE(mapper->depthTextureMode);
    mapper->setBias({0.25f, 0.01f, 1.0f, 0.5f});
    std::memcpy(mapper->viewCamera.viewProjection, manager->worldToProjection(), 64);
    mapper->lightViewProjection = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1}};
    beginScene();
    device->setDepthBias(3.0f, 0.125f);  // kept while off
    device->setAlphaTest(7, 9);
    const Snapshot before = snapshot();
    mapper->renderMask = 1;
    clearLog();
    ASSERT_TRUE(mapper->beginShadowPass(device, 0));
    // The list also fixes the order. Switching the bias on first sends the values the device had
    // kept, 3.0 and 0.125, and the pass's own values must follow or the map would be drawn with
    // the wrong bias. The alpha reference is 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(callsOf({"SetRenderState(175", "SetRenderState(195", "SetRenderState(25",
                       "SetRenderState(24,", "Clear"}),
              (std::vector<std::string>{
                  // Depth only: the colour bits leave the clear mask.
                  "Clear(0,0x6,0x00000000,1,0)", rsf(175, 3.0f),
                  rsf(195, 0.125f),                 // enabling writes the kept values
                  rsf(175, 0.5f), rsf(195, 0.01f),  // "sbias".x doubled, "sbias".y
                  rs(25, 5), rs(24, 127),           // greater, trunc(0.5 x 255)
              }));
    EXPECT_EQ(device->getCachedDepthBiasEnable(), 1);
    EXPECT_EQ(device->getCachedColorWriteRGB(0), 0);
    EXPECT_EQ(device->getCachedColorWriteAlpha(0), 0);
    // The cache holds the engine's code, 4, for the comparison that is sent to the device as 5.
    EXPECT_EQ(device->getCachedAlphaFunc(), 4u);

    mapper->endShadowPass(device);
    EXPECT_TRUE(snapshot() == before);
    // Bias is off again, but the kept values count too: a later enable would send whatever the
    // cache holds, as the list above shows.
    EXPECT_EQ(device->getCachedSlopeScaleDepthBias(), 3.0f);
}

TEST_F(ShadowMapperDeviceTest, AlphaReferenceIsClampedAndFinite) {
    ASSERT_NE(makeDepthTexture(), nullptr);
    mapper->setShadowTarget(depthTexture, nullptr, 0);
    beginScene();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.8 x 255 gives 204, and 2.0 is clamped to 255. Infinity gives 0 and not 255, so the test
    // for a finite value has to come before the clamp.
    const struct {
        float w;
        std::uint32_t reference;
    } rows[] = {{0.8f, 204},        {1.0f, 255}, {2.0f, 255}, {-0.5f, 0},
                {std::nanf(""), 0}, {inf, 0},    {-inf, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.w);
        mapper->setBias({0.5f, 0.0f, 1.0f, row.w});
        mapper->renderMask = 1;
        // 77 is none of the expected references, so the two checks below can tell the pass's value
        // from the restored one.
        device->setAlphaTest(7, 77);
        ASSERT_TRUE(mapper->beginShadowPass(device, 0));
        EXPECT_EQ(device->getCachedAlphaRef(), row.reference);
        mapper->endShadowPass(device);
        EXPECT_EQ(device->getCachedAlphaRef(), 77u);
    }
}

class ShadowReceiverTest : public ShadowMapperDeviceTest {
protected:
    void SetUp() override {
        ShadowMapperDeviceTest::SetUp();
        // With a power-of-two size, 1/2048 and the offsets built from it are exact floats, which
        // the exact comparisons in these tests rely on.
        big = device->createTexture(2048, 2048, 1, 1, 0, 0);
        ASSERT_NE(big, nullptr);
        mapper->setShadowTarget(big, nullptr, 0);
        // With an identity light matrix, the shadow matrix is just the step from clip space to
        // texture space.
        mapper->lightViewProjection = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    }
    // The mapper holds references to the big texture, so it goes first, and its pointer is cleared
    // because the base TearDown deletes it too. The base runs last, while the device is still
    // needed for the release.
    void TearDown() override {
        delete mapper;
        mapper = nullptr;
        if (big) {
            EXPECT_EQ(big->release(), 0);
        }
        ShadowMapperDeviceTest::TearDown();
    }
    CShaderParameterBlock* global() const { return manager->block(SM::BLOCK_GLOBAL); }
    // The slot refers to the matrix by address, so the floats are read through the reference and
    // not from the slot's own value.
    const float* shadowMatrix() const {
        return static_cast<const float*>(
            manager->block(SM::BLOCK_TRANSFORM)->slot(SM::T_W2S)->value.ref.data);
    }
    CDX9Texture* big = nullptr;
};

TEST_F(ShadowReceiverTest, TexelVectorsAndHalfTexelShadowMatrix) {
    ReceiverShader receiver(manager, 0, 0, 0);
    mapper->applyToReceiver(&receiver);
    const float w = 2048.0f;
    EXPECT_EQ(four(global()->slot(SM::G_SCSM)->value.f),
              (std::vector<float>{1.0f / w, 1.0f / w, w, w}));
    EXPECT_EQ(four(global()->slot(SM::G_SCSM2)->value.f),
              (std::vector<float>{-1.5f / w, -1.5f / w, 2.0f / w, 2.0f / w}));
    // Vectors are rows, so the last row is the translation. Clip x = -1 gives -0.5 + 0.5 +
    // 0.5/2048, the centre of the first texel. The y scale is negative because clip y points up
    // and texture v down, so clip y = 1 also lands on the first texel's centre.
    const float o = 0.5f + 0.5f / w;
    const std::vector<float> expected = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, o, o, 0, 1};
    EXPECT_EQ(std::vector<float>(shadowMatrix(), shadowMatrix() + 16), expected);
    EXPECT_NE(manager->block(SM::BLOCK_TRANSFORM)->m_dirty & (1u << SM::T_W2S), 0u);
    // A receiver without the shadow word gets no filter terms.
    EXPECT_EQ(global()->slot(SM::G_LPLANE)->value.ref.data, nullptr);
}

// The shadow matrix scales x by 0.5, y by -0.5 and z by 1. With w = 0 the translation drops out,
// so filterU (2,0,0) becomes (1,0,0) and filterV (0,0,2) stays as it is.
TEST_F(ShadowReceiverTest, FilterModesWriteOffsetsAndVector24) {
    mapper->filterU = {2, 0, 0, 0};
    mapper->filterV = {0, 0, 2, 0};
    mapper->lightDirectionCopy = {0, -1, 0, 0};
    mapper->filterTexels = 4.0f;
    mapper->sampleCount = 12;
    const float held[4] = {9, 8, 7, 6};
    for (std::uint32_t mode : {4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(mode);
        // Each round starts from known values. Without the resets, results left by the previous
        // mode could satisfy the checks. The fives in the third offset likewise show whether a
        // mode wrote it.
        setCachedShaderVector(global(), SM::G_JITTER, held);
        global()->slot(SM::G_LPLANE)->dirtyCount = 0;
        manager->setShadowSampleCount(0);
        mapper->filterOffsets[2] = {5, 5, 5, 5};
        ReceiverShader receiver(manager, 0, 1, mode);
        mapper->applyToReceiver(&receiver);
        const SShaderParamSlot* offsets = global()->slot(SM::G_LPLANE);
        // The slot points at the mapper's own array, so the mapper must stay alive, and its
        // offsets unchanged, until the block has been committed.
        EXPECT_EQ(offsets->value.ref.data, mapper->filterOffsets);
        EXPECT_EQ(four(mapper->filterOffsets[0]), (std::vector<float>{1, 0, 0, 0}));
        EXPECT_EQ(four(mapper->filterOffsets[1]), (std::vector<float>{0, 0, 2, 0}));
        const float* v24 = global()->slot(SM::G_JITTER)->value.f;
        // Mode 8 alone uses the third offset and passes on the sample count. Through the inverse,
        // y = -1 is multiplied by -2 and gives 2; through the matrix it is multiplied by -0.5 and
        // gives 0.5.
        if (mode == 8) {
            EXPECT_EQ(offsets->dirtyCount, 3u);
            // The light direction through the inverse (x 2, y x -2) and through the matrix.
            EXPECT_EQ(four(mapper->filterOffsets[2]), (std::vector<float>{0, 2, 0, 0}));
            EXPECT_EQ(four(v24), (std::vector<float>{0, 0.5f, 0, 0}));
            EXPECT_EQ(manager->shadowSampleCount(), 12);
        } else {
            EXPECT_EQ(offsets->dirtyCount, 2u);
            EXPECT_EQ(four(mapper->filterOffsets[2]), (std::vector<float>{5, 5, 5, 5}));
            // Of the held vector 9, 8, 7, 6 the z component survives; x, y and w are written.
            EXPECT_EQ(four(v24), (std::vector<float>{0.125f, 0.125f, 7, 1}));
            EXPECT_EQ(manager->shadowSampleCount(), 0);
        }
    }
    // Modes up to 3 write none of it.
    setCachedShaderVector(global(), SM::G_JITTER, held);
    ReceiverShader plain(manager, 0, 1, 3);
    // Zeroed so that a stray write of the earlier (1,0,0,0) would be noticed.
    mapper->filterOffsets[0] = {};
    mapper->applyToReceiver(&plain);
    EXPECT_EQ(four(global()->slot(SM::G_JITTER)->value.f), four(held));
    EXPECT_EQ(four(mapper->filterOffsets[0]), (std::vector<float>{0, 0, 0, 0}));
}

// Checks the two depth rows by what they compute for a sample point, not by their elements, so the
// derivation may change as long as the result holds.
TEST_F(ShadowReceiverTest, DepthRowsRecomputedOnceWhenDirty) {
    // The light looks straight down; the viewer stands at (1, 2, 3).
    mapper->lightVectorA = {0, -1, 0, 0};
    mapper->viewCamera.eye[0] = 1;
    mapper->viewCamera.eye[1] = 2;
    mapper->viewCamera.eye[2] = 3;
    mapper->lightViewProjection =
        Matrix4{{0.1f, 0, 0, 0, 0, 0, 0.01f, 0, 0, 0.1f, 0, 0, 0.5f, 0.25f, 0.125f, 1}};
    mapper->filterRadius = 2.0f;
    mapper->depthRowsDirty = 1;
    ReceiverShader receiver(manager, 0, 1, 9);
    mapper->applyToReceiver(&receiver);
    EXPECT_EQ(mapper->depthRowsDirty, 0);
    EXPECT_EQ(global()->slot(SM::G_S2LZ)->value.ref.data, &mapper->depthRow0);
    // Two vectors counted from the address of depthRow0 take in depthRow1, so the two members must
    // stay next to each other.
    EXPECT_EQ(global()->slot(SM::G_S2LZ)->dirtyCount, 2u);
    // The default depth scale 0.003 times the filter radius 2 gives 0.006.
    EXPECT_FLOAT_EQ(manager->shadowDepthScale(), 0.006f);

    // A world point's shadow-texture position gives back its depth below the raised eye
    // (y = 1002) along the light, and w = 1.
    const float* s = shadowMatrix();
    // The point is multiplied as a row vector. With y = 5 the first row must give 5 - 1002 = -997;
    // x and z do not count because the light has a y part only. The tolerance is wider there
    // because a float near 1000 has few digits left after the point.
    const float q[4] = {3, 5, 7, 1};
    float p[4];
    for (int c = 0; c < 4; ++c)
        p[c] = q[0] * s[c] + q[1] * s[4 + c] + q[2] * s[8 + c] + q[3] * s[12 + c];
    auto dot = [&](const Vector4& r) { return p[0] * r.x + p[1] * r.y + p[2] * r.z + p[3] * r.w; };
    EXPECT_NEAR(dot(mapper->depthRow0), 5.0f - 1002.0f, 1e-2f);
    EXPECT_NEAR(dot(mapper->depthRow1), 1.0f, 1e-5f);

    // Not dirty: kept even though the light moved.
    const Vector4 kept = mapper->depthRow0;
    // Changes the matrix without setting depthRowsDirty. The rows follow that flag and not the
    // matrix, so code that moves the light has to set it.
    mapper->lightViewProjection(3, 0) = 7.0f;
    mapper->applyToReceiver(&receiver);
    EXPECT_EQ(four(mapper->depthRow0), four(kept));
}

TEST_F(ShadowReceiverTest, ImmediateCommitFlagCommitsAtOnce) {
    // Widened to 64 bits before the shift, so that a slot index above 31 is still well defined.
    const std::uint64_t bit = std::uint64_t{1} << SM::G_SCSM;
    ReceiverShader later(manager, 0, 0, 0);
    mapper->applyToReceiver(&later);
    EXPECT_NE(global()->m_dirty & bit, 0u);
    global()->m_dirty = 0;
    // The vectors must really differ. If equal values were skipped, the dirty bit would stay clear
    // by itself and the last check would prove nothing about the commit.
    mapper->setShadowTarget(colorTexture, nullptr, 0);  // another size: new vectors
    ReceiverShader now(manager, 0x400, 0, 0);
    mapper->applyToReceiver(&now);
    EXPECT_EQ(global()->m_dirty & bit, 0u);
}

// The inputs are not unit length, yet both tangents must be, so the function has to normalise its
// results. The first three inputs each take a different smallest component, the one that t then
// leaves at zero.
TEST(ShadowMapperBaseTest, TangentFrameBranches) {
    const Vector4 inputs[] = {
        {0.1f, 0.9f, 0.3f, 0},   // |x| smallest: t has no x
        {0.9f, 0.1f, 0.5f, 0},   // |y| smallest: t has no y
        {0.5f, 0.3f, 0.1f, 0},   // |z| smallest: t has no z
        {0.0f, 0.0f, -2.0f, 0},  // x = y = 0
        {0.0f, -1.0f, 0.0f, 0},
    };
    const int zeroOf[] = {0, 1, 2, 0, 0};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(i);
        const Vector4& n = inputs[i];
        Vector4 t;
        Vector4 b;
        CShadowMapper::makeTangentFrame(n, t, b);
        auto dot = [](const Vector4& a, const Vector4& c) {
            return a.x * c.x + a.y * c.y + a.z * c.z;
        };
        EXPECT_NEAR(dot(t, t), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(b, b), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(t, n), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(b, n), 0.0f, 1e-5f);
        EXPECT_EQ(t.w, 0.0f);
        EXPECT_EQ(b.w, 0.0f);
        // The last two inputs have ties for the smallest component, so no particular zero is
        // demanded of them.
        if (i < 3) {
            // Indexes from the address of x, which relies on the vector's components lying next to
            // each other in order.
            EXPECT_EQ((&t.x)[zeroOf[i]], 0.0f);
        }
    }
    Vector4 t;
    Vector4 b;
    // A zero normal has no perpendicular, and dividing by its length would give NaN. The result
    // has no useful direction but must stay finite, since NaN would spread into the filter
    // offsets.
    CShadowMapper::makeTangentFrame({0, 0, 0, 0}, t, b);
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(b.z));
}

// setFilterRadius picks the light direction by kind: lightVectorA for 1, lightVectorB for 3 and
// straight down for 2. It then scales a tangent frame around that direction by the radius.
TEST(ShadowMapperBaseTest, FilterRadiusFollowsTheLightKind) {
    CShadowMapper mapper(nullptr, nullptr);
    mapper.lightVectorA = {0.6f, -0.8f, 0, 0};
    mapper.lightVectorB = {0, 0.6f, -0.8f, 0};
    const struct {
        std::int32_t kind;
        Vector4 light;
    } rows[] = {{1, {0.6f, -0.8f, 0, 0}}, {3, {0, 0.6f, -0.8f, 0}}, {2, {0, -1, 0, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // The kind has to be set before the radius, because the direction is chosen and copied
        // during the setFilterRadius call.
        mapper.lightKind = row.kind;
        mapper.setFilterRadius(3.0f);
        EXPECT_EQ(mapper.filterRadius, 3.0f);
        EXPECT_EQ(four(mapper.lightDirectionCopy), four(row.light));
        // Both axes must be as long as the radius, 3, and at right angles to the light. With w = 0
        // they behave as directions, so a matrix's translation does not shift them.
        for (const Vector4& v : {mapper.filterU, mapper.filterV}) {
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 3.0f, 1e-5f);
            EXPECT_NEAR(v.x * row.light.x + v.y * row.light.y + v.z * row.light.z, 0.0f, 1e-5f);
            EXPECT_EQ(v.w, 0.0f);
        }
    }
}

}  // namespace shadow_mapper_base_test
}  // namespace mgfx
