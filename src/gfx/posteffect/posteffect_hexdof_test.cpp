// The hexagonal depth of field and the lens flare: their tap geometry and ghost table, the six
// passes' targets, offsets, weights and clears, the colour-write flags they lend and return,
// their refusals, and the pictures they draw on the rasteriser.
#include "gfx/posteffect/posteffect_hexdof.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_picture_test_support.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "platform/d3d9/d3d9_device.h"
#include "testing/hexdof_zps_plans.h"

namespace mgfx {
namespace hexdof_test {

constexpr float kDegree = 57.29578f;
// Width and height differ, so code that swaps the two gives visibly wrong offsets.
constexpr std::uint32_t kBase[2] = {128, 72};

// The remainder keeps the sign of its input, so negative angles are lifted by a full turn: -105
// becomes 255, and 375 becomes 15. The run test needs this because atan2 returns negative angles
// for half of the circle.
float degreesOf(float radians) {
    float d = std::fmod(radians * kDegree, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST(PostEffectHexDof, DirectionsOfInclinationFifteen) {
    const float radians = 15.0f * kHexDofDegree;
    // Rows are directions and columns are steps. The last entry is 255 + 120 = 375 degrees, which
    // wraps to 15. None of the values lies near 0 or 360, where a tiny error would jump by a full
    // turn.
    const float expected[3][2] = {{15.0f, 135.0f}, {135.0f, 255.0f}, {255.0f, 15.0f}};
    for (std::uint32_t d = 0; d < 3; ++d) {
        for (std::uint32_t e = 0; e < 2; ++e) {
            EXPECT_NEAR(degreesOf(hexDofPassAngle(d, e, radians)), expected[d][e], 1e-3f)
                << d << " " << e;
        }
    }
}

TEST(PostEffectHexDof, TapsRunHalfStepsAlongTheDirection) {
    // The unit fields already include the scale: in the second case one step along x is 2 / 100 =
    // 0.02. Three quarters of a third of a turn is the 90 degrees at which y drops out.
    struct Case {
        float angle, width, height, scale;
        float unitX, unitY;  // one step
    } cases[] = {
        {0.0f, 128.0f, 64.0f, 1.0f, 0.0f, 1.0f / 64.0f},
        {kHexDofThird * 0.75f, 100.0f, 50.0f, 2.0f, 0.02f, 0.0f},  // 90 degrees
        {1.0f, 128.0f, 72.0f, 0.0f, 0.0f, 0.0f},                   // scale 0: all on the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        float out[16];
        // The fill gives every float a huge value, so an element the function fails to write
        // cannot pass as zero. This matters most for the case with scale 0.
        std::memset(out, 0x7F, sizeof(out));
        hexDofTapOffsets(c.angle, c.width, c.height, c.scale, out);
        for (int k = 0; k < 8; ++k) {
            // In the second case tap 7 is expected at 7.5 * 0.02 = 0.15.
            EXPECT_NEAR(out[k * 2], (k + 0.5f) * c.unitX, 1e-6f) << k;
            EXPECT_NEAR(out[k * 2 + 1], (k + 0.5f) * c.unitY, 1e-6f) << k;
        }
    }
}

TEST(PostEffectLensFlare, GhostTableAndRectangles) {
    ASSERT_EQ(kLensFlareGhostCount, 13u);
    const SLensFlareGhost& first = kLensFlareGhosts[0];
    EXPECT_FLOAT_EQ(first.scale, 0.7f);
    const std::uint8_t firstBytes[4] = {96, 96, 255, 255};
    const std::uint32_t word = lensFlareColorWord(first);
    // This compares the bytes in memory, while the check of the last ghost below compares the
    // integer, whose value also depends on little-endian order.
    EXPECT_EQ(std::memcmp(&word, firstBytes, 4), 0) << "red, green, blue, alpha in memory";
    EXPECT_FLOAT_EQ(kLensFlareGhosts[6].scale, -0.7f);
    EXPECT_EQ(kLensFlareGhosts[6].color[3], 128);
    const SLensFlareGhost& halo = kLensFlareGhosts[12];
    EXPECT_FLOAT_EQ(halo.scale, -6.0f);
    EXPECT_EQ(lensFlareColorWord(halo), 0x60FFA4A4u);

    float rect[4];
    // With f = -6 the left edge is 64 + 384 = 448 and the right edge is 64 - 384 = -320, so left
    // lies beyond right and the ghost is mirrored.
    lensFlareGhostRect(64.0f, 36.0f, halo.scale, rect);
    EXPECT_FLOAT_EQ(rect[0], 7.0f * 64.0f);  // mirrored: from 7 to -5 times the centre
    EXPECT_FLOAT_EQ(rect[1], 7.0f * 36.0f);
    EXPECT_FLOAT_EQ(rect[2], -5.0f * 64.0f);
    EXPECT_FLOAT_EQ(rect[3], -5.0f * 36.0f);
    // A positive scale keeps the edges in order: 64 - 16 = 48 up to 64 + 16 = 80, and 36 - 9 = 27
    // up to 36 + 9 = 45.
    lensFlareGhostRect(64.0f, 36.0f, 0.25f, rect);
    EXPECT_FLOAT_EQ(rect[0], 48.0f);
    EXPECT_FLOAT_EQ(rect[1], 27.0f);
    EXPECT_FLOAT_EQ(rect[2], 80.0f);
    EXPECT_FLOAT_EQ(rect[3], 45.0f);
}

TEST(PostEffectHexDof, StartValuesAndArguments) {
    CPostEffectFunctorRenderHexDOFBase hex;
    EXPECT_EQ(hex.inclination, 0.0f);
    EXPECT_EQ(hex.scale, 1.0f);
    EXPECT_EQ(hex.inputKey1, 0u);
    EXPECT_EQ(hex.secondOutputKey, 0u);
    EXPECT_EQ(hex.getWorkTextureCount(), 2u);
    // The 2.9 shows that keys are truncated, since rounding would give 3. The fourth value is read
    // by neither functor.
    const float args[4] = {4.0f, 2.9f, 3.0f, 9.0f};
    hex.setArguments(args);
    EXPECT_EQ(hex.secondOutputKey, 4u);
    EXPECT_EQ(hex.inputKey1, 2u);
    EXPECT_EQ(hex.inputKey2, 3u);
    CPostEffectFunctorRenderLensFlare flare;
    EXPECT_EQ(flare.sourceKey, 0u);
    flare.setArguments(args);
    EXPECT_EQ(flare.sourceKey, 4u);
}

// ---- Hexagon runs through a built effect ------------------------------------------------------

// What the device's register files held when each pass drew.
struct PassRecord {
    // Sixteen floats are the four registers with two taps in each: elements 0 and 1 are tap 0,
    // elements 14 and 15 are tap 7.
    float offsets[16];
    float weight;
};

// Records the registers of the previous pass each time a pass sets its blend.
class HexProbe : public CPostEffectFunctorRenderHexDOFBase {
public:
    // Render calls this before it begins a pass, so the registers still hold what the pass before
    // was drawn with. The base version must still run, or the passes would lose their additive
    // blend.
    void setBlend(CPostEffectShader* shader) override {
        snapshot(shader->getDevice());
        CPostEffectFunctorRenderHexDOFBase::setBlend(shader);
    }
    // The first call only arms the probe, because no pass has drawn yet. Six passes therefore
    // leave five records, and a test has to call this once more after execute to get the sixth.
    void snapshot(CDX9GraphicsDevice* device) {
        if (started) {
            PassRecord r{};
            const float* v =
                device->getD3DDevice()->vertexConstantsF() + z64test::zpsQuadOffsetRegister(4) * 4;
            std::memcpy(r.offsets, v, sizeof(r.offsets));
            // A register holds four floats, hence the factor of 4, and the weight is read from the
            // first of them.
            r.weight =
                device->getD3DDevice()->pixelConstantsF()[z64test::kHexRenderWeightRegister * 4];
            passes.push_back(r);
        }
        started = true;
    }
    bool started = false;
    std::vector<PassRecord> passes;
};

class HexDofRunTest : public testing::PostEffectSceneTest {
protected:
    // Builds the plan at 128 x 72; the hexagon functor the registry made.
    CPostEffectFunctorRenderHexDOFBase* make(const z64test::ZpsPlan& plan) {
        // The cast also gives null when no effect was built, so a caller has to check the result
        // before using it.
        return dynamic_cast<CPostEffectFunctorRenderHexDOFBase*>(makeEffect(plan, kBase));
    }
    // A probe in place of the registry's functor, prepared on the same effect.
    bool prepareProbe(HexProbe& probe, CPostEffectFunctorRenderHexDOFBase* made) {
        probe.addRef();  // lives on the stack
        probe.attach(effect->getTextureList(), made->technique, made->pass, made->links);
        // The keys go back to floats in the order setArguments expects: second output, first
        // input, second input. Small whole numbers survive the round trip exactly.
        const float args[4] = {static_cast<float>(made->secondOutputKey),
                               static_cast<float>(made->inputKey1),
                               static_cast<float>(made->inputKey2), 0.0f};
        probe.setArguments(args);
        return probe.prepare(effect, effect->getShader(), creator, device);
    }
    void setFloat(const char* name, float value) {
        // A failed assertion in a helper leaves only the helper, so the calling test runs on,
        // although it is marked as failed.
        ASSERT_TRUE(container->setParameterByName(name, &value, sizeof(value)));
    }
    // The text must match the device log exactly, as the tests look up calls by it. It names the
    // target slot and the id of the texture's first surface.
    std::string targetLine(std::uint32_t slot, CDX9Texture* t) const {
        return "SetRenderTarget(" + std::to_string(slot) + ",#" +
               std::to_string(t->surface(0)->m_surface->id()) + ")";
    }
};

TEST_F(HexDofRunTest, SixPassesWithTheirDirectionsWeightsTargetsAndClears) {
    CPostEffectFunctorRenderHexDOFBase* made = make(z64test::zpsHexDofPlan(0.0f, 1.0f));
    ASSERT_NE(made, nullptr);
    HexProbe probe;
    ASSERT_TRUE(prepareProbe(probe, made));
    ASSERT_NE(probe.workTextures[0], nullptr);
    ASSERT_NE(probe.workTextures[1], nullptr);
    EXPECT_NE(probe.workTextures[0], probe.workTextures[1]);
    EXPECT_EQ(probe.workTextures[0]->m_record.width, 128u);
    EXPECT_EQ(probe.workTextures[0]->m_record.height, 72u);
    // The plan was built with inclination 0 and scale 1, so finding 15 and 0.5 afterwards proves
    // that execute read the container.
    setFloat("fHexInclination", 15.0f);
    setFloat("fHexScale", 0.5f);
    CPostEffectShader* shader = effect->getShader();
    // Building and preparing log calls as well, so the log is emptied here to make the counts
    // below cover the run alone.
    clearLog();
    ASSERT_TRUE(probe.execute(container, device, shader));
    // Fetches the sixth pass, which no later setBlend call records.
    probe.snapshot(device);
    EXPECT_FLOAT_EQ(probe.inclination, 15.0f);
    EXPECT_FLOAT_EQ(probe.scale, 0.5f);
    ASSERT_EQ(probe.passes.size(), 6u);
    EXPECT_EQ(calls("DrawPrimitive(").size(), 6u);
    // In order of drawing, two steps to a direction: each second step shares its angle with the
    // first step of the next direction.
    const float expectedAngles[6] = {15.0f, 135.0f, 135.0f, 255.0f, 255.0f, 15.0f};
    for (std::size_t p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        const PassRecord& r = probe.passes[p];
        // The last tap lies 7.5 half-texel-scaled steps out along the pass's direction.
        const float x = r.offsets[14] * 128.0f / (7.5f * 0.5f);
        // Tap 7 is 7.5 steps out at scale 0.5, so undoing the size and those factors leaves the
        // plain sine in x and cosine in y. Their length must be 1.
        const float y = r.offsets[15] * 72.0f / (7.5f * 0.5f);
        EXPECT_NEAR(std::hypot(x, y), 1.0f, 1e-4f);
        // The arguments are x, y instead of the usual y, x because the angle is measured from the
        // y axis.
        EXPECT_NEAR(degreesOf(std::atan2(x, y)), expectedAngles[p], 1e-2f);
        // Tap 7 lies at 7.5 steps and tap 0 at 0.5, a ratio of 15.
        EXPECT_NEAR(r.offsets[0] * 15.0f, r.offsets[14], 1e-6f) << "tap 0 at half a step";
        // The weight is compared bit for bit, so a value merely close to a third would fail.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(r.weight);
        EXPECT_EQ(bits, p % 2 == 0 ? 0x3F800000u : 0x3EAAAAABu);
    }
    // First steps into the work textures, second steps into the two outputs.
    CPostEffectTextureList* list = effect->getTextureList();
    CDX9Texture* out1 = list->getTexture(1);
    CDX9Texture* out2 = list->getTexture(2);
    // Three of each, one for every direction. The slot is part of the text, so exchanging the two
    // targets of a pass would also fail.
    EXPECT_EQ(calls(targetLine(0, probe.workTextures[0])).size(), 3u);
    EXPECT_EQ(calls(targetLine(1, probe.workTextures[1])).size(), 3u);
    EXPECT_EQ(calls(targetLine(0, out1)).size(), 3u);
    EXPECT_EQ(calls(targetLine(1, out2)).size(), 3u);
    // Every first step clears; of the second steps only direction 0's.
    EXPECT_EQ(calls("Clear(").size(), 4u);
}

TEST_F(HexDofRunTest, ScaleZeroPutsEveryTapOnTheCentre) {
    CPostEffectFunctorRenderHexDOFBase* made = make(z64test::zpsHexDofPlan(15.0f, 0.0f));
    ASSERT_NE(made, nullptr);
    HexProbe probe;
    ASSERT_TRUE(prepareProbe(probe, made));
    // Nothing is set in the container here, so the zero scale has to come from the plan itself.
    ASSERT_TRUE(probe.execute(container, device, effect->getShader()));
    probe.snapshot(device);
    ASSERT_EQ(probe.passes.size(), 6u);
    // Exact comparison works because a product with zero is zero, and a negative zero from a
    // negative sine or cosine still compares equal.
    for (const PassRecord& r : probe.passes)
        for (float v : r.offsets) EXPECT_EQ(v, 0.0f);
}

TEST_F(HexDofRunTest, TargetOneFollowsTargetZeroForTheRunOnly) {
    CPostEffectFunctorRenderHexDOFBase* made = make(z64test::zpsHexDofPlan(15.0f, 1.0f));
    ASSERT_NE(made, nullptr);
    // Target 0 writes colour only and target 1 alpha only, so both flags differ and have to be
    // lent and given back.
    device->setColorWriteEnable(0, true, false);
    device->setColorWriteEnable(1, false, true);
    clearLog();
    ASSERT_TRUE(made->execute(container, device, effect->getShader()));
    // The value is 7 for colour without alpha and 8 for alpha without colour. Exactly two calls
    // show that the flags change once around the whole run and not for each of the six passes.
    EXPECT_EQ(calls("SetRenderState(190,"),
              (std::vector<std::string>{"SetRenderState(190,7)", "SetRenderState(190,8)"}));
    EXPECT_EQ(device->getCachedColorWriteRGB(1), 0);
    EXPECT_EQ(device->getCachedColorWriteAlpha(1), 1);
    // Equal flags change nothing.
    device->setColorWriteEnable(1, true, false);
    // With equal flags preRender has nothing to lend and postRender nothing to return, so neither
    // issues a call.
    clearLog();
    ASSERT_TRUE(made->execute(container, device, effect->getShader()));
    EXPECT_TRUE(calls("SetRenderState(190,").empty());
}

TEST_F(HexDofRunTest, RefusalsDrawNothingAndLeaveNoTargetPushed) {
    // Each case spoils one thing in a fresh plan. The last field tells whether the effect can
    // still be built, which separates failures in prepare from failures in execute.
    struct Case {
        const char* name;
        void (*change)(z64test::ZpsPlan& plan);
        bool prepares;
    } cases[] = {
        {"second output key names no texture",
         [](z64test::ZpsPlan& p) { p.techniques[0].passes[0].arguments[0] = 9.0f; }, true},
        {"second input key names no texture",
         [](z64test::ZpsPlan& p) { p.techniques[0].passes[0].arguments[2] = 9.0f; }, true},
        {"no output key", [](z64test::ZpsPlan& p) { p.techniques[0].passes[0].outputKey = 0xFFFF; },
         true},
        {"inclination of another type", [](z64test::ZpsPlan& p) { p.parameters[0].typeCode = 1; },
         true},
        {"scale of another type", [](z64test::ZpsPlan& p) { p.parameters[1].typeCode = 42; }, true},
        {"no render-weight semantic",
         [](z64test::ZpsPlan& p) { p.parameters[2].semantic = "HEX_DOF_WEIGHT"; }, true},
        {"first input key names no texture",
         [](z64test::ZpsPlan& p) { p.techniques[0].passes[0].arguments[1] = 9.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ZpsPlan plan = z64test::zpsHexDofPlan(15.0f, 1.0f);
        c.change(plan);
        CPostEffectFunctorRenderHexDOFBase* made = make(plan);
        // Prepare takes its size from the first input, so without that texture it returns false
        // and there is no functor to run.
        if (!c.prepares) {
            EXPECT_EQ(effect, nullptr) << "the work textures take the first input's size";
            continue;
        }
        ASSERT_NE(made, nullptr);
        // Remembered before the run, so that a target left pushed by a failing pass shows up as a
        // difference.
        CDX9Surface* before = device->getColorTarget(0);
        device->setColorWriteEnable(0, true, false);
        device->setColorWriteEnable(1, false, true);
        clearLog();
        EXPECT_FALSE(made->execute(container, device, effect->getShader()));
        EXPECT_TRUE(calls("DrawPrimitive(").empty());
        EXPECT_EQ(device->getColorTarget(0), before);
        // The missing weight semantic is the telling case here: it is noticed only after a pass
        // has begun, so render must end that pass before it returns.
        EXPECT_EQ(effect->getShader()->getCurrentPass(), -1);
        // Target 1's flags come back after a failed run too.
        EXPECT_EQ(device->getCachedColorWriteRGB(1), 0);
        EXPECT_EQ(device->getCachedColorWriteAlpha(1), 1);
        // The fixture keeps both as members, so they are released before the next case builds its
        // own.
        safeRelease(container);
        safeRelease(effect);
    }
}

// ---- Lens flare
// -----------------------------------------------------------------------------------

TEST_F(HexDofRunTest, LensFlareDrawsThirteenQuadsIntoItsPushedTarget) {
    effect = build(z64test::zpsFile(z64test::zpsLensFlarePlan()), kBase);
    ASSERT_NE(effect, nullptr);
    auto* flare =
        dynamic_cast<CPostEffectFunctorRenderLensFlare*>(effect->getTechnique(0)->functors[0]);
    ASSERT_NE(flare, nullptr);
    CPostEffectTextureList* list = effect->getTextureList();
    CDX9Texture* source = list->getTexture(0);
    CDX9Texture* output = list->getTexture(1);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(output, nullptr);
    // The two bytes differ, so the check for 0xA533 shows that the low byte was replaced and the
    // high byte kept.
    source->m_record.sampler.addressing = 0xA511;
    CDX9Surface* before = device->getColorTarget(0);
    clearLog();
    // A null container is fine here, since the lens flare takes everything from its source key,
    // the shader and the texture list.
    ASSERT_TRUE(flare->execute(nullptr, device, effect->getShader()));
    EXPECT_EQ(source->m_record.sampler.addressing, 0xA533);
    // These states are read after execute has returned, so the test also fixes that the functor
    // leaves them set. The render target, by contrast, must be back to the one before.
    EXPECT_EQ(device->getCachedBlend(), 0x114400u);
    EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);
    EXPECT_EQ(device->getCachedAlphaTestEnable(), 0);
    EXPECT_EQ(device->getPixelShader(), nullptr);
    EXPECT_EQ(device->getColorTarget(0), before);
    const std::vector<std::string> targets = calls("SetRenderTarget(0,");
    ASSERT_FALSE(targets.empty());
    // Only the first call is compared, because popping the target can set slot 0 again.
    EXPECT_EQ(targets[0], targetLine(0, output));
    EXPECT_EQ(calls("Clear(").size(), 1u);
    // Thirteen quads of two triangles in one batch.
    const std::vector<std::string> draws = calls("DrawIndexedPrimitive(");
    ASSERT_EQ(draws.size(), 1u);
    // The count of 26 triangles is the last argument of the call, so the search text includes the
    // closing bracket.
    EXPECT_NE(draws[0].find(",26)"), std::string::npos) << draws[0];
}

TEST_F(HexDofRunTest, LensFlareWithoutSourceOrOutputDrawsNothing) {
    // The first round gives a source key with no texture, the second a pass with no output key.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        z64test::ZpsPlan plan = z64test::zpsLensFlarePlan();
        if (which == 0)
            plan.techniques[0].passes[0].arguments[0] = 7.0f;
        else
            plan.techniques[0].passes[0].outputKey = 0xFFFF;
        effect = build(z64test::zpsFile(plan), kBase);
        ASSERT_NE(effect, nullptr);
        CPostEffectFunctor* flare = effect->getTechnique(0)->functors[0];
        ASSERT_NE(flare, nullptr);
        clearLog();
        EXPECT_FALSE(flare->execute(nullptr, device, effect->getShader()));
        // The whole log must be empty, not just free of draws, as both textures are looked up
        // before the target is pushed.
        EXPECT_TRUE(log().empty());
        safeRelease(effect);
    }
}

// ---- Pictures -----------------------------------------------------------------------------------

class HexDofPictureTest : public testing::PostEffectPictureTest {
protected:
    // The returned texture belongs to the effect's texture list and gets no reference here, so it
    // may be used only while the fixture's effect lives.
    CDX9Texture* renderPlan(const z64test::ZpsPlan& plan, CDX9Texture* input, std::int32_t key) {
        effect = build(z64test::zpsFile(plan), kBase);
        if (!effect) return nullptr;
        CPostEffectParamContainer* container = effect->createParamContainer(0);
        if (!container) return nullptr;
        const bool ok = effect->render(input, 0, container);
        // Released before the result is looked at, so a failed render does not leak the container.
        container->release();
        return ok ? effect->getTextureList()->getTexture(key) : nullptr;
    }
};

TEST_F(HexDofPictureTest, HexagonOfOneBrightTexel) {
    CDX9Texture* spot = spotTexture(128, 72, 64, 36, 1, 0xFFFFFFFFu);
    ASSERT_NE(spot, nullptr);
    CDX9Texture* out = renderPlan(z64test::zpsHexDofPlan(15.0f, 1.0f), spot, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(checkGolden("hexdof_spot", out), "");
    // The second output holds the same sum.
    CDX9Texture* second = effect->getTextureList()->getTexture(2);
    ASSERT_NE(second, nullptr);
    // The same golden picture serves both outputs, so any difference between the two sums fails
    // here.
    EXPECT_EQ(checkGolden("hexdof_spot", second), "");
}

TEST_F(HexDofPictureTest, LensFlareGhostsOfAnOffCentreSpot) {
    // Away from the centre, every ghost puts the spot elsewhere. On a 128 x 72 target a point at
    // (92, 14) lands at (83.6, 20.6) for scale 0.7 and at (44.4, 51.4) for -0.7, on the opposite
    // side of (64, 36).
    CDX9Texture* spot = spotTexture(128, 72, 92, 14, 8, 0xFFFFFFFFu);
    ASSERT_NE(spot, nullptr);
    CDX9Texture* out = renderPlan(z64test::zpsLensFlarePlan(), spot, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(checkGolden("lensflare_spot", out), "");
}

}  // namespace hexdof_test
}  // namespace mgfx
